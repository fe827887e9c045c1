#include "ZorvKillApp/Views/StudioShell/StudioNavButton.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <cmath>

namespace zorv::app {

namespace {

constexpr qreal rowHorizontalPadding = 10;
constexpr qreal rowVerticalPadding = 8;
constexpr qreal symbolFrame = 18;
constexpr qreal symbolSide = 14;
constexpr qreal spacing = 10;
constexpr qreal badgeHorizontalPadding = 6;
constexpr qreal badgeVerticalPadding = 2;

constexpr qreal titleSize = 13;
// The smallest size a long title (a long language, the narrow sidebar) is set in before it wraps.
constexpr qreal smallestTitleSize = 10.5;

QFont titleFont(bool selected, qreal size = titleSize) {
    return zorvSystemFont(size, selected ? QFont::DemiBold : QFont::Medium);
}

QFont badgeFont() {
    QFont font = zorvMonospacedFont(ZorvTextStyle::caption2, QFont::Bold);
    return font;
}

QString badgeText(const studioShell::SidebarTabItem& item) {
    return QString::number(item.badge);
}

QSizeF badgeSize(const studioShell::SidebarTabItem& item) {
    if (item.badge < 1) {
        return {};
    }
    const QFontMetricsF metrics(badgeFont());
    return {metrics.horizontalAdvance(badgeText(item)) + 2 * badgeHorizontalPadding,
            metrics.height() + 2 * badgeVerticalPadding};
}

} // namespace

StudioNavButton::StudioNavButton(studioShell::SidebarTabItem item, QWidget* parent)
    : QAbstractButton(parent), item_(std::move(item)) {
    // Tab reaches every tab and Space or Enter selects it; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(QString::fromStdString(item_.title));
}

void StudioNavButton::setItem(studioShell::SidebarTabItem item) {
    if (item == item_) {
        return;
    }
    const bool resized = item.title != item_.title || item.selected != item_.selected;
    // Most changes of a refresh: a count moved, and the title is set as it was. Only the badge is painted
    // again then, where it was and where it is (the symbol's colour follows a danger badge, so that is
    // not one of them; a title on two lines wraps by its room, so neither is that).
    const bool countOnly = !resized && item.symbol == item_.symbol && item.tab == item_.tab &&
                           item.badgeDanger == item_.badgeDanger && item.badge >= 1 && item_.badge >= 1;
    const QRect oldBadge = countOnly ? badgeArea() : QRect();
    const FittedNavTitle oldTitle = countOnly ? fittedTitle() : FittedNavTitle{};
    item_ = std::move(item);
    if (countOnly && oldTitle.lines == 1 && fittedTitle() == oldTitle) {
        update(QRegion(oldBadge) + badgeArea());
        return;
    }
    setAccessibleName(QString::fromStdString(item_.title));
    if (resized) {
        updateGeometry();
    }
    updateToolTip();
    update();
}

QSizeF StudioNavButton::shownBadgeSize() const {
    if (!badgeSized_ || badgeSized_->first != item_.badge) {
        badgeSized_.emplace(item_.badge, badgeSize(item_));
    }
    return badgeSized_->second;
}

QRectF StudioNavButton::badgeRect() const {
    const QSizeF badge = shownBadgeSize();
    return {width() - rowHorizontalPadding - badge.width(), height() / 2.0 - badge.height() / 2, badge.width(),
            badge.height()};
}

QRect StudioNavButton::badgeArea() const {
    return badgeRect().toAlignedRect().adjusted(-1, -1, 1, 1);
}

void StudioNavButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    updateToolTip();
}

void StudioNavButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void StudioNavButton::updateToolTip() {
    const QString title = QString::fromStdString(item_.title);
    const QString tip = fittedTitle().text == item_.title ? QString() : title;
    if (tip != toolTip()) {
        setToolTip(tip);
    }
}

QSize StudioNavButton::sizeHint() const {
    // Asked at each refresh by the sidebar and its layouts; measured again only when the title or the
    // badge's size changed.
    const QSizeF badge = shownBadgeSize();
    if (sized_ && sized_->title == item_.title && sized_->badge == badge) {
        return sized_->size;
    }
    const QFontMetricsF metrics(titleFont(true));
    const qreal width = 2 * rowHorizontalPadding + symbolFrame + spacing +
                        metrics.horizontalAdvance(QString::fromStdString(item_.title)) +
                        (badge.isEmpty() ? 0 : spacing + badge.width());
    const qreal height = 2 * rowVerticalPadding + std::max({metrics.height(), symbolFrame, badge.height()});
    const QSize size(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    sized_ = SizedFor{item_.title, badge, size};
    return size;
}

// In a window too short for the whole column the tab rows give up most of their padding first, so
// the cards at the foot keep their size.
QSize StudioNavButton::minimumSizeHint() const {
    const QFontMetricsF metrics(titleFont(true));
    return {static_cast<int>(2 * rowHorizontalPadding + symbolFrame),
            static_cast<int>(std::ceil(std::max(metrics.height(), symbolFrame) + 6))};
}

void StudioNavButton::paintEvent(QPaintEvent* event) {
    ++paints_;
    const QRect painted = event->rect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    if (item_.selected) {
        QPainterPath shape;
        shape.addRoundedRect(bounds, 8, 8);
        painter.fillPath(shape, toQColor(ZorvGlassTokens::surface3));
    }
    if (hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, bounds, 8);
    }
    const qreal middle = bounds.height() / 2;
    const qreal x = rowHorizontalPadding;
    // A repaint of the badge alone leaves the symbol and the title as they are.
    const QRectF symbol(x + (symbolFrame - symbolSide) / 2, middle - symbolSide / 2, symbolSide, symbolSide);
    if (painted.intersects(symbol.toAlignedRect().adjusted(-1, -1, 1, 1))) {
        paintSymbolGlyph(painter, symbol, item_.symbol, toQColor(studioShell::sidebarSymbolColour(item_)));
    }

    const QSizeF badge = shownBadgeSize();
    if (!badge.isEmpty()) {
        const QRectF capsule = badgeRect();
        QPainterPath path;
        path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.fillPath(
            path, toQColor(item_.badgeDanger ? ZorvGlassTokens::danger.withOpacity(0.28) : ZorvGlassTokens::surface2));
        painter.setFont(badgeFont());
        painter.setPen(toQColor(item_.badgeDanger ? ZorvGlassTokens::danger : ZorvGlassTokens::textSecondary));
        texts_.draw(painter, capsule, Qt::AlignCenter, badgeText(item_));
    }
    const QRectF title = titleRect();
    if (!painted.intersects(title.toAlignedRect().adjusted(-2, -2, 2, 2))) {
        return;
    }
    ++titlePaints_;
    painter.setPen(toQColor(ZorvGlassTokens::textPrimary));
    const FittedNavTitle fitted = fittedTitle();
    painter.setFont(titleFont(item_.selected, fitted.pointSize));
    if (fitted.lines > 1) {
        painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                         QString::fromStdString(fitted.text));
    } else {
        texts_.draw(painter, title, Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(fitted.text));
    }
}

QRectF StudioNavButton::titleRect() const {
    const qreal x = rowHorizontalPadding + symbolFrame + spacing;
    const QSizeF badge = shownBadgeSize();
    qreal right = width() - rowHorizontalPadding;
    if (!badge.isEmpty()) {
        right -= badge.width() + spacing;
    }
    return {x, 0, std::max<qreal>(0, right - x), static_cast<qreal>(height())};
}

FittedNavTitle StudioNavButton::fittedTitle() const {
    const QRectF room = titleRect();
    // Measuring the title in up to six sizes is the dear part of a paint: it is done again only when the
    // title or its room changed.
    if (!fitted_ || fitted_->title != item_.title || fitted_->room != room.size()) {
        fitted_ = FittedFor{item_.title, room.size(), fitTitle(item_.title, room.width(), room.height())};
    }
    return fitted_->fitted;
}

FittedNavTitle StudioNavButton::fitTitle(const std::string& title, qreal width, qreal height) {
    const QString text = QString::fromStdString(title);
    // Measured in the selected (semibold, wider) weight whether selected or not, so choosing a tab never
    // sets its title again in another size or on another number of lines.
    constexpr bool selected = true;
    // The full size when the title fits, else the largest smaller size down to the smallest that fits
    // on one line; else two lines at the full size, so the title still shows whole.
    for (qreal size = titleSize; size >= smallestTitleSize; size -= 0.5) {
        if (QFontMetricsF(titleFont(selected, size)).horizontalAdvance(text) <= width) {
            return {title, size, 1};
        }
    }
    for (qreal size = titleSize; size >= smallestTitleSize; size -= 0.5) {
        const QFontMetricsF metrics(titleFont(selected, size));
        const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, width, 1000), Qt::TextWordWrap, text);
        if (wrapped.width() <= width && wrapped.height() <= 2 * metrics.lineSpacing() + 1 &&
            wrapped.height() <= height) {
            return {title, size, 2};
        }
    }
    // Not even two lines hold it: the tail gives way to "…".
    const QFontMetricsF metrics(titleFont(selected, smallestTitleSize));
    return {metrics.elidedText(text, Qt::ElideRight, width).toStdString(), smallestTitleSize, 1};
}

} // namespace zorv::app
