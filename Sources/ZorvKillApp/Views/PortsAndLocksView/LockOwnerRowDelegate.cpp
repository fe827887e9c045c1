#include "ZorvKillApp/Views/PortsAndLocksView/LockOwnerRowDelegate.hpp"

#include "ZorvKillApp/Views/ScreenSupport/CardListKeys.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace zorv::app {

namespace sp = screenpaint;

namespace {

QFont unlockFont() {
    return screen::caption2(QFont::Bold);
}

} // namespace

LockOwnerRowGeometry lockOwnerRowGeometry(const QRectF& rowRect, const LockRowDisplay& row) {
    LockOwnerRowGeometry geometry;
    geometry.card = rowRect.adjusted(0, 3, 0, -3);
    const QFontMetricsF metrics(unlockFont());
    const qreal width = metrics.horizontalAdvance(qText(row.unlockTitle)) + 18;
    const qreal height = metrics.height() + 10;
    geometry.unlockButton =
        QRectF(geometry.card.right() - 10 - width, geometry.card.center().y() - height / 2, width, height);
    return geometry;
}

LockOwnerRowDelegate::LockOwnerRowDelegate(RowProvider rowFor, QObject* parent)
    : QStyledItemDelegate(parent), rowFor_(std::move(rowFor)) {}

QSize LockOwnerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {option.rect.width(), rowFor_(index.row()).pathLine ? 56 : 42};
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
    const qreal left = geometry.card.left() + 10;
    const qreal right = geometry.unlockButton.left() - 8;
    const qreal midY = geometry.card.center().y();
    const qreal firstY = row.pathLine ? midY - 7 : midY;
    qreal x = left;
    x += paintTextLine(*painter, {x, firstY}, qText(row.processName), screen::callout(QFont::DemiBold),
                       ZorvGlassTokens::textPrimary, std::max<qreal>(30, (right - x) * 0.5)) +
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
