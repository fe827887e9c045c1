/*
 * Shows one named symbol in one colour, centred in a widget of fixed size. The setters store the
 * new value and schedule a repaint, and paintEvent then hands the box, name and colour to
 * whichever function painter_ points at.
 */
#include "ZorvKit/UI/ZorvSymbolIcon.hpp"

#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QPainter>
#include <cmath>

namespace zorv {

ZorvSymbolIcon::ZorvSymbolIcon(std::string symbolName, qreal side, const QColor& colour, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbolName)), side_(side), colour_(colour), painter_(&paintSymbolGlyph) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZorvSymbolIcon::setSymbol(std::string symbolName) {
    if (symbolName == symbol_) {
        return;
    }
    symbol_ = std::move(symbolName);
    update();
}

void ZorvSymbolIcon::setColour(const QColor& colour) {
    if (colour == colour_) {
        return;
    }
    colour_ = colour;
    update();
}

void ZorvSymbolIcon::setSymbolPainter(SymbolPainter painter) {
    // Null brings back the default glyphs, so paintEvent can call painter_ without a check.
    painter_ = painter != nullptr ? painter : &paintSymbolGlyph;
    update();
}

QSize ZorvSymbolIcon::sizeHint() const {
    // Rounded up so a fractional side still fits: 12.5 gives a 13 by 13 widget, and the box then
    // sits 0.25 in from each edge.
    const int side = static_cast<int>(std::ceil(side_));
    return {side, side};
}

void ZorvSymbolIcon::paintEvent(QPaintEvent*) {
    if (symbol_.empty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min<qreal>(side_, std::min(width(), height()));
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    painter_(painter, box, symbol_, colour_);
}

} // namespace zorv
