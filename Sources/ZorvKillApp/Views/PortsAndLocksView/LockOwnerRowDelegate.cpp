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

QFont unlockFont() {
    return screen::caption2(QFont::Bold);
}

QFont nameFont() {
    return screen::callout(QFont::DemiBold);
}

qreal unlockButtonWidth(const LockRowDisplay& row) {
    return QFontMetricsF(unlockFont()).horizontalAdvance(qText(row.unlockTitle)) + 18;
}

} // namespace

LockOwnerRowGeometry lockOwnerRowGeometry(const QRectF& rowRect, const LockRowDisplay& row) {
    LockOwnerRowGeometry geometry;
    geometry.card = rowRect.adjusted(0, 3, 0, -3);
    const qreal width = unlockButtonWidth(row);
    const qreal height = QFontMetricsF(unlockFont()).height() + 10;
    geometry.unlockButton =
        QRectF(geometry.card.right() - 10 - width, geometry.card.center().y() - height / 2, width, height);
    // The name takes at most half the line, so the id and descriptor keep a place beside it.
    const qreal left = geometry.card.left() + 10;
    const qreal right = geometry.unlockButton.left() - 8;
    const QFontMetricsF nameMetrics(nameFont());
    const qreal natural = nameMetrics.horizontalAdvance(qText(row.processName));
    const qreal nameWidth = std::min(natural, std::max<qreal>(30, (right - left) * 0.5));
    const qreal firstY = row.pathLine ? geometry.card.center().y() - 7 : geometry.card.center().y();
    geometry.name = QRectF(left, firstY - nameMetrics.height() / 2, nameWidth, nameMetrics.height());
    geometry.nameIsCut = nameWidth + 0.5 < natural;
    return geometry;
}

LockOwnerRowDelegate::LockOwnerRowDelegate(RowProvider rowFor, QObject* parent)
    : QStyledItemDelegate(parent), rowFor_(std::move(rowFor)) {}

// The list stretches every row to its own width, so the hint asks only for the button and a readable
// start of the texts: a list that scrolls vertically never scrolls sideways too.
QSize LockOwnerRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    constexpr qreal shortestTexts = 100;
    const LockRowDisplay row = rowFor_(index.row());
    return {static_cast<int>(std::ceil(10 + shortestTexts + 8 + unlockButtonWidth(row) + 10)), row.pathLine ? 56 : 42};
}

void LockOwnerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const LockRowDisplay row = rowFor_(index.row());
    const LockOwnerRowGeometry geometry = lockOwnerRowGeometry(option.rect, row);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    sp::card(*painter, geometry.card, 9, ZorvGlassTokens::surface1, ZorvGlassTokens::borderSubtle);
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        screen::paintKeyboardFocus(*painter, geometry.card, 9);
    }
    const qreal left = geometry.name.left();
    const qreal right = geometry.unlockButton.left() - 8;
    const qreal midY = geometry.card.center().y();
    const qreal firstY = geometry.name.center().y();
    qreal x = left;
    x += paintTextLine(*painter, {x, firstY}, qText(row.processName), nameFont(), ZorvGlassTokens::textPrimary,
                       geometry.name.width() + 0.5) +
         5;
    x += paintTextLine(*painter, {x, firstY}, qText(row.pidText), zorvMonospacedFont(ZorvTextStyle::caption2),
                       ZorvGlassTokens::textSecondary) +
         5;
    if (right > x) {
        paintTextLine(*painter, {x, firstY}, qText(row.fdText), zorvMonospacedFont(ZorvTextStyle::caption2),
                      ZorvGlassTokens::textMuted, right - x);
    }
    if (row.pathLine) {
        paintTextLine(*painter, {left, midY + 9}, qText(*row.pathLine), zorvMonospacedFont(10),
                      ZorvGlassTokens::textMuted, right - left, Qt::ElideMiddle);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(toQColor(ZorvGlassTokens::danger.withOpacity(0.85)));
    painter->drawRoundedRect(geometry.unlockButton, 7, 7);
    painter->setPen(Qt::white);
    painter->setFont(unlockFont());
    painter->drawText(geometry.unlockButton, Qt::AlignCenter, qText(row.unlockTitle));
    painter->restore();
}

} // namespace zorv::app
