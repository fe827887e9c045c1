/*
 * Draws one process as a single painted widget without child widgets, working out its positions
 * afresh from the style, the fonts and the current size. Painting, tooltips and clicks share
 * shownTexts and killButtonRect, so what is drawn agrees with what reacts to the pointer. The
 * text's room ends before the button, so a wider button title shortens the texts. A kill takes a
 * press and a release on the button, joined by killPress_. New samples come in through setContent,
 * which repaints only when something differs.
 */
#include "ZorvKillApp/Views/StudioShell/QuickProcessRow.hpp"

#include "ZorvKillApp/Views/ProcessContextMenu/ProcessHealthBadge.hpp"
#include "ZorvKillApp/Views/ProcessIcons/ProcessIconCache.hpp"
#include "ZorvKillApp/Views/ScreenSupport/CardListKeys.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace zorv::app {

namespace {

constexpr qreal lineSpacing = 2;

// A stopped process is not troubled here and keeps the plain fill, though it still gets a badge:
// painting leaves the badge out for healthy alone.
bool isTroubled(ProcessHealthState state) {
    return state != ProcessHealthState::healthy && state != ProcessHealthState::stopped;
}

// Measuring and painting both take their fonts from these helpers; a font set elsewhere would
// upset the elision, the row height and the button's width.
QFont nameFont(const QuickProcessRowStyle& style) {
    return zorvSystemFont(style.nameFontSize, QFont::DemiBold);
}
QFont figuresFont(const QuickProcessRowStyle& style) {
    return zorvMonospacedFont(style.figuresFontSize);
}
QFont pathFont(const QuickProcessRowStyle& style) {
    return zorvMonospacedFont(style.pathFontSize);
}
QFont killFont(const QuickProcessRowStyle& style) {
    return zorvSystemFont(style.killFontSize, QFont::Bold);
}

} // namespace

// The fill depends on the process's health, so the style has to be built anew for each sample.
// Fields not set here keep the struct's defaults.
QuickProcessRowStyle QuickProcessRowStyle::quickKillPanel(const ProcessEntry& process) {
    QuickProcessRowStyle style;
    style.figuresFontSize = ZorvTextStyle::caption2;
    style.killFontSize = ZorvTextStyle::caption;
    style.fill =
        isTroubled(process.healthState) ? ZorvGlassTokens::danger.withOpacity(0.18) : ZorvGlassTokens::surface1;
    return style;
}

// The highlight changes just the fill and the button's opacity, no sizes, so rows of both kinds
// are equally high when both have a path or both have none.
QuickProcessRowStyle QuickProcessRowStyle::popover(bool highlightDanger) {
    QuickProcessRowStyle style;
    style.iconSide = 22;
    style.spacing = 8;
    style.nameFontSize = ZorvTextStyle::caption + 1;
    style.figuresFontSize = 10;
    style.pathFontSize = 9.5;
    style.cpuDecimals = 0;
    style.killFontSize = ZorvTextStyle::caption2;
    style.killHorizontalPadding = 8;
    style.killVerticalPadding = 4;
    style.killCornerRadius = 6;
    style.killOpacity = highlightDanger ? 0.92 : 0.65;
    style.horizontalPadding = 9;
    style.verticalPadding = 6;
    style.cornerRadius = 8;
    style.fill = highlightDanger ? ZorvGlassTokens::danger.withOpacity(0.16) : ZorvGlassTokens::surface1;
    return style;
}

// path_ is built from process_ and not from the parameter, which has been moved from by then; this
// needs process_ to stay declared before path_ in the class.
QuickProcessRow::QuickProcessRow(ProcessEntry process, ZorvLanguage language, QuickProcessRowStyle style,
                                 QWidget* parent)
    : QWidget(parent), process_(std::move(process)), language_(language), style_(style),
      path_(process_.shortenedDisplayPath()) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(process_.name));
}

void QuickProcessRow::setContent(ProcessEntry process, ZorvLanguage language, QuickProcessRowStyle style) {
    const bool samePath = process.displayPath() == process_.displayPath();
    if (process == process_ && language == language_ && style == style_) {
        process_ = std::move(process); // the start time and task name travel along unseen
        return;
    }
    // Taken while the old path and style are still in place. A process that gains a path, for one,
    // grows its text block from two lines to three. The vertical size policy is fixed, so the
    // layout has to be told of a new height.
    const int heightBefore = sizeHint().height();
    process_ = std::move(process);
    language_ = language;
    style_ = style;
    if (!samePath) {
        path_ = process_.shortenedDisplayPath();
    }
    setAccessibleName(QString::fromStdString(process_.name));
    if (sizeHint().height() != heightBefore) {
        updateGeometry();
    }
    update();
}

void QuickProcessRow::setChosen(bool chosen) {
    if (chosen_ != chosen) {
        chosen_ = chosen;
        update();
    }
}

QString QuickProcessRow::killTitle() const {
    return QString::fromStdString(zorvText("Kill", "Öldür", {}, language_));
}

qreal QuickProcessRow::textBlockHeight() const {
    qreal height = QFontMetricsF(nameFont(style_)).height() + lineSpacing + QFontMetricsF(figuresFont(style_)).height();
    if (!path_.empty()) {
        height += lineSpacing + QFontMetricsF(pathFont(style_)).height();
    }
    return height;
}

// The taller of icon and text block decides. With the popover's padding of 6, a block 30.4 high
// gives 12 + 30.4 = 42.4, rounded up to 43 so that no line is cut off.
QSize QuickProcessRow::sizeHint() const {
    const qreal height = 2 * style_.verticalPadding + std::max(style_.iconSide, textBlockHeight());
    return {360, static_cast<int>(std::ceil(height))};
}

QSize QuickProcessRow::minimumSizeHint() const {
    return {200, sizeHint().height()};
}

// Placed from the right edge inwards, as wide as the translated title needs. In a popover row 360
// wide with a title 20 wide, the button is 20 + 2 * 8 = 36 wide and starts at 360 - 9 - 36 = 315.
QRectF QuickProcessRow::killButtonRect() const {
    const QFontMetricsF metrics(killFont(style_));
    const qreal width = metrics.horizontalAdvance(killTitle()) + 2 * style_.killHorizontalPadding;
    const qreal height = metrics.height() + 2 * style_.killVerticalPadding;
    return {this->width() - style_.horizontalPadding - width, (this->height() - height) / 2, width, height};
}

void QuickProcessRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the 1 pixel outline on pixels, so it comes out sharp and lies
    // inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, style_.cornerRadius, style_.cornerRadius);
    painter.fillPath(shape, toQColor(style_.fill));
    painter.setPen(QPen(toQColor(ZorvGlassTokens::borderSubtle), 1));
    painter.drawPath(shape);

    qreal x = style_.horizontalPadding;
    const qreal middle = height() / 2.0;
    painter.drawPixmap(QRectF(x, middle - style_.iconSide / 2, style_.iconSide, style_.iconSide),
                       ProcessIconCache::shared().icon(process_), QRectF());
    x += style_.iconSide + style_.spacing;

    // The name and the figures are in the list on every call, so entries 0 and 1 exist; the path
    // is entry 2 and may be absent.
    const QList<PaintedText> texts = shownTexts();
    painter.setFont(nameFont(style_));
    painter.setPen(toQColor(ZorvGlassTokens::textPrimary));
    painter.drawText(texts[0].box, Qt::AlignLeft | Qt::AlignVCenter, texts[0].shown);
    if (process_.healthState != ProcessHealthState::healthy) {
        const ProcessHealthBadge badge(process_.healthState, language_);
        const QRectF name = texts[0].box;
        // The badge follows the name as drawn, elided or not. This gap of 6 is the one shownTexts
        // takes off the name's room; a wider gap here alone would push the badge after a long name
        // past that room.
        const qreal badgeX = x + QFontMetricsF(nameFont(style_)).horizontalAdvance(texts[0].shown) + 6;
        badge.paint(painter, QPointF(badgeX, name.top() + (name.height() - badge.sizeHint().height()) / 2));
    }
    painter.setFont(figuresFont(style_));
    painter.setPen(toQColor(ZorvGlassTokens::textSecondary));
    painter.drawText(texts[1].box, Qt::AlignLeft | Qt::AlignVCenter, texts[1].shown);
    if (texts.size() > 2) {
        painter.setFont(pathFont(style_));
        painter.setPen(toQColor(ZorvGlassTokens::textMuted));
        painter.drawText(texts[2].box, Qt::AlignLeft | Qt::AlignVCenter, texts[2].shown);
    }

    const QRectF kill = killButtonRect();
    QPainterPath button;
    button.addRoundedRect(kill, style_.killCornerRadius, style_.killCornerRadius);
    painter.fillPath(button, toQColor(ZorvGlassTokens::danger.withOpacity(style_.killOpacity)));
    painter.setFont(killFont(style_));
    painter.setPen(Qt::white);
    painter.drawText(kill, Qt::AlignCenter, killTitle());
    if (chosen_) {
        screen::paintKeyboardFocus(painter, QRectF(rect()), style_.cornerRadius);
    }
}

QList<PaintedText> QuickProcessRow::shownTexts() const {
    const qreal x = style_.horizontalPadding + style_.iconSide + style_.spacing;
    // In the popover row described at killButtonRect, the text starts at 9 + 22 + 8 = 39 and ends
    // at 315 - 8 = 307, which leaves 268 for each line. A row too narrow for icon and button gets
    // zero room instead of a negative width.
    const qreal textRight = killButtonRect().left() - style_.spacing;
    const qreal room = std::max<qreal>(0, textRight - x);
    qreal y = height() / 2.0 - textBlockHeight() / 2;
    QList<PaintedText> texts;

    // The name gives way to the health badge after it (shown unless healthy).
    const QFontMetricsF nameMetrics(nameFont(style_));
    qreal nameRoom = room;
    if (process_.healthState != ProcessHealthState::healthy) {
        nameRoom =
            std::max<qreal>(0, nameRoom - ProcessHealthBadge(process_.healthState, language_).sizeHint().width() - 6);
    }
    const QString name = QString::fromStdString(process_.name);
    texts.append(
        {QRectF(x, y, nameRoom, nameMetrics.height()), name, nameMetrics.elidedText(name, Qt::ElideRight, nameRoom)});
    y += nameMetrics.height() + lineSpacing;

    const QFontMetricsF figureMetrics(figuresFont(style_));
    const QString figures = QString::fromStdString(studioShell::processFiguresLine(process_, style_.cpuDecimals));
    texts.append(
        {QRectF(x, y, room, figureMetrics.height()), figures, figureMetrics.elidedText(figures, Qt::ElideRight, room)});
    y += figureMetrics.height() + lineSpacing;

    if (!path_.empty()) {
        const QFontMetricsF pathMetrics(pathFont(style_));
        const QString path = QString::fromStdString(path_);
        // Cut in the middle, so the path's start and the file name at its end stay readable; path_
        // itself is already the shortened form.
        texts.append(
            {QRectF(x, y, room, pathMetrics.height()), path, pathMetrics.elidedText(path, Qt::ElideMiddle, room)});
    }
    return texts;
}

QString QuickProcessRow::tooltipAt(QPointF position) const {
    const QList<PaintedText> texts = shownTexts();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].isShortened() && texts[i].box.contains(position)) {
            // A shortened path shows the whole path, not the shortened form the row starts from.
            return i == 2 ? QString::fromStdString(process_.displayPath()) : texts[i].whole;
        }
    }
    return {};
}

bool QuickProcessRow::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QWidget::event(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    if (const QString tip = tooltipAt(help->pos()); !tip.isEmpty()) {
        QToolTip::showText(help->globalPos(), plainToolTip(tip), this);
    } else {
        // Takes away a tip still showing from another line of the row. Ignoring the event lets Qt
        // offer it to the parent widget.
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

// The string is just a key for matching a press with its release; the row has a single button, so
// one fixed value is enough.
std::optional<std::string> QuickProcessRow::killButtonAt(QPointF position) const {
    return killButtonRect().contains(position) ? std::optional<std::string>("kill") : std::nullopt;
}

void QuickProcessRow::mousePressEvent(QMouseEvent* event) {
    killPress_.press(event->button() == Qt::LeftButton ? killButtonAt(event->position()) : std::nullopt);
    QWidget::mousePressEvent(event);
}

void QuickProcessRow::mouseReleaseEvent(QMouseEvent* event) {
    // Like a push button: a release over the Kill button that was pressed.
    if (killPress_.release(event->button() == Qt::LeftButton ? killButtonAt(event->position()) : std::nullopt) &&
        onKill) {
        onKill();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// The event stays accepted even without a callback, so the parent widget does not get it.
void QuickProcessRow::contextMenuEvent(QContextMenuEvent* event) {
    if (onContextMenu) {
        onContextMenu(event->globalPos());
    }
}

} // namespace zorv::app
