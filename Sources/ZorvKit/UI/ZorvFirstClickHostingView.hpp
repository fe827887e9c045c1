#pragma once

#include <QWidget>

namespace zorv {

// A host for a panel's content whose area never moves the window: a press that its content does not
// take ends here instead of reaching a panel that drags by its background. The first click on an
// inactive window reaches the content as any click does.
class ZorvFirstClickHostingView : public QWidget {
    Q_OBJECT
public:
    // Takes `content` over and lets it fill the host (none: an empty host).
    explicit ZorvFirstClickHostingView(QWidget* content = nullptr, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* content_;
};

} // namespace zorv
