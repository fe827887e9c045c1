/*
 * Puts a symbol in front of a button's title although the base button only knows text. applyLabel
 * pads the title with leading spaces and hands it to the base; paintEvent lets the base draw, then
 * paints the symbol over the gap. showsSymbol_ records which of the two labels is in use, and
 * resizeEvent switches it when the width crosses the size hint.
 */
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessSymbolButton.hpp"

#include "ZorvKillApp/Views/ProcessContextMenu/ProcessSymbols.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace zorv::app {

namespace {

QFont labelFont(const ZorvButtonAppearance& look) {
    return zorvSystemFont(look.fontSize,
                          look.fontWeight == ZorvButtonAppearance::Weight::semibold ? QFont::DemiBold : QFont::Medium);
}

} // namespace

ProcessSymbolButton::ProcessSymbolButton(const QString& title, std::string symbol, ZorvButtonStyle style,
                                         QWidget* parent)
    : ZorvButton(QString(), style, parent), title_(title), symbol_(std::move(symbol)) {
    applyLabel();
}

void ProcessSymbolButton::setTitle(const QString& title) {
    title_ = title;
    applyLabel();
}

void ProcessSymbolButton::setSymbol(std::string symbol) {
    symbol_ = std::move(symbol);
    // A repaint is enough, because the gap depends on the font and not on which symbol fills it.
    update();
}

qreal ProcessSymbolButton::symbolSize() const {
    return QFontMetricsF(labelFont(currentAppearance())).ascent();
}

// The kit button draws the shape and the text; the text starts with enough spaces to leave room for
// the symbol, which is drawn over the gap.
void ProcessSymbolButton::applyLabel() {
    const ZorvButtonAppearance look = makeBody(buttonStyle(), false);
    const QFontMetricsF metrics(labelFont(look));
    const qreal room = metrics.ascent() + (title_.isEmpty() ? 0 : metrics.horizontalAdvance(QChar(' ')));
    // Rounding up keeps the title clear of the symbol. With an ascent of 13 and a space 4 wide,
    // the room is 17, and 17 / 4 = 4.25 becomes 5 spaces.
    const int spaces = static_cast<int>(std::ceil(room / metrics.horizontalAdvance(QChar(' '))));
    withSymbol_ = QString(spaces, QChar(' ')) + title_;
    const qreal needed = metrics.horizontalAdvance(withSymbol_) + 2 * look.horizontalPadding;
    // Without a title the symbol is the whole label, so it stays however narrow the button is.
    showsSymbol_ = title_.isEmpty() || width() <= 0 || width() >= needed;
    setText(showsSymbol_ ? withSymbol_ : title_);
    // The accessible name is the bare title, free of the padding spaces.
    setAccessibleName(title_);
    updateGeometry();
    update();
}

QSize ProcessSymbolButton::sizeHint() const {
    const ZorvButtonAppearance look = makeBody(buttonStyle(), false);
    const QFontMetricsF metrics(labelFont(look));
    // Measures withSymbol_ and not the text in use, so a button that has dropped its symbol still
    // asks for the room to show it again.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(withSymbol_) + 2 * look.horizontalPadding)),
                 ZorvButton::sizeHint().height());
}

void ProcessSymbolButton::resizeEvent(QResizeEvent* event) {
    ZorvButton::resizeEvent(event);
    // This limit is rounded up and the one in applyLabel is not, yet they agree because widths are
    // whole pixels: a need of 107.2 is met from 108 on in both.
    const bool fits = title_.isEmpty() || width() >= sizeHint().width();
    if (fits != showsSymbol_) {
        applyLabel();
    }
}

void ProcessSymbolButton::paintEvent(QPaintEvent* event) {
    ZorvButton::paintEvent(event);
    if (!showsSymbol_) {
        return;
    }
    const ZorvButtonAppearance look = currentAppearance();
    const QFont font = labelFont(look);
    const QFontMetricsF metrics(font);
    const QRectF label = QRectF(rect()).adjusted(look.horizontalPadding, 0, -look.horizontalPadding, 0);
    const qreal shownWidth = std::min(label.width(), metrics.horizontalAdvance(text()));
    const qreal size = symbolSize();
    // The box starts where the centred text starts. In a button 120 wide with padding 10 and text
    // 60 wide, the centre is 60 and the symbol begins at 30. QRect's centre is a whole pixel,
    // hence the added half: a height of 29 gives 14 + 0.5.
    const QRectF box(label.center().x() - shownWidth / 2, rect().center().y() - size / 2 + 0.5, size, size);
    QPainter painter(this);
    painter.setOpacity(look.opacity);
    // Scales about the button's centre, so that the symbol stays over its gap when the look is
    // scaled.
    if (look.scale != 1) {
        painter.translate(QRectF(rect()).center());
        painter.scale(look.scale, look.scale);
        painter.translate(-QRectF(rect()).center());
    }
    paintProcessSymbol(painter, box, symbol_, toQColor(look.textColour));
}

void ProcessSymbolButton::changeEvent(QEvent* event) {
    ZorvButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        followEnabledState();
    }
}

void ProcessSymbolButton::followEnabledState() {
    // The kit button fades itself while disabled, symbol and title alike; an opacity effect here would
    // fade it twice and paint it through a second painter.
    update();
}

} // namespace zorv::app
