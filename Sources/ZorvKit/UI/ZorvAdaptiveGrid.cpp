/*
 * Arranges a flat list of child widgets in rows of equal columns. Measuring and placing share one
 * routine, `heightFor`: the size hints run it without moving anything, while a resize runs it with
 * placement on and makes the result the minimum height. Items are therefore positioned only when
 * the grid is resized; `addItem` itself just asks the surrounding layout to measure again.
 */
#include "ZorvKit/UI/ZorvAdaptiveGrid.hpp"

#include "ZorvKit/UI/ZorvVirtualMemoryPresentation.hpp"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace zorv {

ZorvAdaptiveGrid::ZorvAdaptiveGrid(qreal minimumColumn, qreal columnSpacing, qreal rowSpacing, QWidget* parent)
    : QWidget(parent), minimumColumn_(minimumColumn), columnSpacing_(columnSpacing), rowSpacing_(rowSpacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ZorvAdaptiveGrid::addItem(QWidget* item) {
    item->setParent(this);
    items_.push_back(item);
    updateGeometry();
}

int ZorvAdaptiveGrid::columnsFor(int width) const {
    return adaptiveColumnCount(width, minimumColumn_, columnSpacing_, static_cast<int>(items_.size()));
}

int ZorvAdaptiveGrid::columnCount() const {
    return columnsFor(width());
}

int ZorvAdaptiveGrid::heightFor(int width, bool place) {
    const int columns = columnsFor(width);
    // Gaps lie only between columns, so n columns lose n - 1 gaps: width 620 with 3 columns and
    // spacing 10 gives (620 - 20) / 3 = 200. The count must be at least 1, as it is both the
    // divisor here and the step of the row loop.
    const qreal columnWidth = (width - columnSpacing_ * (columns - 1)) / columns;
    qreal y = 0;
    for (std::size_t start = 0; start < items_.size(); start += columns) {
        int rowHeight = 0;
        for (std::size_t i = start; i < std::min(items_.size(), start + columns); ++i) {
            QWidget* item = items_[i];
            const int w = static_cast<int>(columnWidth);
            rowHeight =
                std::max(rowHeight, item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height());
        }
        if (place) {
            for (std::size_t i = start; i < std::min(items_.size(), start + columns); ++i) {
                const qreal x = static_cast<qreal>(i - start) * (columnWidth + columnSpacing_);
                items_[i]->setGeometry(static_cast<int>(std::round(x)), static_cast<int>(std::round(y)),
                                       static_cast<int>(columnWidth), rowHeight);
            }
        }
        y += rowHeight + rowSpacing_;
    }
    // Each row added a gap below itself, so the last one comes off: two rows of 50 with spacing 8
    // reach 116 and return 108. Without items the difference would be negative, and 0 is returned.
    return static_cast<int>(std::ceil(std::max<qreal>(0, y - rowSpacing_)));
}

int ZorvAdaptiveGrid::heightForWidth(int width) const {
    return const_cast<ZorvAdaptiveGrid*>(this)->heightFor(width, false);
}

QSize ZorvAdaptiveGrid::sizeHint() const {
    const int columns = static_cast<int>(items_.size());
    // The preferred width puts all items side by side: 4 items of 200 with spacing 10 ask for 830.
    const int width = static_cast<int>(minimumColumn_ * columns + columnSpacing_ * std::max(0, columns - 1));
    return {width, heightForWidth(width)};
}

QSize ZorvAdaptiveGrid::minimumSizeHint() const {
    return {static_cast<int>(minimumColumn_), heightForWidth(static_cast<int>(minimumColumn_))};
}

void ZorvAdaptiveGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A layout that does not ask for the height at this width still makes room once the rows change.
    const int needed = heightFor(event->size().width(), true);
    if (minimumHeight() != needed) {
        setMinimumHeight(needed);
    }
}

} // namespace zorv
