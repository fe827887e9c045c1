#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <string_view>

class QPainter;

namespace zorv::app {

// Drawings of the symbols the process views name (the actions of the menu and the inspector's grid,
// the toolbar's search, clear and refresh, the inspector's row buttons). Names without a drawing of
// their own go to the kit's symbol glyphs, so a symbol is never blank.
void paintProcessSymbol(QPainter& painter, const QRectF& box, std::string_view symbolName, const QColor& colour);

// The symbol as an icon for a menu item or a button.
QIcon processSymbolIcon(std::string_view symbolName, const QColor& colour);

} // namespace zorv::app
