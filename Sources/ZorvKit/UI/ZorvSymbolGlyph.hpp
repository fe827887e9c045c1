#pragma once

#include <QColor>
#include <QRectF>
#include <string_view>

class QPainter;

namespace zorv {

// Our own drawing of the few symbol images the suite views name, so a view never depends on an icon
// theme being installed: checks, crosses, circles, bolts, the globe and a handful of object shapes.
// A name with no drawing of its own gets a small filled dot, so no symbol is ever blank.
void paintSymbolGlyph(QPainter& painter, const QRectF& box, std::string_view symbolName, const QColor& colour);

} // namespace zorv
