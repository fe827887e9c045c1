#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace zorv {

// A row of items that wraps onto further lines, for chips and badges. Every item keeps its ideal size
// (its size hint): items of a line share the line's top edge, every line starts at the leading edge
// (the left, or the right in right-to-left reading), and nothing is stretched, shrunk or clipped; an
// item wider than the whole width stays at the start of its line and overflows past the trailing
// edge, unless wide items are set to give way: then such an item gets the whole width of a line (never
// less than its own least width), so a chip that shortens its text shows it with "…". Hidden widgets
// take no place.
class ZorvFlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit ZorvFlowLayout(qreal spacing = 0, qreal lineSpacing = 0, QWidget* parent = nullptr);
    ~ZorvFlowLayout() override;

    // Horizontal gap between neighbours on a line.
    qreal itemSpacing() const { return itemSpacing_; }
    void setItemSpacing(qreal spacing);
    // Vertical gap between lines.
    qreal lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(qreal spacing);
    // Whether an item wider than a line is narrowed to the line (down to its least width) rather than
    // overflowing it; off by default.
    bool wideItemsGiveWay() const { return wideItemsGiveWay_; }
    void setWideItemsGiveWay(bool giveWay);

    // The measuring pass for items of the given ideal sizes and a proposed width (none: open, as is an
    // infinite one). A line breaks as soon as an item would end beyond the width. The height is that of
    // all lines; the width is the proposed width when it is finite, else the widest line.
    static QSizeF sizeThatFits(std::optional<qreal> proposedWidth, const std::vector<QSizeF>& sizes, qreal spacing,
                               qreal lineSpacing);
    // The placing pass, left to right: the top-left corner of each item inside `bounds`. A line breaks only when an
    // item would end more than half a point beyond the right edge, so an item that the measuring pass sent to the next
    // line by a hair may stay on its line here.
    static std::vector<QPointF> placeSubviews(const QRectF& bounds, const std::vector<QSizeF>& sizes, qreal spacing,
                                              qreal lineSpacing);

    // QLayout: `spacing` is the horizontal gap, rounded.
    int spacing() const override;
    void setSpacing(int spacing) override;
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
    // The items that take part, with their ideal sizes.
    std::vector<QLayoutItem*> visibleItems() const;
    static std::vector<QSizeF> idealSizes(const std::vector<QLayoutItem*>& items);
    // The sizes the items take on lines `width` points wide: their ideal sizes, and where wide items
    // give way, no wider than a line unless their least width is wider still.
    std::vector<QSizeF> sizesWithin(const std::vector<QLayoutItem*>& items, qreal width) const;

    QList<QLayoutItem*> items_;
    qreal itemSpacing_;
    qreal lineSpacing_;
    bool wideItemsGiveWay_ = false;
};

} // namespace zorv
