#include "ZorvKillApp/Views/StudioShell/StudioSymbolButton.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QFontMetricsF>
#include <QPainter>

namespace zorv::app {

namespace {

// Room for the symbol in the label: an em space and a thin one before the title, or for a small
// symbol (a status dot) an en space alone. A button without a symbol keeps no room.
QString symbolRoom(bool small) {
    return small ? QStringLiteral("\u2002") : QStringLiteral("\u2003");
}

QString labelWithRoom(const std::string& symbol, const QString& title, bool small) {
    if (symbol.empty()) {
        return title;
    }
    if (title.isEmpty() || small) {
        return symbolRoom(small) + title;
    }
    return symbolRoom(small) + QStringLiteral("\u2009") + title;
}

QFont labelFont(const ZorvButtonAppearance& look) {
    return zorvSystemFont(look.fontSize,
                          look.fontWeight == ZorvButtonAppearance::Weight::semibold ? QFont::DemiBold : QFont::Medium);
}

} // namespace

StudioSymbolButton::StudioSymbolButton(std::string symbol, const QString& title, ZorvButtonStyle style, QWidget* parent)
    : ZorvButton(labelWithRoom(symbol, title, false), style, parent), symbol_(std::move(symbol)), title_(title) {
    setAccessibleName(title);
}

// Each setter leaves an unchanged button alone: screens set them again at every refresh, and a
// repaint of the glass costs more than the comparison.
void StudioSymbolButton::setSymbol(std::string symbol) {
    if (symbol == symbol_) {
        return;
    }
    symbol_ = std::move(symbol);
    relabel();
}

void StudioSymbolButton::relabel() {
    setText(labelWithRoom(symbol_, title_, symbolSide_.has_value() && *symbolSide_ <= 8));
    updateGeometry();
    update();
}

void StudioSymbolButton::setTitle(const QString& title) {
    if (title == title_) {
        return;
    }
    title_ = title;
    setAccessibleName(title);
    relabel();
}

void StudioSymbolButton::setSymbolColour(std::optional<QColor> colour) {
    if (colour == symbolColour_) {
        return;
    }
    symbolColour_ = colour;
    update();
}

void StudioSymbolButton::setSymbolSide(std::optional<qreal> side) {
    if (side == symbolSide_) {
        return;
    }
    symbolSide_ = side;
    relabel();
}

void StudioSymbolButton::paintEvent(QPaintEvent* event) {
    ZorvButton::paintEvent(event);
    if (symbol_.empty()) {
        return;
    }
    const ZorvButtonAppearance look = currentAppearance();
    const QFontMetricsF metrics(labelFont(look));
    const qreal labelWidth = metrics.horizontalAdvance(text());
    const qreal side = symbolSide_.value_or(look.fontSize);
    const qreal left = (width() - labelWidth) / 2 + (metrics.horizontalAdvance(text().left(1)) - side) / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);
    paintSymbolGlyph(painter, QRectF(left, (height() - side) / 2, side, side), symbol_,
                     symbolColour_.value_or(toQColor(look.textColour)));
}

} // namespace zorv::app
