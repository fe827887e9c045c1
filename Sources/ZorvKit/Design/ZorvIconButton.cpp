/*
 * Draws a symbol as a fixed square button through a replaceable function. The tooltip decides the
 * accessible name, so setSymbol and setHelpText both look after that name.
 */
#include "ZorvKit/Design/ZorvIconButton.hpp"

#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QPainter>
#include <cmath>

namespace zorv {

ZorvIconButton::ZorvIconButton(std::string symbolName, const QColor& colour, qreal glyphSide, qreal inset,
                               QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbolName)), colour_(colour), glyphSide_(glyphSide),
      painter_(&paintSymbolGlyph) {
    // Rounded up so the glyph is not cut: a side of 14.5 without inset gives 15.
    const int side = static_cast<int>(std::ceil(glyphSide_ + 2 * inset));
    setFixedSize(side, side);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromStdString(symbol_));
}

void ZorvIconButton::setSymbol(std::string symbolName) {
    if (symbolName == symbol_) {
        return;
    }
    // Help text keeps naming the button when the symbol changes. The name is read here, before the
    // string is moved away.
    if (toolTip().isEmpty()) {
        setAccessibleName(QString::fromStdString(symbolName));
    }
    symbol_ = std::move(symbolName);
    update();
}

void ZorvIconButton::setHelpText(const QString& text) {
    // Qt announces a tooltip change even for the same text.
    if (toolTip() != text) {
        setToolTip(text);
    }
    setAccessibleName(text.isEmpty() ? QString::fromStdString(symbol_) : text);
}

void ZorvIconButton::setSymbolPainter(SymbolPainter painter) {
    // Null restores the default, so paintEvent can call the pointer unchecked.
    painter_ = painter != nullptr ? painter : &paintSymbolGlyph;
    update();
}

void ZorvIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.6 : 1.0);
    const QRectF box((width() - glyphSide_) / 2, (height() - glyphSide_) / 2, glyphSide_, glyphSide_);
    painter_(painter, box, symbol_, colour_);
    if (hasFocus()) {
        // The ring stays at full strength while a pressed button's glyph is dimmed.
        painter.setOpacity(1);
        ZorvGlassShape::strokeFocusRing(painter, QRectF(rect()), width() / 2.0);
    }
}

} // namespace zorv
