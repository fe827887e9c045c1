#pragma once

#include <QRectF>
#include <QString>

namespace zorv::app {

// One text a widget paints itself: where it is drawn, its whole text and what of it shows there (the
// whole, or shortened with "…"). A widget that lists them shows the whole of a shortened one on hover.
struct PaintedText {
    QRectF box;
    QString whole;
    QString shown;

    bool isShortened() const { return shown != whole; }
};

} // namespace zorv::app
