/*
 * Paints symbols by name and hands them out as pixmaps, icons and ready-made rows. The icons and
 * symbol labels get a one-off picture from `symbolPixmap`, while `titledSymbol` hands the name to
 * a `ZorvSymbolIcon` widget instead. Such a picture keeps the colour and pixel ratio it was made
 * with, so a change of either needs another `setSymbol` or a new icon.
 */
#include "ZorvKillApp/Views/ScreenSupport/ScreenSymbols.hpp"

#include "ZorvKillApp/Views/ScreenSupport/ScreenFonts.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace zorv::app::screen {

namespace {

// `symbol` painted into `box` on a clear pixmap of `side` logical points at `ratio` device pixels each.
QPixmap symbolPixmap(const std::string& symbol, qreal side, const QRectF& box, const QColor& colour, qreal ratio) {
    // Sized in device pixels, fractions dropped: a side of 14 at ratio 1.25 gives 17, at ratio 2
    // gives 28.
    QPixmap pixmap(QSize(static_cast<int>(side * ratio), static_cast<int>(side * ratio)));
    // Must come before the painter opens, so that `box` is read in logical points and not in
    // device pixels.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbolGlyph(painter, box, symbol, colour);
    painter.end();
    return pixmap;
}

} // namespace

QWidget* titledSymbol(const std::string& symbol, const std::string& title, const QFont& font, const ZorvColor& colour,
                      QWidget* parent) {
    auto* result = new QWidget(parent);
    auto* layout = new QHBoxLayout(result);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    const int size = static_cast<int>(std::lround(QFontMetricsF(font).height()));
    layout->addWidget(new ZorvSymbolIcon(symbol, size, toQColor(colour), result));
    layout->addWidget(makePlainLabel(title, font, colour, result));
    return result;
}

QIcon symbolIcon(const std::string& symbol, const ZorvColor& colour) {
    // A 24-point symbol centred in a 32-point icon, as menus and buttons have always shown it.
    return symbolIcon(symbol, toQColor(colour));
}

QIcon symbolIcon(const std::string& symbol, const QColor& colour) {
    // The ratio is fixed at 1 because no widget is at hand to ask, so the icon holds a single
    // picture of 32 by 32 pixels.
    return QIcon(symbolPixmap(symbol, 32, QRectF(4, 4, 24, 24), colour, 1.0));
}

void setSymbol(QLabel* label, const std::string& symbol, qreal size, const ZorvColor& colour) {
    label->setPixmap(
        symbolPixmap(symbol, size, QRectF(0, 0, size, size), toQColor(colour), label->devicePixelRatioF()));
    label->setFixedSize(static_cast<int>(size), static_cast<int>(size));
}

QLabel* makeSymbolLabel(const std::string& symbol, qreal size, const ZorvColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    setSymbol(label, symbol, size, colour);
    return label;
}

QLabel* addSymbolTitle(QWidget* row, const std::string& symbol, const ZorvColor& symbolColour) {
    // `row` must not have a layout yet, since Qt refuses a second one.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(makeSymbolLabel(symbol, 14, symbolColour, row));
    auto* title = new QLabel(row);
    title->setTextFormat(Qt::PlainText);
    title->setFont(headline(QFont::DemiBold));
    screenpaint::setInk(title, ZorvGlassTokens::textPrimary);
    layout->addWidget(title);
    return title;
}

} // namespace zorv::app::screen
