/*
 * Places two items side by side when their ideal widths fit, and stacks the second under the first
 * when they do not. fitsOneLine makes that choice for both innerHeight, which answers height
 * queries, and setGeometry, which places the items, so the height reported and the placement
 * agree. A null or empty item counts as zero in size, so it takes neither room nor a gap. The
 * layout owns its items until takeAt hands them back.
 */
#include "ZorvKit/Design/ZorvHeaderRowLayout.hpp"

#include <algorithm>

namespace zorv {

namespace {

// Null is accepted, so callers can pass the result of part() unchecked.
QSize idealOf(const QLayoutItem* item) {
    return item == nullptr || item->isEmpty() ? QSize(0, 0) : item->sizeHint();
}

QSize leastOf(const QLayoutItem* item) {
    return item == nullptr || item->isEmpty() ? QSize(0, 0) : item->minimumSize();
}

// The height an item takes at `width`: wrapped texts grow as they narrow.
int heightAt(const QLayoutItem* item, int width) {
    if (item == nullptr || item->isEmpty()) {
        return 0;
    }
    // An item whose height does not depend on its width keeps its hinted height, however narrow it
    // gets.
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

} // namespace

ZorvHeaderRowLayout::ZorvHeaderRowLayout(int spacing, int lineSpacing, QWidget* parent)
    : QLayout(parent), lineSpacing_(lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
    QLayout::setSpacing(spacing);
}

ZorvHeaderRowLayout::~ZorvHeaderRowLayout() {
    // QLayout leaves its items to the subclass, so they are deleted here; takeAt returns null once
    // the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

// Checks only the upper bound, so the index must not be negative; the callers pass 0 or 1.
QLayoutItem* ZorvHeaderRowLayout::part(int index) const {
    return index < items_.size() ? items_[index] : nullptr;
}

bool ZorvHeaderRowLayout::fitsOneLine(int width) const {
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    const int title = idealOf(part(0)).width();
    const int controls = idealOf(part(1)).width();
    const int gap = title > 0 && controls > 0 ? spacing() : 0;
    // With a title of 120, controls of 60 and a spacing of 8 the line needs 188: an inner width of
    // 188 still fits, 187 stacks.
    return title + gap + controls <= inner;
}

void ZorvHeaderRowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

int ZorvHeaderRowLayout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* ZorvHeaderRowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* ZorvHeaderRowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) {
        return nullptr;
    }
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations ZorvHeaderRowLayout::expandingDirections() const {
    return Qt::Horizontal;
}

bool ZorvHeaderRowLayout::hasHeightForWidth() const {
    return true;
}

int ZorvHeaderRowLayout::innerHeight(int width) const {
    const QMargins margins = contentsMargins();
    const int inner = std::max(0, width - margins.left() - margins.right());
    if (fitsOneLine(width)) {
        return std::max(idealOf(part(0)).height(), idealOf(part(1)).height());
    }
    // The title is measured at the width setGeometry gives it when stacked, never wider than its
    // ideal. A title of ideal width 200 in an inner width of 150 is measured at 150; if it wraps
    // to a height of 32, controls of 24 and a line spacing of 10 make 66.
    const int title = heightAt(part(0), std::min(inner, idealOf(part(0)).width()));
    const int controls = idealOf(part(1)).height();
    return title + (title > 0 && controls > 0 ? lineSpacing_ : 0) + controls;
}

int ZorvHeaderRowLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    return innerHeight(width) + margins.top() + margins.bottom();
}

// The hint describes the one-line arrangement, and its width is exactly the least that fitsOneLine
// accepts.
QSize ZorvHeaderRowLayout::sizeHint() const {
    const QMargins margins = contentsMargins();
    const QSize title = idealOf(part(0));
    const QSize controls = idealOf(part(1));
    const int gap = title.width() > 0 && controls.width() > 0 ? spacing() : 0;
    return {title.width() + gap + controls.width() + margins.left() + margins.right(),
            std::max(title.height(), controls.height()) + margins.top() + margins.bottom()};
}

// Narrower than both parts side by side, the parts stack: the least width is the wider of the two.
QSize ZorvHeaderRowLayout::minimumSize() const {
    const QMargins margins = contentsMargins();
    const QSize title = leastOf(part(0));
    const QSize controls = leastOf(part(1));
    // The height is that of the taller part alone; the extra height of stacking is reported
    // through heightForWidth.
    return {std::max(title.width(), controls.width()) + margins.left() + margins.right(),
            std::max(title.height(), controls.height()) + margins.top() + margins.bottom()};
}

void ZorvHeaderRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    QLayoutItem* title = part(0);
    QLayoutItem* controls = part(1);
    // Controls wider than the inner width are narrowed to it, so they do not run past the edge on
    // a line of their own.
    const QSize controlsSize(std::min(inner.width(), idealOf(controls).width()), idealOf(controls).height());
    if (fitsOneLine(rect.width())) {
        const int line = innerHeight(rect.width());
        if (title != nullptr && !title->isEmpty()) {
            const int width =
                std::max(0, inner.width() - controlsSize.width() - (controlsSize.width() > 0 ? spacing() : 0));
            const QSize size(std::min(width, idealOf(title).width()), idealOf(title).height());
            // The shorter part is centred on the line: a title of height 16 on a line of 24 starts
            // 4 down.
            title->setGeometry(QRect(QPoint(inner.left(), inner.top() + (line - size.height()) / 2), size));
        }
        if (controls != nullptr && !controls->isEmpty()) {
            // QRect::right() is the last column inside, hence the 1 added: from 0 with a width of
            // 200 it is 199, and controls of width 60 start at 140.
            controls->setGeometry(QRect(
                QPoint(inner.right() + 1 - controlsSize.width(), inner.top() + (line - controlsSize.height()) / 2),
                controlsSize));
        }
        return;
    }
    int top = inner.top();
    if (title != nullptr && !title->isEmpty()) {
        const int width = std::min(inner.width(), idealOf(title).width());
        const int height = heightAt(title, width);
        title->setGeometry(QRect(inner.left(), top, width, height));
        // Only a title that was placed moves the top down, so controls on their own start at the
        // upper edge without a line gap.
        top += height + lineSpacing_;
    }
    if (controls != nullptr && !controls->isEmpty()) {
        controls->setGeometry(QRect(QPoint(inner.left(), top), controlsSize));
    }
}

} // namespace zorv
