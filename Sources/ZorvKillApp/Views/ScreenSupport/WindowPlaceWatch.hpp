#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <functional>
#include <vector>

class QWidget;

namespace zorv::app::screen {

// Tells when a widget moved or changed size within its window, whatever moved it: its own layout, or
// something above it that appeared, went or grew (a banner, a strip, a notice). Qt tells a widget only
// of its own moves; this watches the widget and each of its parents up to the window. `moved` runs
// once the events of the moment are handled, once for all the moves they made. The object belongs to
// the widget.
class WindowPlaceWatch final : public QObject {
public:
    WindowPlaceWatch(QWidget& widget, std::function<void()> moved);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchParents();
    void check();

    QPointer<QWidget> widget_;
    std::function<void()> moved_;
    std::vector<QPointer<QWidget>> parents_;
    QPoint place_;
    QSize size_;
    bool checking_ = false;
};

} // namespace zorv::app::screen
