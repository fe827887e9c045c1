/*
 * Paints a button with a glass body, a label and an optional symbol or busy arc, and animates its
 * pressed look. The look is computed afresh from the style through makeBody or makeDisabledBody,
 * and painting first follows the pressed state, then blends the released and pressed looks by
 * pressProgress_. The label works in two modes. Normally text() is the title and is shortened
 * while painting; with title fitting on, title_ holds the title and refit writes a label fitted to
 * the width into text(). Whenever the label is shortened, the automatic tooltip carries the whole
 * title.
 */
#include "ZorvKit/Design/ZorvButton.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace zorv {

namespace {

QFont fontOf(const ZorvButtonAppearance& look) {
    return zorvSystemFont(look.fontSize,
                          look.fontWeight == ZorvButtonAppearance::Weight::semibold ? QFont::DemiBold : QFont::Medium);
}

double blend(double from, double to, double progress) {
    return from + (to - from) * progress;
}

// The space appears only between two non-empty parts, so a mark without a title has none in front.
QString withMark(const QString& title, const QString& mark) {
    if (mark.isEmpty()) {
        return title;
    }
    return title.isEmpty() ? mark : title + QLatin1Char(' ') + mark;
}

// The label's text and the shaped line can differ by a fraction of a point; the plain label would
// then shorten a title that was fitted to the last point once more.
constexpr qreal fittingSlack = 1;

// Blends each channel on its own, opacity included.
ZorvColor blend(const ZorvColor& from, const ZorvColor& to, double progress) {
    return {blend(from.red, to.red, progress), blend(from.green, to.green, progress),
            blend(from.blue, to.blue, progress), blend(from.opacity, to.opacity, progress)};
}

// The platform's standard ease-out: a cubic Bézier through (0.58, 1).
QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

ZorvButton::ZorvButton(std::string symbolName, const QString& text, ZorvButtonStyle style, QWidget* parent)
    : ZorvButton(text, style, parent) {
    symbol_ = std::move(symbolName);
}

ZorvButton::ZorvButton(const QString& text, ZorvButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(style), symbolPainter_(&paintSymbolGlyph) {
    setText(text);
    // Tab reaches it and Space presses it; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    // The hinted width is the most the button takes; a layout may squeeze it down to
    // minimumSizeHint, where the label is shortened.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The look depends on the enabled and pressed states alone, so no repaint is needed when the
    // pointer enters or leaves.
    setAttribute(Qt::WA_Hover, false);
    transition_.setEasingCurve(easeOut());
    connect(&transition_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        pressProgress_ = value.toReal();
        update();
    });
}

void ZorvButton::setButtonStyle(const ZorvButtonStyle& style) {
    style_ = style;
    // Stopped first, so a running animation cannot overwrite the progress set on the next line.
    transition_.stop();
    pressProgress_ = isDown() ? 1 : 0;
    updateGeometry();
    update();
}

// Only fill, opacity and scale move gradually; the remaining properties stay those of the released
// look until the progress reaches 1. With a released opacity of 1 and a pressed one of 0.8, a
// progress of 0.25 gives 0.95.
ZorvButtonAppearance ZorvButton::currentAppearance() const {
    if (!isEnabled()) {
        return makeDisabledBody(style_);
    }
    const ZorvButtonAppearance released = makeBody(style_, false);
    const ZorvButtonAppearance pressed = makeBody(style_, true);
    // A style without a transition reads the pressed state directly and ignores the animated
    // progress.
    const double progress = released.transitionMilliseconds > 0 ? pressProgress_ : (isDown() ? 1.0 : 0.0);
    if (progress <= 0) {
        return released;
    }
    if (progress >= 1) {
        return pressed;
    }
    ZorvButtonAppearance look = released;
    look.fill = blend(released.fill, pressed.fill, progress);
    look.opacity = blend(released.opacity, pressed.opacity, progress);
    look.scale = blend(released.scale, pressed.scale, progress);
    return look;
}

void ZorvButton::setSymbol(std::string symbolName) {
    if (symbolName == symbol_) {
        return;
    }
    symbol_ = std::move(symbolName);
    // A fitted label contains the spaces reserved for the symbol, so it has to be built again.
    if (fitting_) {
        relabel();
        return;
    }
    updateGeometry();
    update();
}

// Each setter leaves an unchanged button alone: screens set them again at every refresh, and a
// repaint of the glass costs more than the comparison.
void ZorvButton::setSymbolColour(std::optional<QColor> colour) {
    if (colour == symbolColour_) {
        return;
    }
    symbolColour_ = colour;
    update();
}

void ZorvButton::setSymbolSide(std::optional<qreal> side) {
    if (side == symbolSide_) {
        return;
    }
    symbolSide_ = side;
    if (fitting_) {
        relabel();
        return;
    }
    updateGeometry();
    update();
}

void ZorvButton::setSymbolPainter(SymbolPainter painter) {
    // Null selects the default painter, so the paint code can call it unchecked.
    symbolPainter_ = painter != nullptr ? painter : &paintSymbolGlyph;
    update();
}

bool ZorvButton::showsSymbol() const {
    if (fitting_) {
        return !symbol_.empty();
    }
    if (symbol_.empty() && !busy_) {
        return false;
    }
    const ZorvButtonAppearance look = makeBody(style_, false);
    const QFontMetricsF metrics(fontOf(look));
    // This must stay the same test as in paintBody, since isLabelShortened and the tooltip rely on
    // it. With a width of 100 and a padding of 12 there are 76 points: a symbol room of 19 and a
    // text of 60 need 79, so the symbol is dropped.
    return width() - 2 * look.horizontalPadding >= symbolRoom(metrics) + metrics.horizontalAdvance(text());
}

bool ZorvButton::isLabelShortened() const {
    if (fitting_) {
        return isTitleShortened();
    }
    // A symbol is painted only beside a label that fits whole, so a shown symbol means nothing was
    // shortened.
    if (text().isEmpty() || showsSymbol()) {
        return false;
    }
    const ZorvButtonAppearance look = makeBody(style_, false);
    const QFontMetricsF metrics(fontOf(look));
    const qreal room = width() - 2 * look.horizontalPadding;
    return metrics.elidedText(text(), Qt::ElideRight, room) != text();
}

void ZorvButton::setBusy(bool busy) {
    if (busy == busy_) {
        return;
    }
    busy_ = busy;
    // The timer is made at the first busy state and then reused; the button owns it as its parent.
    if (busy_ && busyTimer_ == nullptr) {
        busyTimer_ = new QTimer(this);
        busyTimer_->setInterval(50);
        connect(busyTimer_, &QTimer::timeout, this, [this] {
            // Twelve steps of 30 degrees at 50 ms each make one turn in 600 ms.
            busyAngle_ = (busyAngle_ + 30) % 360;
            update();
        });
    }
    if (busy_) {
        busyTimer_->start();
    } else if (busyTimer_ != nullptr) {
        busyTimer_->stop();
    }
    updateGeometry();
    update();
}

qreal ZorvButton::symbolGlyph(const QFontMetricsF& metrics) const {
    // Unless a side is set, the glyph follows the font: a line height of 16 gives 14.4.
    return symbolSide_.value_or(metrics.height() * 0.9);
}

// The glyph's width and the gap after it; nothing without a symbol or the busy arc.
qreal ZorvButton::symbolRoom(const QFontMetricsF& metrics) const {
    // A fitted title keeps the symbol's room in its label instead.
    return fitting_ || (symbol_.empty() && !busy_) ? 0 : symbolGlyph(metrics) + (text().isEmpty() ? 0 : 5);
}

// Rounds up so that a fraction of a point does not cost the label its last letters: a symbol room
// of 19.4, a text of 40.2 and a padding of 12 on each side make 83.6, so 84.
QSize ZorvButton::sizeHint() const {
    if (fitting_) {
        return fittedSizeHint();
    }
    const ZorvButtonAppearance look = makeBody(style_, false);
    const QFontMetricsF metrics(fontOf(look));
    return QSize(static_cast<int>(
                     std::ceil(symbolRoom(metrics) + metrics.horizontalAdvance(text()) + 2 * look.horizontalPadding)),
                 static_cast<int>(std::ceil(metrics.height() + 2 * look.verticalPadding)));
}

QSize ZorvButton::minimumSizeHint() const {
    if (fitting_ && !title_.isEmpty()) {
        return fittedMinimumSizeHint();
    }
    const ZorvButtonAppearance look = makeBody(style_, false);
    const QFontMetricsF metrics(fontOf(look));
    const qreal ellipsis = metrics.horizontalAdvance(QStringLiteral("…"));
    if (text().isEmpty()) {
        // A symbol alone cannot be shortened.
        return sizeHint();
    }
    // The symbol is not counted because painting drops it before it shortens the label. A text
    // narrower than the ellipsis asks only for its own width.
    return QSize(
        static_cast<int>(std::ceil(std::min(metrics.horizontalAdvance(text()), ellipsis) + 2 * look.horizontalPadding)),
        sizeHint().height());
}

// Starts the transition when isDown() differs from the state last aimed at. It begins at the
// current progress, so a button released at 0.4 runs from 0.4 back to 0 without a jump. It must
// run before currentAppearance, which reads the progress.
void ZorvButton::followPressedState() {
    if (isDown() == towardsPressed_) {
        return;
    }
    towardsPressed_ = isDown();
    // The duration comes from the look being entered, so pressing and releasing can differ.
    const int duration = makeBody(style_, towardsPressed_).transitionMilliseconds;
    transition_.stop();
    if (duration <= 0) {
        pressProgress_ = towardsPressed_ ? 1 : 0;
        // No update() is needed here, because the caller is already painting.
        return;
    }
    transition_.setDuration(duration);
    transition_.setStartValue(pressProgress_);
    transition_.setEndValue(towardsPressed_ ? 1.0 : 0.0);
    transition_.start();
}

void ZorvButton::paintEvent(QPaintEvent*) {
    if (!fitting_) {
        // A new label repaints the button without resizing it: the tooltip follows what is painted.
        updateAutomaticTooltip();
    }
    // The painter of paintBody ends when it returns. That matters because paintFittedSymbol opens
    // its own, and a widget can have only one active painter at a time.
    paintBody();
    if (fitting_) {
        paintFittedSymbol();
    }
}

void ZorvButton::paintBody() {
    // Every change of the pressed state repaints, whoever made it (a click, a key, `setDown`).
    followPressedState();
    const ZorvButtonAppearance look = currentAppearance();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(look.opacity);
    const QRectF bounds(rect());
    if (look.scale != 1) {
        // Moving the centre to the origin and back makes the button shrink or grow around its
        // middle.
        painter.translate(bounds.center());
        painter.scale(look.scale, look.scale);
        painter.translate(-bounds.center());
    }
    ZorvGlassShape::fillAndStrokeBorder(painter, bounds, look.cornerRadius, toQColor(look.fill),
                                        look.border ? std::optional<QColor>(toQColor(*look.border)) : std::nullopt);
    if (hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, bounds, look.cornerRadius);
    }
    const QFont font = fontOf(look);
    painter.setFont(font);
    painter.setPen(toQColor(look.textColour));
    QRectF label =
        bounds.adjusted(look.horizontalPadding, look.verticalPadding, -look.horizontalPadding, -look.verticalPadding);
    const QFontMetricsF metrics(font);
    const qreal room = symbolRoom(metrics);
    if (room > 0 && label.width() >= room + metrics.horizontalAdvance(text())) {
        // Symbol and label are centred together.
        const qreal glyph = symbolGlyph(metrics);
        // For a label area from 12 to 88, a room of 19 and a text of 41 take 60 together, so the
        // symbol starts at 20 and the text at 39.
        const qreal left = label.center().x() - (room + metrics.horizontalAdvance(text())) / 2;
        const QRectF box(left, label.center().y() - glyph / 2, glyph, glyph);
        if (busy_) {
            const qreal line = std::max<qreal>(1.5, glyph * 0.14);
            // Moving the ring in by a full line width keeps its stroke inside the box.
            const QRectF ring = box.adjusted(line, line, -line, -line);
            painter.save();
            painter.setPen(QPen(toQColor(look.textColour.withOpacity(look.textColour.opacity * 0.25)), line));
            painter.drawEllipse(ring);
            painter.setPen(QPen(toQColor(look.textColour), line, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the minus sign
            // makes the arc turn clockwise. It spans 100 degrees.
            painter.drawArc(ring, -busyAngle_ * 16, 100 * 16);
            painter.restore();
        } else {
            symbolPainter_(painter, box, symbol_, symbolColour_.value_or(toQColor(look.textColour)));
        }
        label.setLeft(left + room);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        return;
    }
    // Reached when there is no symbol or no room for it, and for every fitted label, whose
    // symbolRoom is 0. paintFittedSymbol relies on the text being centred here.
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, label.width());
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void ZorvButton::setTitleFitting(bool fitting) {
    if (fitting == fitting_) {
        return;
    }
    fitting_ = fitting;
    // The title has to be saved before relabel, because refit overwrites text() with the built
    // label. The accessible name keeps the plain title, free of the leading spaces and any
    // shortening.
    if (fitting_) {
        title_ = text();
        shownTitle_ = title_;
        setAccessibleName(title_);
    } else {
        setText(title_);
    }
    relabel();
}

// Tries the whole title, then the short one, and finally cuts the chosen one with an ellipsis. A
// deciding title that does not fit also forces the short form: with a room of 100, a title of 80
// and a deciding title of 120, the short title is shown although the whole one would fit.
QString ZorvButton::fitTitle(const QString& title, const QString& shortTitle, const QString& decidingTitle,
                             const QString& mark, const QFontMetricsF& metrics, qreal room) {
    const auto fits = [&](const QString& head) { return metrics.horizontalAdvance(withMark(head, mark)) <= room; };
    const bool wholeFits = fits(title) && (decidingTitle.isEmpty() || fits(decidingTitle));
    const QString head = wholeFits || shortTitle.isEmpty() ? title : shortTitle;
    if (head.isEmpty() || fits(head)) {
        return withMark(head, mark);
    }
    // The mark is never cut. If it takes 12 of 100 with its space, the title is shortened to 88; a
    // room smaller than the mark leaves the title 0.
    const qreal markRoom = mark.isEmpty() ? 0 : metrics.horizontalAdvance(QLatin1Char(' ') + mark);
    return withMark(metrics.elidedText(head, Qt::ElideRight, std::max<qreal>(0, room - markRoom)), mark);
}

QString ZorvButton::wholeTitle() const {
    return withMark(title_, mark_);
}

// Also true when the short title is shown in full, because it differs from the whole one.
bool ZorvButton::isTitleShortened() const {
    return fitting_ && shownTitle_ != wholeTitle();
}

void ZorvButton::setTitle(const QString& title) {
    if (!fitting_) {
        // Outside fitting the title lives in text() alone; setTitleFitting copies it to title_
        // when the mode is turned on.
        setText(title);
        return;
    }
    if (title == title_) {
        return;
    }
    title_ = title;
    setAccessibleName(title);
    relabel();
}

void ZorvButton::setShortTitle(const QString& shortTitle, const QString& decidingTitle) {
    if (shortTitle == shortTitle_ && decidingTitle == decidingTitle_) {
        return;
    }
    // Kept even while fitting is off, and used once it is turned on.
    shortTitle_ = shortTitle;
    decidingTitle_ = decidingTitle;
    relabel();
}

void ZorvButton::setTrailingMark(const QString& mark) {
    if (mark == mark_) {
        return;
    }
    mark_ = mark;
    relabel();
}

// Room for the symbol in a fitted label: an em space and a thin one before the title, or for a
// small symbol (a status dot) an en space alone. A button without a symbol keeps no room.
QString ZorvButton::fittedPrefix(bool titled) const {
    if (symbol_.empty()) {
        return {};
    }
    const bool small = symbolSide_.has_value() && *symbolSide_ <= 8;
    const QString room = small ? QStringLiteral("\u2002") : QStringLiteral("\u2003");
    return titled && !small ? room + QStringLiteral("\u2009") : room;
}

void ZorvButton::relabel() {
    if (fitting_) {
        refit();
    }
    updateGeometry();
    update();
}

// The shown title follows the width; the size the button asks for does not.
void ZorvButton::refit() {
    const ZorvButtonAppearance look = makeBody(style_, false);
    const QFontMetricsF metrics(fontOf(look));
    const QString prefix = fittedPrefix(!wholeTitle().isEmpty());
    // With a width of 120, a padding of 12, a prefix of 16 and the slack of 1, 79 points are left
    // for title and mark.
    const qreal room = width() - 2 * look.horizontalPadding - metrics.horizontalAdvance(prefix) - fittingSlack;
    shownTitle_ = fitTitle(title_, shortTitle_, decidingTitle_, mark_, metrics, room);
    const QString label = fittedPrefix(!shownTitle_.isEmpty()) + shownTitle_;
    // The fitted size hints are computed from title_ and mark_, not from this text, so a new label
    // cannot change the requested size and set off another round of resizing.
    if (label != text()) {
        setText(label);
    }
    updateAutomaticTooltip();
}

// Compares the present tooltip with the one last set here to tell the owner's text from its own.
// The owner's text is kept apart, so it comes back unchanged once the label fits again.
void ZorvButton::updateAutomaticTooltip() {
    const QString current = toolTip();
    if (current != automaticTooltip_) {
        ownerTooltip_ = current; // set (or cleared) by the owner since this button last set one
    }
    QString wanted = ownerTooltip_;
    if (isLabelShortened()) {
        const QString whole = fitting_ ? wholeTitle() : text();
        // An owner's tooltip that already contains the whole title stays as it is; otherwise the
        // title goes on a line above it.
        wanted = ownerTooltip_.isEmpty()         ? whole
                 : ownerTooltip_.contains(whole) ? ownerTooltip_
                                                 : whole + QStringLiteral("\n") + ownerTooltip_;
    }
    automaticTooltip_ = wanted;
    if (current != wanted) {
        // setToolTip sends a ToolTipChange at once, and the flag keeps event() from calling this
        // method again.
        settingTooltip_ = true;
        setToolTip(wanted);
        settingTooltip_ = false;
    }
}

bool ZorvButton::event(QEvent* event) {
    const bool handled = QAbstractButton::event(event);
    // A tooltip set by the owner is combined with a shortened title right away, not at the next
    // resize or repaint.
    if (event->type() == QEvent::ToolTipChange && !settingTooltip_) {
        updateAutomaticTooltip();
    }
    return handled;
}

QSize ZorvButton::fittedSizeHint() const {
    const ZorvButtonAppearance look = makeBody(style_, false);
    const QFontMetricsF metrics(fontOf(look));
    const QString whole = wholeTitle();
    const QString label = fittedPrefix(!whole.isEmpty()) + whole;
    // Adds the same padding and slack that refit takes away, so at this width the whole title
    // fits.
    return QSize(
        static_cast<int>(std::ceil(metrics.horizontalAdvance(label) + 2 * look.horizontalPadding + fittingSlack)),
        static_cast<int>(std::ceil(metrics.height() + 2 * look.verticalPadding)));
}

QSize ZorvButton::fittedMinimumSizeHint() const {
    const ZorvButtonAppearance look = makeBody(style_, false);
    const QFontMetricsF metrics(fontOf(look));
    // The least a fitted title can show: the symbol's room, an ellipsis and the uncut mark.
    const QString narrowest = fittedPrefix(true) + withMark(QStringLiteral("…"), mark_);
    return QSize(
        static_cast<int>(std::ceil(metrics.horizontalAdvance(narrowest) + 2 * look.horizontalPadding + fittingSlack)),
        fittedSizeHint().height());
}

// The symbol of a fitted title sits over the room its label keeps for it.
void ZorvButton::paintFittedSymbol() {
    if (symbol_.empty()) {
        return;
    }
    const ZorvButtonAppearance look = currentAppearance();
    const QFontMetricsF metrics(fontOf(look));
    const qreal labelWidth = metrics.horizontalAdvance(text());
    const qreal side = symbolSide_.value_or(look.fontSize);
    // The first character of the label is the space reserved for the symbol, and the symbol is
    // centred over it. In a width of 120 a label of 80 starts at 20; with a space of 13 and a side
    // of 11 the symbol starts at 21.
    const qreal left = (width() - labelWidth) / 2 + (metrics.horizontalAdvance(text().left(1)) - side) / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);
    symbolPainter_(painter, QRectF(left, (height() - side) / 2, side, side), symbol_,
                   symbolColour_.value_or(toQColor(look.textColour)));
}

void ZorvButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (fitting_) {
        // refit updates the tooltip itself, so only the plain label needs the call below.
        refit();
    } else {
        updateAutomaticTooltip();
    }
}

void ZorvButton::changeEvent(QEvent* event) {
    // The disabled look is part of the picture: a change of the enabled state repaints at once.
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
    QAbstractButton::changeEvent(event);
}

void ZorvButton::keyPressEvent(QKeyEvent* event) {
    // Return and Enter press a focused button too, as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
        isEnabled()) {
        event->accept();
        // Unlike click(), this holds the button down for a moment, so the pressed look is seen.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// Clicks in the cut-off corners miss. The test takes the centre of the pixel, (0.5, 0.5) for the
// first one, and the released shape at full size, so a pressed look that is scaled does not move
// the edge under the pointer.
bool ZorvButton::hitButton(const QPoint& position) const {
    return ZorvGlassShape::roundedRect(QRectF(rect()), makeBody(style_, false).cornerRadius)
        .contains(QPointF(position) + QPointF(0.5, 0.5));
}

} // namespace zorv
