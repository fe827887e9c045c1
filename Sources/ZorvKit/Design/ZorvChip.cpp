/*
 * Draws a capsule chip with an optional symbol and a title, and works out the size it asks for.
 * The active flag selects fill, border, ink and title weight; it changes through setActive, not by
 * a click in this code. Because the weight alters the title's width, sizeHint and paintEvent both
 * measure with titleFont and reserve the same symbol room, and the setters request a new layout as
 * well as a repaint.
 */
#include "ZorvKit/Design/ZorvChip.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace zorv {

namespace {

constexpr qreal symbolSide = 11;
constexpr qreal symbolGap = 4;

ZorvColor accent() {
    return ZorvProductPalette::deepCrimson.accentColor();
}

} // namespace

ZorvChip::ZorvChip(const QString& title, ZorvChipLook look, QWidget* parent) : QAbstractButton(parent), look_(look) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it and Space presses it; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ZorvColor ZorvChip::fillColour(bool active) {
    return active ? accent().withOpacity(0.28) : ZorvGlassTokens::surface2;
}

ZorvColor ZorvChip::borderColour(bool active, const ZorvChipLook& look) {
    return active ? accent().withOpacity(look.activeBorderOpacity) : ZorvGlassTokens::borderSubtle;
}

ZorvColor ZorvChip::inkColour(bool active) {
    return active ? ZorvColor::white(1) : ZorvGlassTokens::textSecondary;
}

void ZorvChip::setActive(bool active) {
    if (active_ == active) {
        return;
    }
    active_ = active;
    // The title's weight follows, and with it the chip's width.
    updateGeometry();
    // A new layout alone need not repaint a chip whose size stays the same, yet its colours have
    // changed.
    update();
}

// An empty name removes the symbol together with its room and gap.
void ZorvChip::setSymbol(std::string symbolName) {
    if (symbolName == symbol_) {
        return;
    }
    symbol_ = std::move(symbolName);
    updateGeometry();
    update();
}

QFont ZorvChip::titleFont() const {
    return zorvSystemFont(look_.fontSize, active_ ? QFont::DemiBold : QFont::Medium);
}

QSize ZorvChip::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    const qreal symbolRoom = symbol_.empty() ? 0 : symbolSide + symbolGap;
    // Rounded up so a fraction of a point is not cut from the title. With a symbol, a 40 point
    // title and the default look this gives 15 + 40 + 20 = 75.
    return {static_cast<int>(std::ceil(symbolRoom + metrics.horizontalAdvance(text()) + 2 * look_.horizontalPadding)),
            static_cast<int>(std::ceil(metrics.height() + 2 * look_.verticalPadding))};
}

void ZorvChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const qreal radius = bounds.height() / 2;
    ZorvGlassShape::fillAndStrokeBorder(painter, bounds, radius, toQColor(fillColour(active_)),
                                        toQColor(borderColour(active_, look_)));
    const QColor ink = toQColor(inkColour(active_));
    const QFont font = titleFont();
    const qreal titleWidth = QFontMetricsF(font).horizontalAdvance(text());
    const qreal symbolRoom = symbol_.empty() ? 0 : symbolSide + symbolGap;
    // Symbol and title are centred together, so a chip stretched wider than it asks stays balanced.
    const qreal left = bounds.center().x() - (symbolRoom + titleWidth) / 2;
    // At its natural width of 75, a 40 point title with a symbol starts at 37.5 - 55 / 2 = 10,
    // exactly the horizontal padding.
    if (!symbol_.empty()) {
        paintSymbolGlyph(painter, QRectF(left, bounds.center().y() - symbolSide / 2, symbolSide, symbolSide), symbol_,
                         ink);
    }
    painter.setFont(font);
    painter.setPen(ink);
    // The text box runs on to the chip's right edge instead of ending at the measured title width,
    // so rounding in the measurement does not clip the last letter.
    painter.drawText(QRectF(left + symbolRoom, bounds.top(), bounds.right() - left - symbolRoom, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, bounds, radius);
    }
}

} // namespace zorv
