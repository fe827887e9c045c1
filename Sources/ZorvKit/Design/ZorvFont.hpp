#pragma once

#include <QFont>

namespace zorv {

// The system font at a size given in the design's points. The design's point is the logical pixel
// (1/96 inch at the reference resolution) while Qt's font point is 1/72 inch, so the size is converted
// at that reference: a 13-point label is 13 logical pixels high on a standard screen, and a desktop
// that scales its fonts scales ours with them.
QFont zorvSystemFont(qreal designPoints, QFont::Weight weight = QFont::Normal);

} // namespace zorv
