#pragma once

#include <QRect>

#include <algorithm>

namespace zorv {

// Qt's raster engine hands a fill or blend of 96 rows or more (counted through the clip) to its
// pool of threads and waits for them: a dozen threads woken for a few microseconds of work each,
// several times at every refresh of a tall screen. An area painted in bands of `bandRows` rows
// gives the same pixels and keeps the work on the painting thread.
inline constexpr int zorvPaintBandRows = 48;

// Calls `paint(band)` for each band of `area`, top to bottom; the bands cover the area exactly.
template <class Paint> void zorvPaintInBands(const QRect& area, Paint&& paint) {
    for (int top = area.top(); top <= area.bottom(); top += zorvPaintBandRows) {
        paint(QRect(area.left(), top, area.width(), std::min(zorvPaintBandRows, area.bottom() + 1 - top)));
    }
}

} // namespace zorv
