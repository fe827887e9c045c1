/*
 * Paints a symbol into blank space that the label keeps at its start, and shortens the title when
 * the button is narrow. Setters that change what the label holds go through relabel, which refits
 * the text, announces a possible new size and repaints; a resize only refits. refit puts its
 * outcome both in shownTitle_ and in the base button's text, which painting measures again to find
 * the symbol's place. The width asked for is computed from the whole title, so a shortened title
 * can grow back once there is room.
 */
#include "ZorvKillApp/Views/StudioShell/StudioSymbolButton.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace zorv::app {

namespace {

// Room for the symbol in the label: an em space and a thin one before the title, or for a small
// symbol (a status dot) an en space alone. A button without a symbol keeps no room.
QString labelPrefix(const std::string& symbol, bool titled, bool small) {
    if (symbol.empty()) {
        return {};
    }
    const QString room = small ? QStringLiteral("\u2002") : QStringLiteral("\u2003");
    return titled && !small ? room + QStringLiteral("\u2009") : room;
}

// Fitting, size hints and the symbol's place all measure with this font, so the sums hold only
// while the label is drawn in the same one. Any weight but semibold counts as medium.
QFont labelFont(const ZorvButtonAppearance& look) {
    return zorvSystemFont(look.fontSize,
                          look.fontWeight == ZorvButtonAppearance::Weight::semibold ? QFont::DemiBold : QFont::Medium);
}

// The blank stands only between two present parts: a mark without a title gets none before it.
QString withMark(const QString& title, const QString& mark) {
    if (mark.isEmpty()) {
        return title;
    }
    return title.isEmpty() ? mark : title + QLatin1Char(' ') + mark;
}

// The label's text and the shaped line can differ by a fraction of a point; the kit button would then
// shorten a label that was fitted to the last point once more.
constexpr qreal fittingSlack = 1;

} // namespace

// The base class is built before the members, so labelPrefix still reads the symbol before it is
// moved into symbol_.
StudioSymbolButton::StudioSymbolButton(std::string symbol, const QString& title, ZorvButtonStyle style, QWidget* parent)
    : ZorvButton(labelPrefix(symbol, !title.isEmpty(), false) + title, style, parent), symbol_(std::move(symbol)),
      title_(title), shownTitle_(title) {
    setAccessibleName(title);
}

// The mark counts in every measurement, the deciding title's too. With 100 points of room, a title
// of 80 and a deciding title of 120, the short form is taken although the title itself would fit;
// without a short form the title stays whole.
QString StudioSymbolButton::fitTitle(const QString& title, const QString& shortTitle, const QString& decidingTitle,
                                     const QString& mark, const QFontMetricsF& metrics, qreal room) {
    const auto fits = [&](const QString& head) { return metrics.horizontalAdvance(withMark(head, mark)) <= room; };
    const bool wholeFits = fits(title) && (decidingTitle.isEmpty() || fits(decidingTitle));
    const QString head = wholeFits || shortTitle.isEmpty() ? title : shortTitle;
    if (head.isEmpty() || fits(head)) {
        return withMark(head, mark);
    }
    // The mark and its blank are set aside first: with 60 points of room and 14 for them, the
    // title is cut to 46. Room may be negative in a very narrow button, hence the floor of 0; the
    // mark is still added then.
    const qreal markRoom = mark.isEmpty() ? 0 : metrics.horizontalAdvance(QLatin1Char(' ') + mark);
    return withMark(metrics.elidedText(head, Qt::ElideRight, std::max<qreal>(0, room - markRoom)), mark);
}

QString StudioSymbolButton::wholeTitle() const {
    return withMark(title_, mark_);
}

// A short form counts as shortened too, since the comparison is with the whole title and its mark.
bool StudioSymbolButton::isTitleShortened() const {
    return shownTitle_ != wholeTitle();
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

void StudioSymbolButton::setTitle(const QString& title) {
    if (title == title_) {
        return;
    }
    title_ = title;
    setAccessibleName(title);
    relabel();
}

void StudioSymbolButton::setShortTitle(const QString& shortTitle, const QString& decidingTitle) {
    if (shortTitle == shortTitle_ && decidingTitle == decidingTitle_) {
        return;
    }
    shortTitle_ = shortTitle;
    decidingTitle_ = decidingTitle;
    relabel();
}

void StudioSymbolButton::setTrailingMark(const QString& mark) {
    if (mark == mark_) {
        return;
    }
    mark_ = mark;
    relabel();
}

void StudioSymbolButton::setSymbolColour(std::optional<QColor> colour) {
    if (colour == symbolColour_) {
        return;
    }
    symbolColour_ = colour;
    // A colour changes no width, so a repaint is enough.
    update();
}

void StudioSymbolButton::setSymbolSide(std::optional<qreal> side) {
    if (side == symbolSide_) {
        return;
    }
    symbolSide_ = side;
    // A side of 8 or less switches the label to the narrower en space, so the text and the size
    // hints change as well.
    relabel();
}

void StudioSymbolButton::relabel() {
    refit();
    updateGeometry();
    update();
}

// The shown title follows the width; the size the button asks for does not.
void StudioSymbolButton::refit() {
    const ZorvButtonAppearance look = makeBody(buttonStyle(), false);
    const QFontMetricsF metrics(labelFont(look));
    const bool small = symbolSide_.has_value() && *symbolSide_ <= 8;
    const QString whole = wholeTitle();
    const QString prefix = labelPrefix(symbol_, !whole.isEmpty(), small);
    // For example, a width of 120 with padding 12 and a prefix of 14 leaves 120 - 24 - 14 - 1 = 81
    // points for the title and its mark.
    const qreal room = width() - 2 * look.horizontalPadding - metrics.horizontalAdvance(prefix) - fittingSlack;
    shownTitle_ = fitTitle(title_, shortTitle_, decidingTitle_, mark_, metrics, room);
    const QString label = labelPrefix(symbol_, !shownTitle_.isEmpty(), small) + shownTitle_;
    if (label != text()) {
        setText(label);
    }
    updateAutomaticTooltip();
}

// automaticTooltip_ remembers the text this button set itself. Only an empty tooltip or one equal
// to that text is replaced or removed, which is how an owner's tooltip survives both shortening
// and growing back.
void StudioSymbolButton::updateAutomaticTooltip() {
    if (isTitleShortened()) {
        if (toolTip().isEmpty() || toolTip() == automaticTooltip_) {
            automaticTooltip_ = wholeTitle();
            setToolTip(automaticTooltip_);
        }
    } else if (!automaticTooltip_.isEmpty()) {
        if (toolTip() == automaticTooltip_) {
            setToolTip(QString());
        }
        automaticTooltip_.clear();
    }
}

QSize StudioSymbolButton::sizeHint() const {
    // The kit button measures the label it shows; this one asks for room for the whole title.
    const ZorvButtonAppearance look = makeBody(buttonStyle(), false);
    const QFontMetricsF metrics(labelFont(look));
    const bool small = symbolSide_.has_value() && *symbolSide_ <= 8;
    const QString whole = wholeTitle();
    const QString label = labelPrefix(symbol_, !whole.isEmpty(), small) + whole;
    // The slack added here is the one refit takes off, and rounding up keeps the last fraction. A
    // label of 100.4 with padding 12 asks for 126, which leaves refit 101 points for it.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(label) + 2 * look.horizontalPadding + fittingSlack)),
            ZorvButton::sizeHint().height()};
}

QSize StudioSymbolButton::minimumSizeHint() const {
    if (title_.isEmpty()) {
        return ZorvButton::minimumSizeHint();
    }
    const ZorvButtonAppearance look = makeBody(buttonStyle(), false);
    const QFontMetricsF metrics(labelFont(look));
    const bool small = symbolSide_.has_value() && *symbolSide_ <= 8;
    const QString narrowest = labelPrefix(symbol_, true, small) + withMark(QStringLiteral("…"), mark_);
    return {
        static_cast<int>(std::ceil(metrics.horizontalAdvance(narrowest) + 2 * look.horizontalPadding + fittingSlack)),
        sizeHint().height()};
}

void StudioSymbolButton::resizeEvent(QResizeEvent* event) {
    ZorvButton::resizeEvent(event);
    // Must follow the base call and read the new width; the size hints stay the same, so the
    // layout is not asked again.
    refit();
}

void StudioSymbolButton::paintEvent(QPaintEvent* event) {
    ZorvButton::paintEvent(event);
    if (symbol_.empty()) {
        return;
    }
    // The present appearance is used here, not the fixed one the measurements take, so the symbol
    // follows the label's current colour and opacity.
    const ZorvButtonAppearance look = currentAppearance();
    const QFontMetricsF metrics(labelFont(look));
    const qreal labelWidth = metrics.horizontalAdvance(text());
    const qreal side = symbolSide_.value_or(look.fontSize);
    // Takes the label as centred and centres the symbol on its first character, the em or en
    // space. With a width of 120, a label of 80, a space of 13 and a side of 13, the symbol starts
    // at 20.
    const qreal left = (width() - labelWidth) / 2 + (metrics.horizontalAdvance(text().left(1)) - side) / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);
    paintSymbolGlyph(painter, QRectF(left, (height() - side) / 2, side, side), symbol_,
                     symbolColour_.value_or(toQColor(look.textColour)));
}

} // namespace zorv::app
