/*
 * Lays out and paints one card per process, with its texts on the left and the button on the
 * right. The geometry function places the button first, then fits the texts into the room left and
 * notes which were cut. Painting and the hover text both work from that geometry, so they agree
 * only when given the same rectangle and row display. Nothing is cached: the size hint and the
 * painting each ask the row provider again.
 */
#include "ZorvKillApp/Views/PortsAndLocksView/LockOwnerRowDelegate.hpp"

#include "ZorvKillApp/Views/ScreenSupport/CardListKeys.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace zorv::app {

namespace sp = screenpaint;

namespace {

// The layout measures with these font functions and paint draws with them; a font changed in only
// one of the two would make the widths and the cut flags wrong.
QFont unlockFont() {
    return screen::caption2(QFont::Bold);
}

QFont nameFont() {
    return screen::callout(QFont::DemiBold);
}

QFont idFont() {
    return zorvMonospacedFont(ZorvTextStyle::caption2);
}

QFont pathFont() {
    return zorvMonospacedFont(10);
}

// A name cut shorter than this says little; only a line too short for it and the ids cuts the ids.
constexpr qreal nameLeast = 90;

qreal unlockButtonWidth(const LockRowDisplay& row) {
    return QFontMetricsF(unlockFont()).horizontalAdvance(qText(row.unlockTitle)) + 18;
}

} // namespace

LockOwnerRowGeometry lockOwnerRowGeometry(const QRectF& rowRect, const LockRowDisplay& row) {
    LockOwnerRowGeometry geometry;
    // The 3 points taken off above and below keep stacked cards 6 apart.
    geometry.card = rowRect.adjusted(0, 3, 0, -3);
    const qreal width = unlockButtonWidth(row);
    const qreal height = QFontMetricsF(unlockFont()).height() + 10;
    geometry.unlockButton =
        QRectF(geometry.card.right() - 10 - width, geometry.card.center().y() - height / 2, width, height);
    const qreal left = geometry.card.left() + 10;
    const qreal right = geometry.unlockButton.left() - 8;
    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF idMetrics(idFont());
    const qreal pidWidth = idMetrics.horizontalAdvance(qText(row.pidText));
    const qreal descriptorWidth = idMetrics.horizontalAdvance(qText(row.fdText));
    // The name gives way to the id and the descriptor, down to a readable start of it.
    const qreal natural = nameMetrics.horizontalAdvance(qText(row.processName));
    const qreal idsWidth = pidWidth + 5 + descriptorWidth + 5;
    // With 200 points between left and right and ids needing 90, a name of 150 gets 110 and is
    // cut, while one of 80 keeps its 80. With only 120 points, the 30 left over is below the
    // floor, so the name takes 90 and the ids are squeezed instead.
    const qreal nameWidth = std::min(natural, std::max(std::min(natural, nameLeast), right - left - idsWidth));
    const qreal firstY = row.pathLine ? geometry.card.center().y() - 7 : geometry.card.center().y();
    geometry.name = QRectF(left, firstY - nameMetrics.height() / 2, nameWidth, nameMetrics.height());
    // The half point absorbs rounding in the measured widths; paint allows the same half point
    // when it draws the name.
    geometry.nameIsCut = nameWidth + 0.5 < natural;
    const qreal idTop = firstY - idMetrics.height() / 2;
    qreal x = geometry.name.right() + 5;
    // The inner max stops the width at zero when the name already reaches the button; a negative
    // width would throw off the descriptor's start.
    geometry.pid = QRectF(x, idTop, std::min(pidWidth, std::max<qreal>(0, right - x)), idMetrics.height());
    x = geometry.pid.right() + 5;
    // Without room or text the descriptor stays an empty rectangle and its cut flag false, so it
    // is neither painted nor hovered.
    if (right > x && !row.fdText.empty()) {
        geometry.descriptor = QRectF(x, idTop, std::min(descriptorWidth, right - x), idMetrics.height());
        geometry.descriptorIsCut = geometry.descriptor.width() + 0.5 < descriptorWidth;
    }
    if (row.pathLine) {
        const QFontMetricsF pathMetrics(pathFont());
        const qreal midY = geometry.card.center().y();
        // The path's centre is 9 below the middle and the first line's 7 above it, so the two
        // lines sit 16 apart. The path has the whole width up to the button.
        geometry.path = QRectF(left, midY + 9 - pathMetrics.height() / 2, right - left, pathMetrics.height());
        geometry.pathIsCut = pathMetrics.horizontalAdvance(qText(*row.pathLine)) > geometry.path.width() + 0.5;
    }
    return geometry;
}

std::string LockOwnerRowGeometry::tooltipAt(QPointF point, const LockRowDisplay& row) const {
    if (nameIsCut && name.contains(point)) {
        return row.processName;
    }
    if (descriptorIsCut && descriptor.contains(point)) {
        return row.fdText;
    }
    if (pathIsCut && path.contains(point)) {
        // A row without a separate hover text falls back to the line itself, uncut.
        return row.pathTooltip.empty() ? row.pathLine.value_or(std::string()) : row.pathTooltip;
    }
    return {};
}

LockOwnerRowDelegate::LockOwnerRowDelegate(RowProvider rowFor, QObject* parent)
    : QStyledItemDelegate(parent), rowFor_(std::move(rowFor)) {}

// The list stretches every row to its own width, so the hint asks only for the button and a readable
// start of the texts: a list that scrolls vertically never scrolls sideways too.
QSize LockOwnerRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    constexpr qreal shortestTexts = 100;
    const LockRowDisplay row = rowFor_(index.row());
    // The sum repeats the insets of lockOwnerRowGeometry, so change them together: a title 52 wide
    // makes a button of 70 and a hint of 198. The heights leave a card of 50 with a path line and
    // 36 without.
    return {static_cast<int>(std::ceil(10 + shortestTexts + 8 + unlockButtonWidth(row) + 10)), row.pathLine ? 56 : 42};
}

void LockOwnerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const LockRowDisplay row = rowFor_(index.row());
    const LockOwnerRowGeometry geometry = lockOwnerRowGeometry(option.rect, row);
    // The view hands the same painter to every row, so pen, brush, font and render hint are put
    // back by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    sp::card(*painter, geometry.card, 9, ZorvGlassTokens::surface1, ZorvGlassTokens::borderSubtle);
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        screen::paintKeyboardFocus(*painter, geometry.card, 9);
    }
    const qreal firstY = geometry.name.center().y();
    paintTextLine(*painter, {geometry.name.left(), firstY}, qText(row.processName), nameFont(),
                  ZorvGlassTokens::textPrimary, geometry.name.width() + 0.5);
    paintTextLine(*painter, {geometry.pid.left(), firstY}, qText(row.pidText), idFont(), ZorvGlassTokens::textSecondary,
                  geometry.pid.width() + 0.5);
    if (!geometry.descriptor.isEmpty()) {
        paintTextLine(*painter, {geometry.descriptor.left(), firstY}, qText(row.fdText), idFont(),
                      ZorvGlassTokens::textMuted, geometry.descriptor.width() + 0.5);
    }
    if (row.pathLine) {
        paintTextLine(*painter, {geometry.path.left(), geometry.path.center().y()}, qText(*row.pathLine), pathFont(),
                      ZorvGlassTokens::textMuted, geometry.path.width(), Qt::ElideMiddle);
    }
    // Without this the button's plate would be outlined in whatever pen was set last.
    painter->setPen(Qt::NoPen);
    painter->setBrush(toQColor(ZorvGlassTokens::danger.withOpacity(0.85)));
    painter->drawRoundedRect(geometry.unlockButton, 7, 7);
    painter->setPen(Qt::white);
    painter->setFont(unlockFont());
    painter->drawText(geometry.unlockButton, Qt::AlignCenter, qText(row.unlockTitle));
    painter->restore();
}

} // namespace zorv::app
