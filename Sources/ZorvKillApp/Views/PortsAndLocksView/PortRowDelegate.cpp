/*
 * Lays out and paints one card per port: a badge, the details and a button. The geometry function
 * fixes the badge, the button and the name, which the panel also uses to find presses and hover
 * texts; the id and endpoint are placed only while painting, each after the text before it. A
 * closed port goes through the same layout, and paint then puts a text where the button would be.
 * The row provider is asked again on each call, so a port marked closed shows as such at the next
 * repaint.
 */
#include "ZorvKillApp/Views/PortsAndLocksView/PortRowDelegate.hpp"

#include "ZorvKillApp/Views/ScreenSupport/CardListKeys.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace zorv::app {

namespace sp = screenpaint;

namespace {

QFont freeFont() {
    return screen::caption(QFont::DemiBold);
}

QFont nameFont() {
    return screen::callout(QFont::DemiBold);
}

// Measured from the button's title even on a closed row, so the details end at the same place
// before and after the port closes.
qreal freeButtonWidth(const PortRowDisplay& row) {
    return QFontMetricsF(freeFont()).horizontalAdvance(qText(row.freeTitle)) + 20;
}

} // namespace

PortRowGeometry portRowGeometry(const QRectF& rowRect, const PortRowDisplay& row) {
    PortRowGeometry geometry;
    // The panel splits the space around the cards between the list page and this inset, so
    // changing one side alone shifts the cards against the header.
    geometry.card = rowRect.adjusted(PortRowDelegate::listPadding, 3, -PortRowDelegate::listPadding, -3);
    const qreal midY = geometry.card.center().y();
    geometry.badge = QRectF(geometry.card.left() + 12, midY - 20, 68, 40);
    const qreal width = freeButtonWidth(row);
    const qreal height = QFontMetricsF(freeFont()).height() + 10;
    geometry.freeButton = QRectF(geometry.card.right() - 12 - width, midY - height / 2, width, height);
    // The name takes at most 45 % of the details' width, so the id and endpoint keep a place beside it.
    const qreal left = geometry.badge.right() + 10;
    const qreal right = geometry.freeButton.left() - 10;
    const QFontMetricsF nameMetrics(nameFont());
    const qreal natural = nameMetrics.horizontalAdvance(qText(row.processName));
    // With 200 points of details a name of 120 is cut to 90 and one of 60 keeps its 60. The floor
    // of 30 takes over once the details are narrower than about 67 points.
    const qreal nameWidth = std::min(natural, std::max<qreal>(30, (right - left) * 0.45));
    const qreal firstY = row.pathLine ? midY - 8 : midY;
    geometry.name = QRectF(left, firstY - nameMetrics.height() / 2, nameWidth, nameMetrics.height());
    // The panel shows the full name on hover only when this is set; the half point keeps rounding
    // from setting it for a name that fits.
    geometry.nameIsCut = nameWidth + 0.5 < natural;
    return geometry;
}

PortRowDelegate::PortRowDelegate(RowProvider rowFor, QObject* parent)
    : QStyledItemDelegate(parent), rowFor_(std::move(rowFor)) {}

// The list stretches every row to its own width, so the hint asks only for the badge, the button and
// a readable start of the details: a list that scrolls vertically never scrolls sideways too.
QSize PortRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    constexpr qreal shortestDetails = 100;
    // These are the insets and sizes of portRowGeometry added up, so change both together. A title
    // 60 wide makes a button of 80 and a hint of 292 plus the two list paddings.
    const qreal width =
        2 * listPadding + 12 + 68 + 10 + shortestDetails + 10 + freeButtonWidth(rowFor_(index.row())) + 12;
    // The panel's list uses uniform item sizes, so one row's hint serves for all; the height
    // therefore cannot depend on whether a row has a path line.
    return {static_cast<int>(std::ceil(width)), rowHeight};
}

void PortRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const PortRowDisplay row = rowFor_(index.row());
    const PortRowGeometry geometry = portRowGeometry(option.rect, row);
    // The early return for a closed row needs its own restore, or the painter would reach the next
    // row with this one's settings.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    sp::card(*painter, geometry.card, 10, ZorvGlassTokens::surface1, ZorvGlassTokens::borderSubtle);
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        screen::paintKeyboardFocus(*painter, geometry.card, 10);
    }

    // The port badge: the number over the protocol on a tinted plate.
    const ZorvColor accent = ZorvProductPalette::deepCrimson.accentColor();
    painter->setPen(Qt::NoPen);
    painter->setBrush(toQColor(accent.withOpacity(0.14)));
    painter->drawRoundedRect(geometry.badge, 8, 8);
    painter->setPen(toQColor(accent));
    painter->setFont(zorvMonospacedFont(13, QFont::Bold));
    // The number takes 20 points from 3 below the badge's top and the protocol the 13 after it,
    // which leaves 4 free at the bottom of the 40.
    painter->drawText(QRectF(geometry.badge.left(), geometry.badge.top() + 3, geometry.badge.width(), 20),
                      Qt::AlignCenter, qText(row.portBadge));
    painter->setPen(toQColor(ZorvGlassTokens::textMuted));
    painter->setFont(zorvMonospacedFont(9.5, QFont::DemiBold));
    painter->drawText(QRectF(geometry.badge.left(), geometry.badge.top() + 23, geometry.badge.width(), 13),
                      Qt::AlignCenter, qText(row.protocolName));

    // The details beside it.
    const qreal left = geometry.name.left();
    const qreal right = geometry.freeButton.left() - 10;
    const qreal midY = geometry.card.center().y();
    const qreal firstY = geometry.name.center().y();
    // Each text starts where the one before it ended plus a gap of 6, so a short name pulls the id
    // and endpoint left instead of leaving a hole.
    qreal x = left;
    x += paintTextLine(*painter, {x, firstY}, qText(row.processName), nameFont(), ZorvGlassTokens::textPrimary,
                       geometry.name.width() + 0.5) +
         6;
    x += paintTextLine(*painter, {x, firstY}, qText(row.pidText), zorvMonospacedFont(ZorvTextStyle::caption2),
                       ZorvGlassTokens::textSecondary) +
         6;
    // The endpoint is last and takes only what remains before the button; when name and id have
    // used it all, it is left out.
    if (right > x) {
        paintTextLine(*painter, {x, firstY}, qText(row.endpoint), zorvMonospacedFont(ZorvTextStyle::caption2),
                      ZorvGlassTokens::textMuted, right - x);
    }
    // The path starts again at the left edge, 18 below the first line's centre, and is cut in its
    // middle so that the file name at its end stays readable.
    if (row.pathLine) {
        paintTextLine(*painter, {left, midY + 10}, qText(*row.pathLine), zorvMonospacedFont(10.5),
                      ZorvGlassTokens::textMuted, right - left, Qt::ElideMiddle);
    }

    if (row.closed) {
        // Where the button was, so nothing else on the row moves.
        painter->setPen(toQColor(ZorvGlassTokens::textMuted));
        painter->setFont(freeFont());
        painter->drawText(geometry.freeButton, Qt::AlignRight | Qt::AlignVCenter, qText(row.closedText));
        painter->restore();
        return;
    }
    // Free Port.
    painter->setPen(Qt::NoPen);
    // Only the colours follow freeEnabled; the button keeps its size and place either way.
    painter->setBrush(
        toQColor(row.freeEnabled ? ZorvGlassTokens::danger.withOpacity(0.75) : ZorvGlassTokens::surface2));
    painter->drawRoundedRect(geometry.freeButton, 7, 7);
    painter->setPen(row.freeEnabled ? QColor(Qt::white) : toQColor(ZorvGlassTokens::textMuted));
    painter->setFont(freeFont());
    painter->drawText(geometry.freeButton, Qt::AlignCenter, qText(row.freeTitle));
    painter->restore();
}

} // namespace zorv::app
