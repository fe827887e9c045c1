#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/UI/ZorvSymbolIcon.hpp"

#include <QFont>
#include <QIcon>
#include <QWidget>
#include <string>

class QLabel;

// Symbols on the screens: painted widgets, labels holding a symbol, icons for menus and buttons, and
// a symbol before a title. All of them draw through the kit's symbol painter.
namespace zorv::app::screen {

// A symbol before a title, the way the cards' headers show it; the symbol is as tall as a line of
// the font.
QWidget* titledSymbol(const std::string& symbol, const std::string& title, const QFont& font, const ZorvColor& colour,
                      QWidget* parent = nullptr);

// An icon drawn from a symbol name in a colour.
QIcon symbolIcon(const std::string& symbol, const ZorvColor& colour);
QIcon symbolIcon(const std::string& symbol, const QColor& colour);

// A label showing a symbol at a size, in a colour; `setSymbol` recolours it.
QLabel* makeSymbolLabel(const std::string& symbol, qreal size, const ZorvColor& colour, QWidget* parent);
void setSymbol(QLabel* label, const std::string& symbol, qreal size, const ZorvColor& colour);

// A row of a 14-point symbol and a one-line text in the semibold headline style; the text label is
// returned for the caller to fill.
QLabel* addSymbolTitle(QWidget* row, const std::string& symbol, const ZorvColor& symbolColour);

} // namespace zorv::app::screen
