/*
 * Draws the process cards of the list and keeps finished cards as images under their process keys,
 * so an unchanged card is just copied to the screen. Painting, hit tests and hover texts take
 * their boxes from one geometry function, which keeps them in step. A paint pass opens with
 * startPainting, which drops the recorded places it will cover; paint then reuses an image, renews
 * its figures column or draws the whole card, and recordPlace notes where the card stands. The
 * kept images, spares, grounds and places are shared state that the const methods change too.
 */
#include "ZorvKillApp/Views/ProcessListView/ProcessRowCardDelegate.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"

#include "ZorvKillApp/Views/ProcessContextMenu/ProcessHealthBadge.hpp"
#include "ZorvKillApp/Views/ProcessIcons/ProcessIconCache.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/CardListKeys.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/Design/ZorvQtText.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zorv::app {

namespace {

constexpr qreal killHeight = 24;
constexpr qreal figuresWidth = 96;
// The RAM app's violet, used for its frozen and leak badges.
constexpr ZorvColor ramViolet = ZorvColor::rgb(169, 139, 255);
constexpr ZorvColor ramVioletText = ZorvColor::rgb(203, 181, 255);
constexpr ZorvColor autoFreezeCyan = ZorvColor::rgb(56, 232, 255);

QFont monospaced(qreal points, QFont::Weight weight = QFont::Normal) {
    QFont font = zorvSystemFont(points, weight);
    // When this family is not installed, the style hint asks Qt for another fixed-pitch font, so
    // digits keep equal widths and the figures do not shift sideways as they change.
    font.setFamily("DejaVu Sans Mono");
    font.setStyleHint(QFont::Monospace);
    return font;
}

QFont killFont() {
    return zorvSystemFont(12, QFont::DemiBold);
}

// The sum is the inner layout of paintKillButton: 10 of margin, a 12-point symbol, a gap of 4, the
// title and 10 of margin. A button with the symbol alone is 32 wide. Change the two functions
// together, or the title no longer fits its box.
qreal killWidth(const ProcessRowCardModel& card, bool symbolOnly) {
    if (symbolOnly) {
        return 10 + 12 + 10;
    }
    return 10 + 12 + 4 + QFontMetricsF(killFont()).horizontalAdvance(qText(card.killTitle)) + 10;
}

QFont nameFont() {
    return zorvSystemFont(13.5, QFont::DemiBold);
}

QFont cpuFont(const ProcessRowCardModel& card) {
    return monospaced(12, card.cpuBold ? QFont::Bold : QFont::Medium);
}

QFont memoryFont() {
    return monospaced(11);
}

// The figures column is 96 points wide; on a narrow card it is as wide as the card's own figures.
qreal figuresColumnWidth(const ProcessRowCardModel& card, bool compact) {
    if (!compact) {
        return figuresWidth;
    }
    const qreal cpu = QFontMetricsF(cpuFont(card)).horizontalAdvance(qText(card.cpuText));
    const qreal memory = QFontMetricsF(memoryFont()).horizontalAdvance(qText(card.memoryText));
    // The 2 points are slack against rounding. Figures 40.3 and 52.6 wide give a column of 53 + 2
    // = 55; anything wider than 94 ends at the full 96.
    return std::min(figuresWidth, std::ceil(std::max(cpu, memory)) + 2);
}

QFont frozenFont() {
    return zorvSystemFont(9.5, QFont::Bold);
}

QFont leakFont() {
    return zorvMonospacedFont(9.5, QFont::Bold);
}

QFont systemFont() {
    return zorvMonospacedFont(9, QFont::Bold);
}

// Every font a card is drawn and measured in, each with its font engine loaded. Qt's font cache lets
// go of an engine no font in the program holds any more, and a card's fonts live only while it is
// drawn: at the next new card, the font matching and glyph rendering ran again, about a tenth of what
// the list cost at rest. Fonts held here keep their engines and glyphs.
std::vector<QFont> heldCardFonts() {
    // A font or weight newly used on a card belongs in this list as well; cpuFont is why the
    // 12-point monospaced font stands here in both of its weights.
    std::vector<QFont> fonts{killFont(),
                             nameFont(),
                             monospaced(12, QFont::Bold),
                             monospaced(12, QFont::Medium),
                             memoryFont(),
                             frozenFont(),
                             leakFont(),
                             systemFont(),
                             zorvMonospacedFont(11, QFont::Medium),
                             zorvMonospacedFont(11),
                             zorvSystemFont(11),
                             zorvMonospacedFont(10.5)};
    for (const QFont& font : fonts) {
        // Qt loads a font's engine on first use, not when the QFont is made; asking for a height
        // is that first use.
        QFontMetricsF(font).height();
    }
    return fonts;
}

// The name is never cut below this width.
constexpr qreal nameMinimum = 40;
// A capsule cut shorter than this is left out rather than shown as a sliver.
constexpr qreal badgeMinimum = 22;
// The health badge with its dot alone, and the narrowest cut of its title worth showing beside the dot.
constexpr qreal healthDotOnly = 20;
constexpr qreal healthReadable = 50;

// The width of the badge uncut. The 6 is the same side padding that paintNameLine passes when it
// draws the capsule, so a badge at this width shows its text whole.
qreal statusBadgeWidth(const ProcessRowCardModel& card) {
    switch (card.statusBadge) {
    case ProcessRowCardModel::StatusBadge::frozenByZorvRAM:
        return capsuleWidth(qText(card.frozenText), frozenFont(), 6);
    case ProcessRowCardModel::StatusBadge::health:
        return ProcessHealthBadge(card.healthState, card.language).sizeHint().width();
    case ProcessRowCardModel::StatusBadge::none:
        break;
    }
    return 0;
}

// One badge or mark of the name line: its whole width, the narrowest cut of it that still reads, and
// its narrowest form (a mark is whole or absent; the health badge can shrink to its dot).
struct NameLineItem {
    // Points into the geometry being filled, so the items must not outlive it.
    QRectF* box;
    qreal width;
    // With less room than `width` but at least this much, the item takes exactly the room there
    // is; with less than this it falls back to `shortest`.
    qreal readable;
    // With less room than this the item is left out, and so are the ones after it.
    qreal shortest;
    bool isMark;
    // Null for an item that has no hover text for its cut form.
    bool* isCut;
};

// Lists the items in the order they stand on the line, which is also their rank: the later an
// item, the sooner it gives way. The status badge has to be pushed first, because placeNameLine
// takes the front item for it.
std::vector<NameLineItem> nameLineItems(ProcessRowCardGeometry& geometry, const ProcessRowCardModel& card) {
    const auto capsule = [](QRectF* box, qreal width, bool* isCut) {
        // A capsule has no dot to shrink to, so its readable and shortest widths are the same:
        // from 22 points up to its full width it is simply cut to the room. One naturally narrower
        // than 22 is shown whole or not at all.
        const qreal shortest = std::min(width, badgeMinimum);
        return NameLineItem{box, width, shortest, shortest, false, isCut};
    };
    std::vector<NameLineItem> items;
    if (card.statusBadge == ProcessRowCardModel::StatusBadge::health) {
        const qreal width = statusBadgeWidth(card);
        const qreal readable = ProcessHealthBadge(card.healthState, card.language).readableWidth();
        // The outer minimum keeps a short badge from asking for more than its own width. A badge
        // 90 wide with a readable width of 44 gets 50 here; one 38 wide gets 38.
        items.push_back({&geometry.statusBadge, width, std::min(width, std::max(healthReadable, readable)),
                         std::min(width, healthDotOnly), false, &geometry.statusBadgeIsCut});
    } else if (card.statusBadge == ProcessRowCardModel::StatusBadge::frozenByZorvRAM) {
        items.push_back(capsule(&geometry.statusBadge, statusBadgeWidth(card), &geometry.statusBadgeIsCut));
    }
    if (card.leakText) {
        items.push_back(
            capsule(&geometry.leakBadge, capsuleWidth(qText(*card.leakText), leakFont(), 6), &geometry.leakBadgeIsCut));
    }
    if (card.showsAutoFreezeMark) {
        items.push_back({&geometry.autoFreezeMark, 11, 11, 11, true, nullptr});
    }
    if (card.showsGuardMark) {
        items.push_back({&geometry.guardMark, 11, 11, 11, true, nullptr});
    }
    if (card.showsSystemBadge) {
        items.push_back(capsule(&geometry.systemBadge, capsuleWidth("SYS", systemFont(), 5), nullptr));
    }
    return items;
}

// Lays out the name line into `geometry` between `left` and `maxRight`: after the name, the status
// badge, the leak badge, the auto-freeze and guard marks, then the system badge, 6 points apart.
// Painting and the hover texts both read it. Short of room, the badges give way before the name:
// they are cut short or left out from the last one back. The status badge says what state the
// process is in, so the name keeps all but a readable cut of it (the dot and the first letters, whole
// on hover); only a line too short even for that leaves the dot alone.
void placeNameLine(ProcessRowCardGeometry& geometry, QPointF left, qreal maxRight, const ProcessRowCardModel& card) {
    // The items hold pointers into `geometry`, so the loop further down writes the boxes and cut
    // flags straight into it. Items it never reaches keep their boxes as they came.
    const std::vector<NameLineItem> items = nameLineItems(geometry, card);
    qreal badges = 0;
    for (const NameLineItem& item : items) {
        badges += 6 + item.width;
    }
    const qreal room = std::max<qreal>(0, maxRight - left.x());
    const qreal natural = QFontMetricsF(nameFont()).horizontalAdvance(qText(card.name));
    qreal nameWidth = natural;
    if (natural + badges > room) {
        const bool keepsStatus = card.statusBadge != ProcessRowCardModel::StatusBadge::none;
        // The front item exists whenever there is a status badge, since nameLineItems pushes one
        // for both of its visible kinds. The 6 is the gap between name and badge.
        const qreal reserve = keepsStatus ? 6 + items.front().readable : 0;
        // For a room of 200, a name 150 wide and a status badge 80 wide that reads from 50 on, the
        // reserve is 56 and the name gets 144. The badge then starts at 150 and takes the 50
        // points left. On a line shorter than nameMinimum the name takes the whole room.
        nameWidth = std::min({natural, room, std::max(nameMinimum, room - reserve)});
    }
    const qreal lineHeight = QFontMetricsF(nameFont()).height();
    geometry.name = QRectF(left.x(), left.y() - lineHeight / 2, nameWidth, lineHeight);
    // Half a point of tolerance keeps rounding from marking a whole name as cut. paintNameLine
    // allows the same half point when it shortens the text, so the flag and the drawn dots agree.
    geometry.nameIsCut = nameWidth + 0.5 < natural;
    qreal x = geometry.name.right();
    for (const NameLineItem& item : items) {
        const qreal start = x + 6;
        const qreal available = maxRight - start;
        if (available < item.shortest) {
            // Stopping here, rather than trying the next item, keeps a short mark from slipping in
            // where a longer badge before it had no room. The boxes left empty tell the painting
            // and the hover texts that the item is absent.
            break;
        }
        // Whole if it fits, else cut to the room while that still reads, else the shortest form. A
        // health badge 90 wide that reads from 50 on becomes 60 in a room of 60, but 20, its dot
        // alone, in a room of 40.
        const qreal width = available >= item.width      ? item.width
                            : available >= item.readable ? available
                                                         : item.shortest;
        const qreal height = item.isMark ? 11 : 16;
        *item.box = QRectF(start, left.y() - height / 2, width, height);
        if (item.isCut != nullptr) {
            *item.isCut = width + 0.5 < item.width;
        }
        x = start + width;
    }
}

// A capsule filling `box` with a text cut short at its end when the box is narrower than the text.
void paintCapsuleIn(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const ZorvColor& fill,
                    const ZorvColor& ink, qreal padding) {
    const QFontMetricsF metrics(font);
    // The capsule's height comes from the font, not from the box: the box gives the left edge, the
    // width and the middle line, and the text gets 2 points above and below.
    const QRectF capsule(box.left(), box.center().y() - metrics.height() / 2 - 2, box.width(), metrics.height() + 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(fill));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(toQColor(ink));
    painter.setFont(font);
    painter.drawText(capsule.adjusted(padding, 0, -padding, 0), Qt::AlignCenter,
                     metrics.elidedText(text, Qt::ElideRight, capsule.width() - 2 * padding + 0.5));
}

void paintNameLine(QPainter& painter, const ProcessRowCardModel& card, const ProcessRowCardGeometry& geometry) {
    const QFontMetricsF nameMetrics(nameFont());
    painter.setPen(toQColor(ZorvGlassTokens::textPrimary));
    painter.setFont(nameFont());
    painter.drawText(geometry.name, Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(qText(card.name), Qt::ElideRight, geometry.name.width() + 0.5));
    // An empty box means placeNameLine left the item out, and nothing is drawn for it. The same
    // test guards each badge and mark below.
    if (!geometry.statusBadge.isEmpty()) {
        if (card.statusBadge == ProcessRowCardModel::StatusBadge::frozenByZorvRAM) {
            paintCapsuleIn(painter, geometry.statusBadge, qText(card.frozenText), frozenFont(),
                           ramViolet.withOpacity(0.28), ramVioletText, 6);
        } else {
            const ProcessHealthBadge badge(card.healthState, card.language);
            badge.paint(
                painter,
                {geometry.statusBadge.left(), geometry.statusBadge.center().y() - badge.sizeHint().height() / 2.0},
                geometry.statusBadge.width());
        }
    }
    if (!geometry.leakBadge.isEmpty()) {
        paintCapsuleIn(painter, geometry.leakBadge, qText(*card.leakText), leakFont(), ramViolet.withOpacity(0.28),
                       ramVioletText, 6);
    }
    if (!geometry.autoFreezeMark.isEmpty()) {
        paintSymbolGlyph(painter, geometry.autoFreezeMark, "snowflake", toQColor(autoFreezeCyan));
    }
    if (!geometry.guardMark.isEmpty()) {
        paintSymbolGlyph(painter, geometry.guardMark, "shield.lefthalf.filled", toQColor(ZorvGlassTokens::success));
    }
    if (!geometry.systemBadge.isEmpty()) {
        paintCapsuleIn(painter, geometry.systemBadge, "SYS", systemFont(), ZorvGlassTokens::warning.withOpacity(0.22),
                       ZorvGlassTokens::warning, 5);
    }
}

// PID, user and children at their full width while the line has room; on a card too narrow for them
// they too are cut short (and the ones after a cut are left out), so nothing runs into the figures.
void paintIdentityLine(QPainter& painter, QPointF left, qreal maxRight, const ProcessRowCardModel& card) {
    qreal x = left.x();
    // Draws one text and moves `x` past it. Where less than the smaller of 24 points and the
    // text's own width is left, it draws nothing and moves `x` to the end, which shuts out the
    // texts after it too. With 20 points left, a text 60 wide is dropped while one 18 wide is
    // still drawn whole.
    const auto item = [&](const std::string& text, const QFont& font, const ZorvColor& ink) {
        const qreal room = maxRight - x;
        const qreal natural = QFontMetricsF(font).horizontalAdvance(qText(text)) + 1;
        if (room < std::min<qreal>(natural, 24)) {
            x = maxRight;
            return;
        }
        paintTextLine(painter, {x, left.y()}, qText(text), font, ink, std::min(natural, room));
        // A text that was cut has used up the line, so `x` goes to the end and the next text finds
        // no room.
        x = natural > room ? maxRight : x + natural + 5;
    };
    item(card.pidText, zorvMonospacedFont(11, QFont::Medium), ZorvGlassTokens::textSecondary);
    item(card.userName, zorvMonospacedFont(11), card.userColour);
    if (card.childText) {
        item(*card.childText, zorvMonospacedFont(11), ZorvGlassTokens::textMuted);
    }
    // The detail text comes last and takes whatever is left, from 12 points on.
    if (card.detailText && maxRight - x >= 12) {
        paintTextLine(painter, {x, left.y()}, qText(*card.detailText), zorvSystemFont(11), card.detailColour,
                      maxRight - x);
    }
}

void paintPathLine(QPainter& painter, QPointF left, const ProcessRowCardModel& card,
                   const ProcessRowCardGeometry& geometry) {
    // The symbol fills the first 10 of the 15 points that the geometry leaves free before the
    // path's box.
    paintSymbolGlyph(painter, QRectF(left.x(), left.y() - 5, 10, 10), card.pathSymbol,
                     toQColor(ZorvGlassTokens::textMuted));
    const QFont font = zorvMonospacedFont(10.5);
    const QFontMetricsF metrics(font);
    // Cutting the middle keeps both ends of the path readable, the root and the file name.
    const QString shown = metrics.elidedText(qText(card.path), Qt::ElideMiddle, geometry.path.width());
    painter.setPen(toQColor(ZorvGlassTokens::textMuted));
    painter.setFont(font);
    painter.drawText(geometry.path, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (card.showsPathButtons) {
        const QColor ink = toQColor(ZorvGlassTokens::textSecondary);
        paintSymbolGlyph(painter, geometry.copyButton, "doc.on.doc", ink);
        paintSymbolGlyph(painter, geometry.revealButton, "folder", ink);
    }
}

// The figures change at most refreshes but take few values: their texts are drawn from kept layouts.
void paintFigures(QPainter& painter, const QRectF& box, const ProcessRowCardModel& card, ShapedTextCache& texts) {
    painter.setFont(cpuFont(card));
    painter.setPen(toQColor(card.cpuColour));
    // The upper text sits on the bottom of its half and the lower one hangs from the top of the
    // other, each half 1 point short, so the pair stays centred with a 2-point gap at whatever
    // height the box has.
    texts.draw(painter, QRectF(box.left(), box.top(), box.width(), box.height() / 2 - 1),
               Qt::AlignRight | Qt::AlignBottom, qText(card.cpuText));
    painter.setFont(memoryFont());
    painter.setPen(toQColor(ZorvGlassTokens::textSecondary));
    texts.draw(painter, QRectF(box.left(), box.center().y() + 1, box.width(), box.height() / 2 - 1),
               Qt::AlignRight | Qt::AlignTop, qText(card.memoryText));
}

void paintKillButton(QPainter& painter, const QRectF& box, const ProcessRowCardModel& card, bool symbolOnly) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(card.killColour));
    painter.drawRoundedRect(box, 7, 7);
    const QColor white = toQColor(ZorvColor::white(1));
    paintSymbolGlyph(painter, QRectF(box.left() + 10, box.center().y() - 6, 12, 12), "xmark.octagon.fill", white);
    if (symbolOnly) {
        return;
    }
    painter.setPen(white);
    painter.setFont(killFont());
    // The title starts after the margin, symbol and gap (10 + 12 + 4 = 26); taking the right
    // margin of 10 off as well leaves the width that killWidth measured for it.
    painter.drawText(QRectF(box.left() + 26, box.top(), box.width() - 36, box.height()), Qt::AlignVCenter,
                     qText(card.killTitle));
}

} // namespace

namespace {

// The card, its Kill button and its figures column: the parts of the geometry that a change of the
// figures alone leaves where they are on a card wide enough for its figures column to keep its width.
QRectF cardWithin(const QRectF& rowRect) {
    return rowRect.adjusted(ProcessRowCardDelegate::horizontalInset, 3, -ProcessRowCardDelegate::horizontalInset, -3);
}

// Places from the right edge inwards, so a missing Kill button lets the figures move out to the
// margin. With the card's right edge at 400 and a button of 32, the button spans 356 to 388 and
// the figures end at 346; without a button they end at 388.
void placeCardAndFigures(ProcessRowCardGeometry& geometry, const QRectF& rowRect, const ProcessRowCardModel& card) {
    geometry.card = cardWithin(rowRect);
    const qreal midY = geometry.card.center().y();
    const bool compact = geometry.card.width() < ProcessRowCardDelegate::compactCardWidth;
    qreal right = geometry.card.right() - 12;
    if (card.showsKillButton) {
        geometry.killShowsSymbolOnly = compact;
        const qreal width = killWidth(card, compact);
        geometry.killButton = QRectF(right - width, midY - killHeight / 2, width, killHeight);
        right = geometry.killButton.left() - 10;
    }
    const qreal figures = figuresColumnWidth(card, compact);
    geometry.figures = QRectF(right - figures, geometry.card.top() + 9, figures, geometry.card.height() - 18);
}

// Whether two cards differ in their figures alone (their hover texts aside, which are not drawn).
bool differInFiguresOnly(const ProcessRowCardModel& drawn, ProcessRowCardModel card) {
    card.usesTreeFigures = drawn.usesTreeFigures;
    card.cpuText = drawn.cpuText;
    card.cpuBold = drawn.cpuBold;
    card.cpuColour = drawn.cpuColour;
    card.memoryText = drawn.memoryText;
    card.figuresTooltip = drawn.figuresTooltip;
    return card == drawn;
}

} // namespace

// Computes the boxes for one row in the coordinates of `rowRect`: paint passes a row at the origin
// of its image, helpEvent the row's place in the view. The figures are placed first because the
// text column ends 8 points before them.
ProcessRowCardGeometry processRowCardGeometry(const QRectF& rowRect, const ProcessRowCardModel& card) {
    ProcessRowCardGeometry geometry;
    placeCardAndFigures(geometry, rowRect, card);
    const qreal midY = geometry.card.center().y();
    geometry.checkBox = QRectF(geometry.card.left() + 12, midY - 8, 16, 16);
    geometry.icon = QRectF(geometry.checkBox.right() + 10, midY - 14, 28, 28);
    // The top margin of 9, the name line of 17, a gap of 3, the identity line of 14, another gap
    // of 3 and half of the path line, together 53 below the card's top. drawCard adds up the same
    // numbers for its text lines, so a change here has to be made there too.
    const qreal pathY = geometry.card.top() + 9 + 17 + 3 + 14 + 3 + 7;
    const qreal textRight = geometry.figures.left() - 8;
    geometry.revealButton = QRectF(textRight - 12, pathY - 6, 12, 12);
    // This leaves 6 points between the two buttons. hitAt widens each by 3, so their click areas
    // meet in the middle without overlapping.
    geometry.copyButton = QRectF(geometry.revealButton.left() - 18, pathY - 6, 12, 12);
    const qreal textLeft = geometry.icon.right() + 10;
    const qreal pathHeight = QFontMetricsF(zorvMonospacedFont(10.5)).height();
    // The 15 is for the path symbol and the 40 for the two buttons with a gap. With text from 100
    // to 400 the path box runs from 115 to 360, and the copy button starts at 370. The box is
    // never narrower than 20.
    const qreal pathRoom = std::max<qreal>(20, textRight - textLeft - 15 - (card.showsPathButtons ? 40 : 0));
    geometry.path = QRectF(textLeft + 15, pathY - pathHeight / 2, pathRoom, pathHeight);
    placeNameLine(geometry, {textLeft, geometry.card.top() + 9 + 8.5}, textRight, card);
    return geometry;
}

// The small targets answer a few points beyond their drawn edge; the Kill button answers on its
// own area only. A control that is disabled or not shown falls through, so a click there counts as
// one on the plain card.
ProcessRowCardGeometry::Hit ProcessRowCardGeometry::hitAt(QPointF point, const ProcessRowCardModel& model) const {
    if (model.checkEnabled && checkBox.adjusted(-4, -4, 4, 4).contains(point)) {
        return Hit::checkBox;
    }
    if (model.showsKillButton && killButton.contains(point)) {
        return Hit::kill;
    }
    if (model.showsPathButtons && copyButton.adjusted(-3, -3, 3, 3).contains(point)) {
        return Hit::copy;
    }
    if (model.showsPathButtons && revealButton.adjusted(-3, -3, 3, 3).contains(point)) {
        return Hit::reveal;
    }
    return Hit::none;
}

// Controls come first, then the parts of the card that may have been cut or left out. Name and
// badges give a text only when they are cut, since otherwise the card already shows it all.
// Returns nothing where there is nothing to add.
std::optional<std::string> ProcessRowCardGeometry::tooltipAt(QPointF point, const ProcessRowCardModel& model) const {
    switch (hitAt(point, model)) {
    case Hit::kill:
        return model.killTooltip;
    case Hit::copy:
        return model.copyTooltip;
    case Hit::reveal:
        return model.revealTooltip;
    case Hit::checkBox:
        return std::nullopt;
    case Hit::none:
        break;
    }
    if (nameIsCut && name.contains(point)) {
        return model.name;
    }
    if (statusBadgeIsCut && statusBadge.contains(point)) {
        return model.statusBadge == ProcessRowCardModel::StatusBadge::frozenByZorvRAM
                   ? model.frozenText
                   : ProcessHealthBadge(model.healthState, model.language).badgeStyle().title;
    }
    if (leakBadgeIsCut && leakBadge.contains(point)) {
        return model.leakText;
    }
    if (!autoFreezeMark.isEmpty() && autoFreezeMark.adjusted(-2, -2, 2, 2).contains(point)) {
        return model.autoFreezeTooltip;
    }
    if (!guardMark.isEmpty() && guardMark.adjusted(-2, -2, 2, 2).contains(point)) {
        return model.guardTooltip;
    }
    if (!model.path.empty() && path.contains(point)) {
        return model.fullPath;
    }
    if (figures.contains(point)) {
        return model.figuresTooltip;
    }
    return std::nullopt;
}

ProcessRowCardDelegate::ProcessRowCardDelegate(CardProvider cardFor, QObject* parent)
    : QStyledItemDelegate(parent), cardFor_(std::move(cardFor)), heldFonts_(heldCardFonts()) {}

// The height depends on the path line alone, which the model answers through a role, so a layout
// of the list does not have to build the cards.
QSize ProcessRowCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {option.rect.width(),
            index.data(ProcessListModel::hasPathLineRole).toBool() ? rowHeight : rowHeightWithoutPath};
}

bool ProcessRowCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event == nullptr || event->type() != QEvent::ToolTip || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    // The mouse is on this card, so it is asked for as hovered, just as paint does, and the
    // geometry matches what is drawn.
    const ProcessRowCardModel card = cardFor_(index.row(), true);
    const auto tip = processRowCardGeometry(option.rect, card).tooltipAt(event->pos(), card);
    if (!tip || tip->empty()) {
        // Moving from a part with a hover text to one without must take the old text away.
        // Returning true says the event was handled, so the base class does not look for a text of
        // its own.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), plainToolTip(qText(*tip)), view);
    return true;
}

// Brings the kept image for the row's key up to date by the cheapest way that fits, then copies it
// to the view. An identical card costs one copy, a card with new figures a redraw of one column,
// and a change of state, size, focus or pixel ratio a full drawing.
void ProcessRowCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // A row outside the stretches of the current pass is skipped before its card is even asked
    // for.
    if (!paintsInto(option.rect)) {
        return;
    }
    const bool hovering = option.state.testFlag(QStyle::State_MouseOver);
    const bool hasFocus = option.state.testFlag(QStyle::State_HasFocus);
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    ProcessRowCardModel card = cardFor_(index.row(), hovering);
    const std::uint64_t key = index.data(ProcessListModel::keyRole).toULongLong();
    auto found = kept_.find(key);
    const bool sameFrame = found != kept_.end() && found->second.size == option.rect.size() &&
                           found->second.hasFocus == hasFocus && found->second.pixelRatio == ratio;
    if (found != kept_.end() && takesFiguresOnly(found->second, card, option.rect.size(), hasFocus, ratio)) {
        // Most changes of a refresh: a figure moved. Only the figures column is drawn again.
        redrawFigures(found->second, std::move(card));
    } else if (!sameFrame || !(found->second.card == card)) {
        // Only a new key can make the store grow, so only then is the limit checked. A full store
        // is emptied as a whole, and the cards still in view are drawn afresh at their next paint.
        if (found == kept_.end() && kept_.size() >= keptImages) {
            kept_.clear();
        }
        // This may take the image out of the found entry, which then has none until the insert
        // below replaces it. Nothing between the two may draw from that entry.
        QPixmap image = blankImage(found != kept_.end() ? &found->second : nullptr, option.rect.size(), ratio);
        QRectF figures;
        {
            // The painter lives in its own block because it has to be finished before the image is
            // moved into the store.
            QPainter imagePainter(&image);
            figures = drawCard(imagePainter, QRectF(QPointF(0, 0), QSizeF(option.rect.size())), card, hasFocus);
        }
        ++cardsDrawn_;
        found = kept_
                    .insert_or_assign(
                        key, KeptCard{std::move(card), option.rect.size(), hasFocus, ratio, std::move(image), figures})
                    .first;
    }
    painter->drawPixmap(option.rect.topLeft(), found->second.image);
    // Recorded for a reused image as well, since the card may have moved in the list without
    // having changed.
    recordPlace(option, key);
}

// Finds an image to draw on: the card's own old one, else the last spare, else a new one. A row of
// 300 by 76 at a pixel ratio of 2 needs 600 by 152 pixels. Moving the image out, rather than
// copying it, leaves a single owner, so its memory is used again.
QPixmap ProcessRowCardDelegate::blankImage(KeptCard* kept, QSize size, qreal pixelRatio) const {
    const QSize pixels = size * pixelRatio;
    const auto fits = [&](const QPixmap& image) {
        return !image.isNull() && image.size() == pixels && image.devicePixelRatio() == pixelRatio;
    };
    QPixmap image;
    if (kept != nullptr && fits(kept->image)) {
        image = std::move(kept->image);
    } else if (!spare_.empty() && fits(spare_.back())) {
        image = std::move(spare_.back());
        spare_.pop_back();
    } else {
        // The spares were made for another width of the list.
        spare_.clear();
        image = QPixmap(pixels);
        image.setDevicePixelRatio(pixelRatio);
    }
    // A reused image still holds an old card, and the ground covers neither the inset around the
    // card nor its rounded corners.
    image.fill(Qt::transparent);
    return image;
}

// Drops the kept card of `key` and puts its image aside for the next new card, up to the limit of
// spares. An unknown key changes nothing.
void ProcessRowCardDelegate::forgetCard(std::uint64_t key) {
    const auto found = kept_.find(key);
    if (found == kept_.end()) {
        return;
    }
    if (spare_.size() < spareImages) {
        spare_.push_back(std::move(found->second.image));
    }
    kept_.erase(found);
}

// Equal cards are refused, as they need no drawing at all. Narrow cards are refused because their
// column changes width with its texts and would move the text beside it. Fractional pixel ratios
// are refused because the cleared area may then end inside a pixel: at 1.5, an edge at point 3
// lies at pixel 4.5.
bool ProcessRowCardDelegate::takesFiguresOnly(const KeptCard& kept, const ProcessRowCardModel& card, QSize size,
                                              bool hasFocus, qreal pixelRatio) {
    return kept.size == size && kept.hasFocus == hasFocus && kept.pixelRatio == pixelRatio && !(kept.card == card) &&
           size.width() - 2 * horizontalInset >= compactCardWidth && pixelRatio == std::floor(pixelRatio) &&
           differInFiguresOnly(kept.card, card);
}

// Tells which part of the card a repaint has to cover when its figures alone changed, counted from
// the row's top left corner. No value means that the card is not kept or that the figures are not
// the only change, or that nothing changed. It draws nothing and leaves the kept image as it is.
std::optional<QRect> ProcessRowCardDelegate::figuresToRenew(std::uint64_t key, const ProcessRowCardModel& card,
                                                            QSize size, bool hasFocus, qreal pixelRatio) const {
    const auto found = kept_.find(key);
    if (found == kept_.end() || !takesFiguresOnly(found->second, card, size, hasFocus, pixelRatio)) {
        return std::nullopt;
    }
    // The margin `redrawFigures` clears around the figures. On a card that takes its figures alone the
    // column has its fixed width beside the same Kill button, so the new figures go where the old stood.
    return found->second.figures.toAlignedRect().adjusted(-2, -2, 2, 2);
}

void ProcessRowCardDelegate::redrawFigures(KeptCard& kept, ProcessRowCardModel card) const {
    // The figures column stands where it stood (see `figuresToRenew`).
    const QRectF figures = kept.figures;
    // Rounded to whole points as in drawCard, so the ground comes back exactly where it was first
    // drawn.
    const QRect cardArea = cardWithin(QRectF(QPointF(0, 0), QSizeF(kept.size))).toAlignedRect();
    {
        QPainter painter(&kept.image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Nothing but the ground lies around the figures (the text column ends 8 points before them,
        // the Kill button starts 10 after), so the ground put back there takes the old figures away.
        painter.save();
        // The clip has to match the margin that figuresToRenew reports; a larger one would change
        // pixels the view is not asked to repaint.
        painter.setClipRect(figures.toAlignedRect().adjusted(-2, -2, 2, 2));
        // The source mode replaces the pixels, alpha included. Blending a translucent ground over
        // them would let the old figures show through and darken the column at each refresh.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(cardArea.topLeft(), groundFor(Ground{cardArea.size(), kept.pixelRatio, card.background,
                                                                card.border, card.borderWidth, kept.hasFocus}));
        // Ends the clip and the source mode before the new figures are drawn, which have to blend
        // with the ground.
        painter.restore();
        paintFigures(painter, figures, card, figureTexts_);
    }
    // Moved only now, after its last use above. Storing it makes the next comparison run against
    // what the image shows.
    kept.card = std::move(card);
    ++figuresDrawn_;
}

// Notes which card was drawn at which height of the list. Places recorded earlier that overlap the
// new one are dropped, so the store holds no two places on the same stretch.
void ProcessRowCardDelegate::recordPlace(const QStyleOptionViewItem& option, std::uint64_t key) const {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // Adding the scroll position turns a height in the view into one in the list, which stays the
    // same while the user scrolls. This counts on the scroll bar moving in pixels.
    const int scrolled = view != nullptr ? view->verticalScrollBar()->value() : 0;
    const DrawnPlace place{option.rect.top() + scrolled, option.rect.height(), key};
    // No recorded place is taller than tallestPlace_, so one that starts earlier than this ends at
    // or before the new top. With a tallest of 76 and a new top of 228 the search starts at 152: a
    // card at 152 ends at 228 and stays, one at 160 ends at 236 and goes.
    auto overlapping = places_.lower_bound(place.top - tallestPlace_);
    while (overlapping != places_.end() && overlapping->first < place.top + place.height) {
        const DrawnPlace& other = overlapping->second;
        overlapping = other.top + other.height > place.top ? places_.erase(overlapping) : std::next(overlapping);
    }
    places_.emplace(place.top, place);
    tallestPlace_ = std::max(tallestPlace_, place.height);
}

// The recorded places that touch the stretch from `top` up to but not including `bottom`, in list
// heights and sorted from the top down. The search starts one tallest card early to catch a card
// that reaches into the stretch from above.
std::vector<ProcessRowCardDelegate::DrawnPlace> ProcessRowCardDelegate::placesWithin(int top, int bottom) const {
    std::vector<DrawnPlace> within;
    for (auto place = places_.lower_bound(top - tallestPlace_); place != places_.end() && place->first < bottom;
         ++place) {
        if (place->second.top + place->second.height > top) {
            within.push_back(place->second);
        }
    }
    return within;
}

// Opens a paint pass: remembers the vertical stretches that paintsInto tests rows against, and
// forgets the places recorded there. Cards drawn in the pass record themselves again, so a row
// that has gone leaves no place behind. `region` is in view coordinates and `scrolled` turns them
// into list heights.
void ProcessRowCardDelegate::startPainting(const QRegion& region, int scrolled) {
    painting_.emplace();
    for (const QRect& part : region) {
        const int top = part.top();
        // QRect's bottom is the last row of pixels inside it; one more makes the stretch half open
        // like the places.
        const int bottom = part.bottom() + 1;
        painting_->emplace_back(top, bottom);
        auto place = places_.lower_bound(top + scrolled - tallestPlace_);
        while (place != places_.end() && place->first < bottom + scrolled) {
            place = place->second.top + place->second.height > top + scrolled ? places_.erase(place) : std::next(place);
        }
    }
}

// Outside a pass each row is painted. Within one, only the height counts: with stretches 0 to 76
// and 304 to 380, a row at 152 is skipped though it lies between them. A pass with an empty region
// paints no row.
bool ProcessRowCardDelegate::paintsInto(const QRect& place) const {
    if (!painting_) {
        return true;
    }
    return std::any_of(painting_->begin(), painting_->end(), [&](const std::pair<int, int>& stretch) {
        return place.top() < stretch.second && stretch.first < place.top() + place.height();
    });
}

// Whether the kept image already shows this card, so that a repaint would change nothing. The
// whole model is compared, hover texts included, but not the pixel ratio, which paint checks for
// itself.
bool ProcessRowCardDelegate::keepsAsShown(std::uint64_t key, const ProcessRowCardModel& card, QSize size,
                                          bool hasFocus) const {
    const auto found = kept_.find(key);
    return found != kept_.end() && found->second.size == size && found->second.hasFocus == hasFocus &&
           found->second.card == card;
}

// Returns the card's background with border and focus ring, drawn once for each combination of
// size, ratio, colours, border width and focus. The reference points into the store, which a later
// call may empty or extend, so use it at once and do not keep it.
const QPixmap& ProcessRowCardDelegate::groundFor(const Ground& ground) const {
    for (const auto& [kept, image] : grounds_) {
        if (kept == ground) {
            return image;
        }
    }
    // Cards share a handful of grounds (plain, hovered, selected, by health); a resized list makes new ones.
    constexpr std::size_t keptGrounds = 24;
    if (grounds_.size() >= keptGrounds) {
        grounds_.clear();
    }
    QPixmap image(ground.size * ground.pixelRatio);
    image.setDevicePixelRatio(ground.pixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(QPointF(0, 0), QSizeF(ground.size));
        // A pen is centred on its outline, so moving in by half its width keeps the border within
        // the image: a border of 2 moves the outline in by 1.
        const qreal inset = ground.borderWidth / 2;
        painter.setPen(QPen(toQColor(ground.border), ground.borderWidth));
        painter.setBrush(toQColor(ground.background));
        painter.drawRoundedRect(area.adjusted(inset, inset, -inset, -inset), 11, 11);
        // The focus ring is part of the ground, which is why redrawFigures can put back a strip of
        // a focused card without painting the ring anew.
        if (ground.hasFocus) {
            screen::paintKeyboardFocus(painter, area, 11);
        }
    }
    return grounds_.emplace_back(ground, std::move(image)).second;
}

// Draws the whole card from the ground up and returns the box of its figures, which paint stores
// with the image so that redrawFigures finds the column later. `rect` is the row, not the card:
// the inset is taken off by the geometry.
QRectF ProcessRowCardDelegate::drawCard(QPainter& painter, const QRectF& rect, const ProcessRowCardModel& card,
                                        bool hasFocus) const {
    const ProcessRowCardGeometry geometry = processRowCardGeometry(rect, card);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect cardArea = geometry.card.toAlignedRect();
    painter.drawPixmap(cardArea.topLeft(), groundFor(Ground{cardArea.size(), painter.device()->devicePixelRatioF(),
                                                            card.background, card.border, card.borderWidth, hasFocus}));

    const QColor checkInk =
        toQColor(card.isChecked ? ZorvProductPalette::deepCrimson.accentColor()
                                : ZorvGlassTokens::textMuted.withOpacity(card.checkEnabled ? 0.5 : 0.2));
    paintSymbolGlyph(painter, geometry.checkBox, card.isChecked ? "checkmark.square.fill" : "square", checkInk);
    // The empty source rectangle stands for the whole icon, scaled into its box.
    painter.drawPixmap(geometry.icon, ProcessIconCache::shared().icon(card.iconBundlePath, card.iconExecutablePath),
                       QRectF());

    // These repeat the text column of processRowCardGeometry, which does not hand it out; the two
    // have to stay equal or the identity line leaves the column of the name and path.
    const qreal textLeft = geometry.icon.right() + 10;
    const qreal textRight = geometry.figures.left() - 8;
    const qreal top = geometry.card.top() + 9;
    paintNameLine(painter, card, geometry);
    paintIdentityLine(painter, {textLeft, top + 17 + 3 + 7}, textRight, card);
    if (!card.path.empty()) {
        paintPathLine(painter, {textLeft, top + 17 + 3 + 14 + 3 + 7}, card, geometry);
    }
    // Drawn through the same function and text cache as in redrawFigures, so a card drawn whole
    // and one with renewed figures look alike.
    paintFigures(painter, geometry.figures, card, figureTexts_);
    if (card.showsKillButton) {
        paintKillButton(painter, geometry.killButton, card, geometry.killShowsSymbolOnly);
    }
    return geometry.figures;
}

} // namespace zorv::app
