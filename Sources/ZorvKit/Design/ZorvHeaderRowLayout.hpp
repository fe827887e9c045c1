#pragma once

#include <QLayout>
#include <QList>

namespace zorv {

// A card's header: its title at the leading edge and its controls at the trailing edge of one line.
// When the width cannot hold both at their ideal sizes the controls move to a line of their own below
// the title, at the leading edge, so the title stays whole instead of giving way to the controls.
// The first item added is the title, the second the controls; further items are not placed.
class ZorvHeaderRowLayout : public QLayout {
    Q_OBJECT
public:
    explicit ZorvHeaderRowLayout(int spacing = 8, int lineSpacing = 10, QWidget* parent = nullptr);
    ~ZorvHeaderRowLayout() override;

    // Whether the title and the controls share one line at `width`.
    bool fitsOneLine(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QLayoutItem* part(int index) const;
    // The height of the two parts at `width`, margins left out.
    int innerHeight(int width) const;

    QList<QLayoutItem*> items_;
    int lineSpacing_;
};

} // namespace zorv
