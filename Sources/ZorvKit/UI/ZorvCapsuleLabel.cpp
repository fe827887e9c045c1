/*
 * Paints one line of text, optionally led by a dot and a symbol, inside a filled or outlined
 * rounded shape, and turns mouse and key presses into `clicked`. `sizeHint` adds up the same
 * paddings, parts and gaps that `paintEvent` lays out and `shownText` subtracts, so the three have
 * to change together. Setters that alter the measured size call `updateGeometry`, which makes the
 * layout ask for the hints again; the width it then grants decides how much text `shownText`
 * keeps.
 */
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"

#include "ZorvKit/Design/ZorvButtonStyle.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace zorv {

ZorvCapsuleLabel::ZorvCapsuleLabel(const QString& text, ZorvCapsuleLook look, QWidget* parent)
    : QWidget(parent), text_(text), look_(std::move(look)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ZorvCapsuleLabel::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    updateGeometry();
    update();
}

void ZorvCapsuleLabel::setLook(ZorvCapsuleLook look) {
    look_ = std::move(look);
    updateGeometry();
    update();
}

void ZorvCapsuleLabel::setClickable(bool clickable) {
    clickable_ = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A clickable label is a control: Tab reaches it, Space or Return presses it.
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
}

void ZorvCapsuleLabel::setElidable(bool elidable) {
    elidable_ = elidable;
    // Maximum lets the layout shrink the label from `sizeHint` down to `minimumSizeHint` but not
    // stretch it.
    setSizePolicy(elidable ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

void ZorvCapsuleLabel::setKeptText(const QString& kept) {
    if (kept != keptText_) {
        keptText_ = kept;
        updateGeometry();
    }
}

bool ZorvCapsuleLabel::isShortened() const {
    return elidable_ && !text_.isEmpty() && width() < sizeHint().width();
}

QString ZorvCapsuleLabel::shownText() const {
    qreal leading = look_.horizontalPadding;
    if (look_.dot) {
        leading += look_.dotSize + look_.spacing;
    }
    if (!look_.symbol.empty()) {
        leading += look_.symbolSize + look_.spacing;
    }
    // What is left for the text once the leading parts, their gaps and both paddings are taken
    // off, or 0 in a label narrower than those. The extra half unit keeps rounding from eliding
    // text that fits.
    const qreal room = std::max<qreal>(0, width() - leading - look_.horizontalPadding);
    return QFontMetricsF(look_.font).elidedText(text_, Qt::ElideRight, room + 0.5);
}

bool ZorvCapsuleLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && isShortened()) {
        const QString help = toolTip();
        // With text "3 Frozen" and tooltip "Show them" the popup has both, on two lines. Returning
        // true below keeps QWidget from showing the bare tooltip as well.
        const QString shown = help.isEmpty() || help.contains(text_) ? text_ : text_ + QLatin1Char('\n') + help;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), shown, this);
        return true;
    }
    return QWidget::event(event);
}

QSize ZorvCapsuleLabel::minimumSizeHint() const {
    const QSize natural = sizeHint();
    if (!elidable_ || text_.isEmpty()) {
        return natural;
    }
    // The text gives way down to its kept part (else its first letter) and the ellipsis.
    const QFontMetricsF metrics(look_.font);
    const qreal textWidth = metrics.horizontalAdvance(text_);
    // A kept part left over from an earlier text may no longer match its start; the first letter
    // then stands in.
    const QString kept = !keptText_.isEmpty() && text_.startsWith(keptText_) ? keptText_ : text_.left(1);
    const qreal shortest = std::min(textWidth, metrics.horizontalAdvance(kept + QStringLiteral("…")));
    // Rounding the saving down keeps the minimum from falling below what the shortened text needs:
    // a natural width of 54 with text 40 wide and a shortest form of 18.4 saves 21, not 21.6, and
    // gives 33.
    return {natural.width() - static_cast<int>(std::floor(textWidth - shortest)), natural.height()};
}

QSize ZorvCapsuleLabel::sizeHint() const {
    const QFontMetricsF metrics(look_.font);
    qreal width = 2 * look_.horizontalPadding;
    int parts = 0;
    if (look_.dot) {
        width += look_.dotSize;
        ++parts;
    }
    if (!look_.symbol.empty()) {
        width += look_.symbolSize;
        ++parts;
    }
    if (!text_.isEmpty()) {
        width += metrics.horizontalAdvance(text_);
        ++parts;
    }
    // Gaps lie between parts, so a single part has none: with the default look, a dot and text 30
    // wide make 14 + 6 + 30 + 5 = 55.
    width += look_.spacing * std::max(0, parts - 1);
    const qreal height = std::max(metrics.height(), look_.symbolSize) + 2 * look_.verticalPadding;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void ZorvCapsuleLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(zorvDisabledButtonOpacity);
    }
    const QRectF bounds = QRectF(rect());
    const qreal radius = look_.cornerRadius.value_or(bounds.height() / 2);
    if (look_.fill || look_.border) {
        ZorvGlassShape::fillAndStrokeBorder(
            painter, bounds, radius, look_.fill ? toQColor(*look_.fill) : QColor(Qt::transparent),
            look_.border ? std::optional<QColor>(toQColor(*look_.border)) : std::nullopt);
    }
    if (clickable_ && hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, bounds, radius);
    }
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    qreal x = look_.horizontalPadding;
    // Hands out the left edge of the next part and moves `x` on past it and one gap. `x` counts
    // from the leading edge, so a right-to-left layout mirrors it: in a label 55 wide, a dot of 6
    // at `x` 7 starts at 55 - 7 - 6 = 42.
    auto place = [&](qreal width) {
        const qreal left = rightToLeft ? bounds.width() - x - width : x;
        x += width + look_.spacing;
        return left;
    };
    const qreal middle = bounds.height() / 2;
    if (look_.dot) {
        const qreal left = place(look_.dotSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(*look_.dot));
        painter.drawEllipse(QRectF(left, middle - look_.dotSize / 2, look_.dotSize, look_.dotSize));
    }
    if (!look_.symbol.empty()) {
        const qreal left = place(look_.symbolSize);
        paintSymbolGlyph(painter, QRectF(left, middle - look_.symbolSize / 2, look_.symbolSize, look_.symbolSize),
                         look_.symbol, toQColor(look_.symbolColour.value_or(look_.textColour)));
    }
    if (!text_.isEmpty()) {
        painter.setFont(look_.font);
        painter.setPen(toQColor(look_.textColour));
        const qreal width = std::max<qreal>(0, bounds.width() - x - look_.horizontalPadding);
        const QString shown = shownText();
        const qreal left = rightToLeft ? look_.horizontalPadding : x;
        // The box is one unit wider than the room because `shownText` accepts text up to half a
        // unit too wide, which could otherwise be cut at the edge.
        painter.drawText(QRectF(left, 0, width + 1, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
}

void ZorvCapsuleLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (clickable_ && isEnabled() && event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZorvCapsuleLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void ZorvCapsuleLabel::mousePressEvent(QMouseEvent* event) {
    // A clickable label keeps the press, so its release (the click) comes back here and nothing
    // behind it (a draggable header, a scrolling strip) takes the press as its own.
    if (clickable_ && isEnabled() && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ZorvCapsuleLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the label gives up the click, so a press can be taken back by moving away
    // first.
    if (clickable_ && isEnabled() && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace zorv
