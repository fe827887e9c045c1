/*
 * Paints a message beside a check or warning symbol on a capsule, and works out the height the
 * capsule needs at a given width. Measuring and painting both send the message through lineBroken
 * and layOutMessage with the same font and direction, so lines break alike in both. Rectangles are
 * computed left to right and mirrored only in paintEvent. A new message asks for a new layout as
 * well as a repaint, while the error state and the fade only repaint.
 */
#include "ZorvKit/Design/ZorvToastBanner.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

// The callout text style at medium weight.
QFont messageFont() {
    return zorvSystemFont(12, QFont::Medium);
}

// Turns a line into the filled area its stroke would cover, so that it can be united with or
// subtracted from other shapes.
QPainterPath roundStroke(const QPainterPath& line, qreal width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

// A filled circle with a check mark cut out of it.
QPainterPath checkCircle(const QRectF& box) {
    const qreal s = box.width();
    const QPointF o = box.topLeft();
    QPainterPath disc;
    disc.addEllipse(box);
    QPainterPath check;
    check.moveTo(o + QPointF(0.29 * s, 0.52 * s));
    check.lineTo(o + QPointF(0.44 * s, 0.67 * s));
    check.lineTo(o + QPointF(0.71 * s, 0.36 * s));
    // The mark is a hole, not a second colour: the capsule behind shows through it.
    return disc.subtracted(roundStroke(check, 0.11 * s));
}

// A filled triangle with rounded corners and an exclamation mark cut out of it.
QPainterPath warningTriangle(const QRectF& box) {
    const qreal s = box.width();
    const QPointF o = box.topLeft();
    QPainterPath outline;
    outline.moveTo(o + QPointF(0.5 * s, 0.10 * s));
    outline.lineTo(o + QPointF(0.93 * s, 0.86 * s));
    outline.lineTo(o + QPointF(0.07 * s, 0.86 * s));
    outline.closeSubpath();
    // Uniting the outline with its own round-joined stroke rounds the corners and grows the shape
    // by half the stroke width. In a box of 20 the base at 17.2 moves out by 1.2 to 18.4, still
    // inside the box.
    const QPainterPath triangle = outline.united(roundStroke(outline, 0.12 * s));
    QPainterPath bar;
    bar.moveTo(o + QPointF(0.5 * s, 0.38 * s));
    bar.lineTo(o + QPointF(0.5 * s, 0.60 * s));
    QPainterPath mark = roundStroke(bar, 0.11 * s);
    mark.addEllipse(o + QPointF(0.5 * s, 0.74 * s), 0.065 * s, 0.065 * s);
    return triangle.subtracted(mark);
}

// Sets the message in lines of `width` points: broken between words, and inside a word only where
// one word alone (a long path or name) is wider than a line, so no part of it runs past the pill.
// Returns the size the lines cover.
QSizeF layOutMessage(QTextLayout& layout, qreal width, Qt::LayoutDirection direction) {
    QTextOption option(Qt::AlignLeading);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    qreal widest = 0;
    // createLine gives an invalid line once the text is used up, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Setting the width is what breaks the text, so it has to come before the line's height
        // and natural width are read.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        // The natural width is what the text really takes, not the width offered, so a very wide
        // offer still measures the message itself.
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {std::ceil(widest), std::ceil(height)};
}

// Line breaks in a message start new lines, as they would in a label.
QString lineBroken(const QString& message) {
    QString text = message;
    // QTextLayout breaks at the Unicode line separator, not at a plain newline.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

ZorvToastBanner::ZorvToastBanner(const QString& message, bool isError, QWidget* parent)
    : QWidget(parent), message_(message), isError_(isError) {
    setFont(messageFont());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask heightForWidth, and a wrapped message would
    // not get its extra height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The shadow falls outside the pill, onto whatever lies behind the banner.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.35f));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);
}

void ZorvToastBanner::setMessage(const QString& message) {
    message_ = message;
    updateGeometry();
    update();
}

void ZorvToastBanner::setError(bool isError) {
    isError_ = isError;
    // Both symbols fill the same square, so the size does not change and a repaint is enough.
    update();
}

void ZorvToastBanner::setFadeOpacity(qreal opacity) {
    // Bounded before the comparison, so a value of 1.2 on a fully shown banner counts as 1 and
    // causes no repaint.
    const qreal bounded = std::clamp<qreal>(opacity, 0, 1);
    if (bounded == fadeOpacity_) {
        return;
    }
    fadeOpacity_ = bounded;
    update();
}

// The symbol follows the height of the font, rounded to a whole number.
qreal ZorvToastBanner::iconSide() const {
    return std::round(QFontMetricsF(font()).height());
}

QSizeF ZorvToastBanner::messageSize(qreal availableWidth) const {
    // An empty message covers nothing, which leaves the symbol alone to set the banner's height.
    if (message_.isEmpty()) {
        return QSizeF(0, 0);
    }
    QTextLayout layout(lineBroken(message_), font());
    // At least 1, since the width left over can be zero or negative in a banner narrower than its
    // symbol and paddings.
    return layOutMessage(layout, std::max<qreal>(availableWidth, 1), layoutDirection());
}

QRectF ZorvToastBanner::iconRect(int, int height) const {
    const qreal side = iconSide();
    return QRectF(horizontalPadding, (height - side) / 2, side, side);
}

QRectF ZorvToastBanner::textRect(int width, int height) const {
    const qreal left = horizontalPadding + iconSide() + iconSpacing;
    return QRectF(left, verticalPadding, std::max<qreal>(0, width - horizontalPadding - left),
                  std::max<qreal>(0, height - 2 * verticalPadding));
}

QSize ZorvToastBanner::sizeHint() const {
    // One line as long as the message (a line break still starts a new one).
    const QSizeF text = messageSize(1e6);
    // With a symbol of 15 and a message of 100 by 15 this gives 32 + 15 + 8 + 100 = 155 wide and
    // 20 + 15 = 35 high.
    const qreal width = 2 * horizontalPadding + iconSide() + iconSpacing + text.width();
    const qreal height = 2 * verticalPadding + std::max(iconSide(), text.height());
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

// Holds the symbol and the paddings but reserves no width for the message.
QSize ZorvToastBanner::minimumSizeHint() const {
    const qreal width = 2 * horizontalPadding + iconSide() + iconSpacing;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(2 * verticalPadding + iconSide())));
}

bool ZorvToastBanner::hasHeightForWidth() const {
    return true;
}

int ZorvToastBanner::heightForWidth(int width) const {
    // The same width as textRect leaves: a banner of 200 with a symbol of 15 has 145 for the
    // message in both. Changing one without the other would make the painted lines differ from the
    // measured ones.
    const qreal available = width - 2 * horizontalPadding - iconSide() - iconSpacing;
    return static_cast<int>(std::ceil(2 * verticalPadding + std::max(iconSide(), messageSize(available).height())));
}

void ZorvToastBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Set before anything is drawn, so capsule, symbol and message fade together; the shadow
    // effect is made from what is painted and fades with them.
    painter.setOpacity(fadeOpacity_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds(rect());
    ZorvGlassShape::fillAndStrokeBorder(painter, bounds, bounds.height() / 2, QColor::fromRgbF(0, 0, 0, 0.84f),
                                        toQColor(ZorvGlassTokens::borderSubtle));

    const QRect icon = QStyle::visualRect(layoutDirection(), rect(), iconRect(width(), height()).toAlignedRect());
    // visualRect works in whole pixels, so the exact square is set again around the mirrored
    // centre. QRect::center() names a pixel, and 0.5 leads to its middle: a square of 15 from 16
    // has centre pixel 23, and 23.5 less 7.5 is 16 again.
    const QRectF iconBox(QPointF(icon.center()) + QPointF(0.5, 0.5) - QPointF(iconSide() / 2, iconSide() / 2),
                         QSizeF(iconSide(), iconSide()));
    painter.fillPath(isError_ ? warningTriangle(iconBox) : checkCircle(iconBox),
                     toQColor(isError_ ? ZorvGlassTokens::warning : ZorvGlassTokens::success));

    if (message_.isEmpty()) {
        return;
    }
    const QRect text = QStyle::visualRect(layoutDirection(), rect(), textRect(width(), height()).toAlignedRect());
    painter.setPen(Qt::white);
    // Set as it was measured, centred down the text area.
    QTextLayout layout(lineBroken(message_), font());
    const QSizeF lines = layOutMessage(layout, text.width(), layoutDirection());
    // Lines taller than the text area start at its top instead of above it.
    layout.draw(&painter, QPointF(text.left(), text.top() + std::max<qreal>(0, (text.height() - lines.height()) / 2)));
}

} // namespace zorv
