#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <string_view>

namespace zorv {

// The icon theme the symbol table names (Adwaita's symbolic set), found on the icon search paths and
// drawn by Qt's SVG icon engine. Call from the GUI thread.

// Makes the symbol theme the fallback theme and puts the system's icon folder on the search paths, so
// `QIcon::fromTheme` finds the symbolic icons too. Call once the QApplication is made.
void zorvUseSymbolIconTheme();

// The SVG file of a theme icon, searched in the symbol theme's scalable folders; empty when the theme
// is not installed or lacks the icon. Found files are remembered.
QString zorvSymbolIconPath(std::string_view themeIconName);

// The theme icon that stands for `symbolName`, drawn `pixelSize` device pixels square and tinted
// `colour` (the icon's shape keeps its own coverage and takes the colour); a null pixmap when the
// symbol has no table entry or its icon is missing, and off the GUI thread (pixmaps live there).
// Results are cached by name, size and colour.
QPixmap zorvThemedSymbolPixmap(std::string_view symbolName, int pixelSize, const QColor& colour);

} // namespace zorv
