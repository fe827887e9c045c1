#include "ZorvKillApp/Views/StartupManagerView/StartupItemRowCardDelegate.hpp"

#include "ZorvKillApp/Views/ScreenSupport/CardListKeys.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKit/Design/ZorvButtonStyle.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QDateTime>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace zorv::app {

namespace sp = screenpaint;

namespace {

constexpr qreal titleHeight = 18;
constexpr qreal lineHeight = 14;
constexpr qreal lineSpacing = 4;
constexpr qreal controlHeight = 26;
constexpr qreal switchWidth = 36;

QFont titleFont() {
    return zorvSystemFont(13.5, QFont::DemiBold);
}

QFont pathFont() {
    return zorvMonospacedFont(10.5);
}

QFont manageFont() {
    return zorvSystemFont(12.5, QFont::Medium);
}

qreal slotWidth(const StartupItemRowCardModel& card) {
    switch (card.stateSlot) {
    case StartupStateSlot::progress:
        return 44;
    case StartupStateSlot::manage:
        return 11 + 12 + 4 + QFontMetricsF(manageFont()).horizontalAdvance(qText(card.manageTitle)) + 11;
    case StartupStateSlot::toggle:
        return switchWidth;
    }
    return switchWidth;
}

QString pathText(const StartupPathLine& line) {
    return qText(line.label + " " + line.shownPath);
}

// Places a path line's text and its two buttons; the text takes what the buttons leave.
void placePathLine(const StartupPathLine& line, qreal left, qreal right, qreal centreY, QRectF& text, QRectF& copy,
                   QRectF& reveal) {
    const qreal textLeft = left + 10 + 5;
    const qreal room = std::max<qreal>(20, right - textLeft - 5 - 12 - 5 - 12);
    const qreal width = std::min(room, QFontMetricsF(pathFont()).horizontalAdvance(pathText(line)) + 1);
    text = QRectF(textLeft, centreY - lineHeight / 2, width, lineHeight);
    copy = QRectF(text.right() + 5, centreY - 6, 12, 12);
    reveal = QRectF(copy.right() + 5, centreY - 6, 12, 12);
}

void paintGlassControl(QPainter& painter, const QRectF& box) {
    const ZorvButtonAppearance look = ZorvGlassButtonStyle{false}.makeBody(false);
    sp::card(painter, box, look.cornerRadius, look.fill, look.border.value_or(look.fill));
}

void paintSwitch(QPainter& painter, const QRectF& box, bool on) {
    const QRectF track(box.left(), box.center().y() - 10, switchWidth, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(on ? ZorvGlassTokens::success : ZorvGlassTokens::surface3));
    painter.drawRoundedRect(track, 10, 10);
    const QRectF knob(on ? track.right() - 18 : track.left() + 2, track.top() + 2, 16, 16);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
}

void paintProgress(QPainter& painter, const QRectF& box) {
    const QRectF ring(box.center().x() - 7, box.center().y() - 7, 14, 14);
    const int turn = static_cast<int>((QDateTime::currentMSecsSinceEpoch() / 4) % 360);
    painter.setPen(QPen(toQColor(ZorvGlassTokens::textSecondary), 2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(ring, -turn * 16, 270 * 16);
}

void paintIcon(QPainter& painter, const QRectF& box, const std::optional<std::string>& path) {
    if (path) {
        const QIcon icon = QFileIconProvider().icon(QFileInfo(qText(*path)));
        if (!icon.isNull()) {
            icon.paint(&painter, box.toAlignedRect());
            return;
        }
    }
    paintSymbolGlyph(painter, box.adjusted(3, 3, -3, -3), "gearshape.2.fill", toQColor(ZorvGlassTokens::textSecondary));
}

void paintPathLine(QPainter& painter, const StartupPathLine& line, qreal left, qreal centreY, const QRectF& text,
                   const QRectF& copy, const QRectF& reveal) {
    paintSymbolGlyph(painter, QRectF(left, centreY - 5, 10, 10), line.symbol, toQColor(ZorvGlassTokens::textMuted));
    paintTextLine(painter, {text.left(), centreY}, pathText(line), pathFont(), ZorvGlassTokens::textMuted, text.width(),
                  Qt::ElideMiddle);
    const QColor ink = toQColor(ZorvGlassTokens::textSecondary);
    paintSymbolGlyph(painter, copy.adjusted(1, 1, -1, -1), "doc.on.doc", ink);
    paintSymbolGlyph(painter, reveal.adjusted(1, 1, -1, -1), "folder", ink);
}

qreal badgeHeightPadding(StartupBadge::Kind kind) {
    return kind == StartupBadge::Kind::keepAlive ? 1.5 : 2;
}

QFont badgeFont(StartupBadge::Kind kind) {
    switch (kind) {
    case StartupBadge::Kind::kind:
        return zorvSystemFont(10, QFont::DemiBold);
    case StartupBadge::Kind::running:
        return zorvMonospacedFont(ZorvTextStyle::caption2, QFont::Bold);
    case StartupBadge::Kind::missingExecutable:
        return screen::caption2(QFont::Bold);
    case StartupBadge::Kind::keepAlive:
        return zorvMonospacedFont(9.5, QFont::DemiBold);
    }
    return screen::caption2();
}

void paintTitleLine(QPainter& painter, const StartupItemRowCardModel& card, qreal left, qreal right, qreal centreY) {
    qreal badgesWidth = 0;
    for (const auto& badge : card.badges) {
        badgesWidth += capsuleWidth(qText(badge.text), badgeFont(badge.kind),
                                    badge.kind == StartupBadge::Kind::keepAlive ? 5 : 6) +
                       6;
    }
    qreal x = left;
    x += paintTextLine(painter, {x, centreY}, qText(card.title), titleFont(), ZorvGlassTokens::textPrimary,
                       std::max<qreal>(60, right - x - badgesWidth)) +
         6;
    for (const auto& badge : card.badges) {
        if (x >= right) {
            break;
        }
        const qreal padding = badge.kind == StartupBadge::Kind::keepAlive ? 5 : 6;
        x += sp::capsule(painter, {x, centreY}, qText(badge.text), badgeFont(badge.kind), badge.colour,
                         badge.fillOpacity, padding, badgeHeightPadding(badge.kind)) +
             6;
    }
}

} // namespace

int startupItemRowHeight(const StartupItemRowCardModel& card) {
    const int lines = 1 + (card.appLine ? 1 : 0) + (card.plistLine ? 1 : 0);
    return static_cast<int>(11 + titleHeight + lines * (lineSpacing + lineHeight) + 11 + 8);
}

int startupItemRowMinimumWidth(const StartupItemRowCardModel& card) {
    constexpr qreal shortestText = 120;
    const qreal controls = slotWidth(card) + (card.showsInspect ? 30 + 8 : 0) + (card.showsKill ? 30 + 8 : 0);
    const qreal width =
        2 * StartupItemRowCardDelegate::listPadding + 14 + 30 + 12 + shortestText + 10 + 8 + controls + 14;
    return static_cast<int>(std::ceil(width));
}

StartupItemRowCardGeometry startupItemRowCardGeometry(const QRectF& rowRect, const StartupItemRowCardModel& card) {
    StartupItemRowCardGeometry geometry;
    geometry.card =
        rowRect.adjusted(StartupItemRowCardDelegate::listPadding, 4, -StartupItemRowCardDelegate::listPadding, -4);
    const qreal midY = geometry.card.center().y();
    geometry.icon = QRectF(geometry.card.left() + 14, midY - 15, 30, 30);
    qreal right = geometry.card.right() - 14;
    const qreal slot = slotWidth(card);
    geometry.stateSlot = QRectF(right - slot, midY - controlHeight / 2, slot, controlHeight);
    right = geometry.stateSlot.left() - 8;
    if (card.showsInspect) {
        geometry.inspect = QRectF(right - 30, midY - controlHeight / 2, 30, controlHeight);
        right = geometry.inspect.left() - 8;
    }
    if (card.showsKill) {
        geometry.kill = QRectF(right - 30, midY - controlHeight / 2, 30, controlHeight);
        right = geometry.kill.left() - 8;
    }
    geometry.textLeft = geometry.icon.right() + 12;
    geometry.textRight = right - 10; // the flexible space of at least 10
    qreal y = geometry.card.top() + 11;
    geometry.titleY = y + titleHeight / 2;
    y += titleHeight + lineSpacing;
    geometry.labelY = y + lineHeight / 2;
    y += lineHeight + lineSpacing;
    if (card.appLine) {
        geometry.appY = y + lineHeight / 2;
        placePathLine(*card.appLine, geometry.textLeft, geometry.textRight, geometry.appY, geometry.appText,
                      geometry.appCopy, geometry.appReveal);
        y += lineHeight + lineSpacing;
    }
    if (card.plistLine) {
        geometry.plistY = y + lineHeight / 2;
        placePathLine(*card.plistLine, geometry.textLeft, geometry.textRight, geometry.plistY, geometry.plistText,
                      geometry.plistCopy, geometry.plistReveal);
    }
    return geometry;
}

StartupItemRowCardGeometry::Hit StartupItemRowCardGeometry::hitAt(QPointF point,
                                                                  const StartupItemRowCardModel& model) const {
    const auto near = [point](const QRectF& box) { return box.adjusted(-3, -3, 3, 3).contains(point); };
    if (model.showsKill && kill.contains(point)) {
        return Hit::kill;
    }
    if (model.showsInspect && inspect.contains(point)) {
        return Hit::inspect;
    }
    if (stateSlot.contains(point)) {
        switch (model.stateSlot) {
        case StartupStateSlot::manage:
            return Hit::manage;
        case StartupStateSlot::toggle:
            return Hit::toggle;
        case StartupStateSlot::progress:
            return Hit::none;
        }
    }
    if (model.appLine && near(appCopy)) {
        return Hit::appCopy;
    }
    if (model.appLine && near(appReveal)) {
        return Hit::appReveal;
    }
    if (model.plistLine && near(plistCopy)) {
        return Hit::plistCopy;
    }
    if (model.plistLine && near(plistReveal)) {
        return Hit::plistReveal;
    }
    return Hit::none;
}

std::string StartupItemRowCardGeometry::tooltipAt(QPointF point, const StartupItemRowCardModel& model) const {
    switch (hitAt(point, model)) {
    case Hit::kill:
        return model.killTooltip;
    case Hit::inspect:
        return model.inspectTooltip;
    case Hit::manage:
        return model.manageTooltip;
    case Hit::toggle:
        return model.switchTooltip;
    case Hit::appCopy:
    case Hit::plistCopy:
        return model.copyTooltip;
    case Hit::appReveal:
    case Hit::plistReveal:
        return model.revealTooltip;
    case Hit::none:
        break;
    }
    if (model.appLine && appText.contains(point)) {
        return model.appLine->fullPath;
    }
    if (model.plistLine && plistText.contains(point)) {
        return model.plistLine->fullPath;
    }
    return {};
}

StartupItemRowCardDelegate::StartupItemRowCardDelegate(CardProvider cardFor, QObject* parent)
    : QStyledItemDelegate(parent), cardFor_(std::move(cardFor)) {}

// The list stretches every row to its own width; the hint asks only for what the card cannot do
// without. A hint of the width the list had when the row was laid out would outlast the list's
// narrowing when its vertical bar appears, and show a sideways bar for nothing.
QSize StartupItemRowCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const StartupItemRowCardModel card = cardFor_(index.row());
    return {startupItemRowMinimumWidth(card), startupItemRowHeight(card)};
}

void StartupItemRowCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const StartupItemRowCardModel card = cardFor_(index.row());
    const StartupItemRowCardGeometry geometry = startupItemRowCardGeometry(option.rect, card);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(card.opacity);
    sp::card(*painter, geometry.card, 12, card.fill, card.border);
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        screen::paintKeyboardFocus(*painter, geometry.card, 12);
    }
    paintIcon(*painter, geometry.icon, card.iconPath);

    paintTitleLine(*painter, card, geometry.textLeft, geometry.textRight, geometry.titleY);
    qreal x = geometry.textLeft;
    x += paintTextLine(*painter, {x, geometry.labelY}, qText(card.label), zorvMonospacedFont(ZorvTextStyle::caption2),
                       ZorvGlassTokens::textSecondary, std::max<qreal>(40, (geometry.textRight - x) * 0.7)) +
         8;
    if (card.developerText && geometry.textRight > x) {
        paintTextLine(*painter, {x, geometry.labelY}, qText(*card.developerText), screen::caption2(),
                      ZorvGlassTokens::textMuted, geometry.textRight - x);
    }
    if (card.appLine) {
        paintPathLine(*painter, *card.appLine, geometry.textLeft, geometry.appY, geometry.appText, geometry.appCopy,
                      geometry.appReveal);
    }
    if (card.plistLine) {
        paintPathLine(*painter, *card.plistLine, geometry.textLeft, geometry.plistY, geometry.plistText,
                      geometry.plistCopy, geometry.plistReveal);
    }

    if (card.showsKill) {
        paintGlassControl(*painter, geometry.kill);
        paintSymbolGlyph(*painter, geometry.kill.adjusted(8, 6, -8, -6), "xmark.octagon.fill",
                         toQColor(ZorvGlassTokens::danger));
    }
    if (card.showsInspect) {
        paintGlassControl(*painter, geometry.inspect);
        paintSymbolGlyph(*painter, geometry.inspect.adjusted(8, 6, -8, -6), "doc.text.magnifyingglass",
                         toQColor(ZorvGlassTokens::textPrimary));
    }
    switch (card.stateSlot) {
    case StartupStateSlot::progress:
        paintProgress(*painter, geometry.stateSlot);
        break;
    case StartupStateSlot::manage: {
        paintGlassControl(*painter, geometry.stateSlot);
        const QRectF gear(geometry.stateSlot.left() + 11, geometry.stateSlot.center().y() - 6, 12, 12);
        paintSymbolGlyph(*painter, gear, "gear", toQColor(ZorvGlassTokens::textPrimary));
        paintTextLine(*painter, {gear.right() + 4, geometry.stateSlot.center().y()}, qText(card.manageTitle),
                      manageFont(), ZorvGlassTokens::textPrimary);
        break;
    }
    case StartupStateSlot::toggle:
        paintSwitch(*painter, geometry.stateSlot, card.switchIsOn);
        break;
    }
    painter->restore();
}

} // namespace zorv::app
