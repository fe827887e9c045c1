/*
 * Lays items out in lines, starting a new line when the next item does not fit. Size queries and
 * setGeometry both collect the visible items first and then size them; sizeThatFits measures the
 * lines and placeSubviews repeats the same walk to give each item its origin. A change to the
 * wrapping rule therefore has to be made in both walks, or the height asked for no longer matches
 * the lines placed. Setters and item changes call invalidate so that the surrounding layout asks
 * again.
 */
#include "ZorvKit/Design/ZorvFlowLayout.hpp"

#include <QGuiApplication>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zorv {

ZorvFlowLayout::ZorvFlowLayout(qreal spacing, qreal lineSpacing, QWidget* parent)
    : QLayout(parent), itemSpacing_(spacing), lineSpacing_(lineSpacing) {
    // The flow has no margins of its own; a caller may still set some.
    setContentsMargins(0, 0, 0, 0);
}

ZorvFlowLayout::~ZorvFlowLayout() {
    // The layout owns its items, so it deletes them here; takeAt returns null once the list is
    // empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void ZorvFlowLayout::setItemSpacing(qreal spacing) {
    itemSpacing_ = spacing;
    invalidate();
}

void ZorvFlowLayout::setLineSpacing(qreal spacing) {
    lineSpacing_ = spacing;
    invalidate();
}

void ZorvFlowLayout::setWideItemsGiveWay(bool giveWay) {
    wideItemsGiveWay_ = giveWay;
    invalidate();
}

// Without a finite width everything stays on one line and the result is that line's width; with
// one, the proposed width itself is returned. Widths 40, 40, 40 with spacing 8 in 100: the second
// ends at 88, the third would end at 136 and wraps. At height 20 and line spacing 6 the total
// height is 46. No items give height 0.
QSizeF ZorvFlowLayout::sizeThatFits(std::optional<qreal> proposedWidth, const std::vector<QSizeF>& sizes, qreal spacing,
                                    qreal lineSpacing) {
    const bool finite = proposedWidth && std::isfinite(*proposedWidth);
    const qreal available = finite ? *proposedWidth : std::numeric_limits<qreal>::infinity();
    qreal x = 0, y = 0, lineHeight = 0, widestLine = 0;
    for (const QSizeF& size : sizes) {
        // The x > 0 test keeps the first item of a line in place even when it is wider than the
        // line; otherwise an empty line would be added before it.
        if (x > 0 && x + size.width() > available) {
            y += lineHeight + lineSpacing;
            lineHeight = 0;
            x = 0;
        }
        // Taken before the spacing is added to x, so the gap after a line's last item does not
        // count.
        widestLine = std::max(widestLine, x + size.width());
        lineHeight = std::max(lineHeight, size.height());
        x += size.width() + spacing;
    }
    return QSizeF(finite ? available : widestLine, y + lineHeight);
}

std::vector<QPointF> ZorvFlowLayout::placeSubviews(const QRectF& bounds, const std::vector<QSizeF>& sizes,
                                                   qreal spacing, qreal lineSpacing) {
    std::vector<QPointF> origins;
    origins.reserve(sizes.size());
    qreal x = bounds.left(), y = bounds.top(), lineHeight = 0;
    for (const QSizeF& size : sizes) {
        // Half a point of tolerance keeps an item on its line when it only just overshoots: with
        // the right edge at 100, one ending at 100.4 stays and one ending at 100.6 wraps.
        if (x > bounds.left() && x + size.width() > bounds.right() + 0.5) {
            y += lineHeight + lineSpacing;
            x = bounds.left();
            lineHeight = 0;
        }
        origins.emplace_back(x, y);
        lineHeight = std::max(lineHeight, size.height());
        x += size.width() + spacing;
    }
    return origins;
}

int ZorvFlowLayout::spacing() const {
    return qRound(itemSpacing_);
}

void ZorvFlowLayout::setSpacing(int spacing) {
    setItemSpacing(spacing);
}

void ZorvFlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

int ZorvFlowLayout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* ZorvFlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// Ownership passes to the caller along with the item. An index out of range gives null, as QLayout
// requires of its subclasses.
QLayoutItem* ZorvFlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) {
        return nullptr;
    }
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations ZorvFlowLayout::expandingDirections() const {
    return {};
}

bool ZorvFlowLayout::hasHeightForWidth() const {
    return true;
}

int ZorvFlowLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // Items get only the width inside the margins; the vertical margins are added back to the
    // result.
    const qreal inner = width - margins.left() - margins.right();
    const QSizeF fitted = sizeThatFits(inner, sizesWithin(visibleItems(), inner), itemSpacing_, lineSpacing_);
    return static_cast<int>(std::ceil(fitted.height())) + margins.top() + margins.bottom();
}

QSize ZorvFlowLayout::sizeHint() const {
    const QSizeF fitted = sizeThatFits(std::nullopt, idealSizes(visibleItems()), itemSpacing_, lineSpacing_);
    const QMargins margins = contentsMargins();
    return QSize(static_cast<int>(std::ceil(fitted.width())), static_cast<int>(std::ceil(fitted.height()))) +
           QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// As narrow as the widest item, so a surrounding layout does not squeeze the flow below the point where
// every item still fits on a line of its own; where wide items give way, as narrow as the widest least
// width.
QSize ZorvFlowLayout::minimumSize() const {
    qreal widest = 0;
    for (QLayoutItem* item : visibleItems()) {
        widest = std::max<qreal>(widest, wideItemsGiveWay_ ? item->minimumSize().width() : item->sizeHint().width());
    }
    const QMargins margins = contentsMargins();
    const int width = static_cast<int>(std::ceil(widest)) + margins.left() + margins.right();
    // The height is the one needed at this narrowest width. heightForWidth subtracts the side
    // margins again, so with a widest item of 80 and margins of 5 it is passed 90 and wraps at 80.
    return QSize(width, heightForWidth(width));
}

void ZorvFlowLayout::setGeometry(const QRect& rect) {
    // The base class records the rectangle that geometry() reports.
    QLayout::setGeometry(rect);
    const std::vector<QLayoutItem*> items = visibleItems();
    // As a QRectF the granted rectangle's right edge is its real edge (left + width).
    const QRectF bounds(rect.marginsRemoved(contentsMargins()));
    // Sized by the same rule as in heightForWidth, so items that gave way while measuring are just
    // as narrow when placed.
    const std::vector<QSizeF> sizes = sizesWithin(items, bounds.width());
    const std::vector<QPointF> origins = placeSubviews(bounds, sizes, itemSpacing_, lineSpacing_);
    // The passes work from the left; right-to-left reading mirrors the result, so lines start at the
    // leading edge either way.
    const Qt::LayoutDirection direction =
        parentWidget() != nullptr ? parentWidget()->layoutDirection() : QGuiApplication::layoutDirection();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QRect placed(QPoint(qRound(origins[i].x()), qRound(origins[i].y())), sizes[i].toSize());
        // Mirrored inside the area without margins: in one from 0 to 100, an item 40 wide at 0
        // moves to 60 when reading right to left.
        items[i]->setGeometry(QStyle::visualRect(direction, rect.marginsRemoved(contentsMargins()), placed));
    }
}

std::vector<QLayoutItem*> ZorvFlowLayout::visibleItems() const {
    std::vector<QLayoutItem*> visible;
    for (QLayoutItem* item : items_) {
        // Hidden widgets and spacers report themselves empty; leaving them out means they take
        // neither room nor a gap.
        if (!item->isEmpty()) {
            visible.push_back(item);
        }
    }
    return visible;
}

std::vector<QSizeF> ZorvFlowLayout::idealSizes(const std::vector<QLayoutItem*>& items) {
    std::vector<QSizeF> sizes;
    sizes.reserve(items.size());
    for (const QLayoutItem* item : items) {
        sizes.emplace_back(item->sizeHint());
    }
    return sizes;
}

std::vector<QSizeF> ZorvFlowLayout::sizesWithin(const std::vector<QLayoutItem*>& items, qreal width) const {
    std::vector<QSizeF> sizes = idealSizes(items);
    if (!wideItemsGiveWay_) {
        return sizes;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (sizes[i].width() > width) {
            const qreal least = items[i]->minimumSize().width();
            // Narrowed to whole points but not below the item's least width. An item that prefers
            // 300 with a least width of 120 becomes 200 in a width of 200; in a width of 90 it
            // stays at 120 and runs past the edge.
            sizes[i].setWidth(std::max(least, std::floor(width)));
            // A narrowed item may need more lines of its own (a wrapping text); one of a fixed height keeps it.
            if (items[i]->hasHeightForWidth()) {
                sizes[i].setHeight(items[i]->heightForWidth(static_cast<int>(sizes[i].width())));
            }
        }
    }
    return sizes;
}

} // namespace zorv
