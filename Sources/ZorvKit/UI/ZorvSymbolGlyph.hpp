#pragma once

#include <QColor>
#include <QRectF>
#include <string_view>

class QPainter;

namespace zorv {

// Paints the symbol image a screen names, in one colour, filling `box`. The symbol table's icon from
// the icon theme comes first (tinted to the colour); without one (a name the theme has no fitting
// icon for, or no theme installed) our own drawing shows it: checks, crosses, circles, bolts, the
// globe, chips, flames, thermometers, charts and a handful of object outlines. A name known to
// neither gets a small filled dot, so no symbol is ever blank.
void paintSymbolGlyph(QPainter& painter, const QRectF& box, std::string_view symbolName, const QColor& colour);

// Whether our own drawings have a picture of the symbol (not counting the outline and dot that stand
// in for names they do not know).
bool zorvHasOwnSymbolDrawing(std::string_view symbolName);

// Whether the symbol is drawn as itself on this machine: by its theme icon or by our own drawing.
bool zorvIsSymbolDrawable(std::string_view symbolName);

} // namespace zorv
