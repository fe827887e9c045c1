/*
 * Measures and paints a small capsule with a dot and a title for a process's health state.
 * `badgeStyle` picks title and colour, and the size methods and `paint` all start from it, so the
 * measured text is the drawn one. Callers can ask for the full size or the narrowest useful width,
 * then pass the room they have to `paint`, which shortens the title to fit.
 */
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessHealthBadge.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zorv::app {

namespace {

// These take 24 points of width around the title: 7 + 6 + 4 before it and 7 after. Measuring and
// painting share them and must change together.
constexpr qreal dotSize = 6;
constexpr qreal spacing = 4;
constexpr qreal horizontalPadding = 7;
constexpr qreal verticalPadding = 3;
constexpr qreal captionTwoPoints = 11;
// A paused process is shown in its own pale blue rather than one of the state tokens.
constexpr ZorvColor pausedBlue = ZorvColor::rgb(124, 164, 255);

QFont badgeFont() {
    return zorvSystemFont(captionTwoPoints, QFont::DemiBold);
}

QString titleText(const ProcessHealthBadgeStyle& style) {
    return QString::fromStdString(style.title);
}

} // namespace

ProcessHealthBadgeStyle ProcessHealthBadge::badgeStyle() const {
    auto text = [this](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, language_); };
    switch (state_) {
    case ProcessHealthState::notResponding:
        return {text("Not Responding", "Yanıt Vermiyor"), ZorvGlassTokens::danger};
    case ProcessHealthState::zombie:
        return {text("Zombie", "Zombi / Hatalı"), ZorvGlassTokens::danger};
    case ProcessHealthState::uninterruptible:
        return {text("I/O Stuck", "I/O Kilitli"), ZorvGlassTokens::warning};
    case ProcessHealthState::recentCrashOrHang:
        return {text("Crash / Hang", "Hata / Çökme"), ZorvGlassTokens::warning};
    case ProcessHealthState::highLoad:
        return {text("High CPU", "Aşırı Yük"), ZorvGlassTokens::warning};
    case ProcessHealthState::stopped:
        return {text("Paused", "Duraklatıldı"), pausedBlue};
    // Healthy leaves the switch for the return below, which also covers a value outside the enum.
    // With no `default`, compilers can warn when a new state is not handled.
    case ProcessHealthState::healthy:
        break;
    }
    return {text("Running", "Çalışıyor"), ZorvGlassTokens::success};
}

QSize ProcessHealthBadge::sizeHint() const {
    const QFontMetricsF metrics(badgeFont());
    const qreal width = horizontalPadding * 2 + dotSize + spacing + metrics.horizontalAdvance(titleText(badgeStyle()));
    const qreal height = verticalPadding * 2 + std::max(dotSize, metrics.height());
    // Rounded up, since rounding down could leave the title a fraction short and cut it: 84.3
    // becomes 85.
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

qreal ProcessHealthBadge::readableWidth() const {
    const QString title = titleText(badgeStyle());
    const QString firstWord = title.section(QLatin1Char(' '), 0, 0);
    // A one-word title such as "Zombie" has no later word to give up, so it needs its full width.
    if (firstWord == title) {
        return sizeHint().width();
    }
    const QFontMetricsF metrics(badgeFont());
    // A point to spare, as the cut is made against the room less a hair.
    const qreal cut = metrics.horizontalAdvance(firstWord + QChar(0x2026)) + 1;
    // If "Not…" measures 24.2, the cut is 25.2 and the width 24 + 25.2, rounded up to 50. The
    // smaller value wins, as an ellipsis can be wider than a short last word.
    return std::min<qreal>(sizeHint().width(), std::ceil(horizontalPadding * 2 + dotSize + spacing + cut));
}

void ProcessHealthBadge::paint(QPainter& painter, QPointF topLeft, qreal maxWidth) const {
    const ProcessHealthBadgeStyle style = badgeStyle();
    QSizeF size(sizeHint());
    // `maxWidth` can narrow the badge but not stretch it, and the height stays the same.
    size.setWidth(std::min(size.width(), maxWidth));
    const QRectF frame(topLeft, size);
    const QColor colour = toQColor(style.colour);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The fill is the state colour at 18% of its own opacity, so the dot and title in the full
    // colour stay readable on it.
    painter.setBrush(toQColor(style.colour.withOpacity(style.colour.opacity * 0.18)));
    const qreal radius = frame.height() / 2;
    painter.drawRoundedRect(frame, radius, radius);
    painter.setBrush(colour);
    const QRectF dot(frame.left() + horizontalPadding, frame.center().y() - dotSize / 2, dotSize, dotSize);
    painter.drawEllipse(dot);
    painter.setPen(colour);
    painter.setFont(badgeFont());
    // Reaches to the frame's right edge; the right padding is taken off in the width given to
    // `elidedText`. A badge 85 wide leaves 85 - 24 + 0.5 = 61.5 for the title, and the half point
    // keeps a title that just fits from being cut.
    const QRectF textRect(dot.right() + spacing, frame.top(), frame.right() - dot.right() - spacing, frame.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     QFontMetricsF(badgeFont())
                         .elidedText(titleText(style), Qt::ElideRight, textRect.width() - horizontalPadding + 0.5));
    painter.restore();
}

} // namespace zorv::app
