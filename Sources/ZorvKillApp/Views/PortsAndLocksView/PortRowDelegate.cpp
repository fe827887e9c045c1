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

namespace zorv::app {

namespace sp = screenpaint;

namespace {

QFont freeFont() {
    return screen::caption(QFont::DemiBold);
}

} // namespace

PortRowGeometry portRowGeometry(const QRectF& rowRect, const PortRowDisplay& row) {
    PortRowGeometry geometry;
    geometry.card = rowRect.adjusted(PortRowDelegate::listPadding, 3, -PortRowDelegate::listPadding, -3);
    const qreal midY = geometry.card.center().y();
    geometry.badge = QRectF(geometry.card.left() + 12, midY - 20, 68, 40);
    const QFontMetricsF metrics(freeFont());
    const qreal width = metrics.horizontalAdvance(qText(row.freeTitle)) + 20;
    const qreal height = metrics.height() + 10;
    geometry.freeButton = QRectF(geometry.card.right() - 12 - width, midY - height / 2, width, height);
    return geometry;
}

PortRowDelegate::PortRowDelegate(RowProvider rowFor, QObject* parent)
    : QStyledItemDelegate(parent), rowFor_(std::move(rowFor)) {}

QSize PortRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

void PortRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const PortRowDisplay row = rowFor_(index.row());
    const PortRowGeometry geometry = portRowGeometry(option.rect, row);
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
    painter->drawText(QRectF(geometry.badge.left(), geometry.badge.top() + 3, geometry.badge.width(), 20),
                      Qt::AlignCenter, qText(row.portBadge));
    painter->setPen(toQColor(ZorvGlassTokens::textMuted));
    painter->setFont(zorvMonospacedFont(9.5, QFont::DemiBold));
    painter->drawText(QRectF(geometry.badge.left(), geometry.badge.top() + 23, geometry.badge.width(), 13),
                      Qt::AlignCenter, qText(row.protocolName));

    // The details beside it.
    const qreal left = geometry.badge.right() + 10;
    const qreal right = geometry.freeButton.left() - 10;
    const qreal midY = geometry.card.center().y();
    const qreal firstY = row.pathLine ? midY - 8 : midY;
    qreal x = left;
    x += paintTextLine(*painter, {x, firstY}, qText(row.processName), screen::callout(QFont::DemiBold),
                       ZorvGlassTokens::textPrimary, std::max<qreal>(30, (right - x) * 0.45)) +
         6;
    x += paintTextLine(*painter, {x, firstY}, qText(row.pidText), zorvMonospacedFont(ZorvTextStyle::caption2),
                       ZorvGlassTokens::textSecondary) +
         6;
    if (right > x) {
        paintTextLine(*painter, {x, firstY}, qText(row.endpoint), zorvMonospacedFont(ZorvTextStyle::caption2),
                      ZorvGlassTokens::textMuted, right - x);
    }
    if (row.pathLine) {
        paintTextLine(*painter, {left, midY + 10}, qText(*row.pathLine), zorvMonospacedFont(10.5),
                      ZorvGlassTokens::textMuted, right - left, Qt::ElideMiddle);
    }

    // Free Port.
    painter->setPen(Qt::NoPen);
    painter->setBrush(
        toQColor(row.freeEnabled ? ZorvGlassTokens::danger.withOpacity(0.75) : ZorvGlassTokens::surface2));
    painter->drawRoundedRect(geometry.freeButton, 7, 7);
    painter->setPen(row.freeEnabled ? QColor(Qt::white) : toQColor(ZorvGlassTokens::textMuted));
    painter->setFont(freeFont());
    painter->drawText(geometry.freeButton, Qt::AlignCenter, qText(row.freeTitle));
    painter->restore();
}

} // namespace zorv::app
