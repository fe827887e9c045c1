#include "ZorvKillApp/Views/ScreenSupport/GlassSwitch.hpp"

#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace zorv::app::screen {

namespace {
constexpr qreal trackWidth = 32;
constexpr qreal trackHeight = 18;
constexpr qreal textGap = 8;
} // namespace

GlassSwitch::GlassSwitch(const QString& text, const ZorvColor& tint, QWidget* parent)
    : QAbstractButton(parent), tint_(tint) {
    setText(text);
    setCheckable(true);
    // Tab reaches it and Space flips it, as with any check box.
    setFocusPolicy(Qt::TabFocus);
    setFont(callout());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GlassSwitch::sizeHint() const {
    const QFontMetricsF metrics(font());
    const qreal textWidth = text().isEmpty() ? 0 : textGap + metrics.horizontalAdvance(text());
    return {static_cast<int>(std::ceil(trackWidth + textWidth)),
            static_cast<int>(std::ceil(std::max(trackHeight, metrics.height()))) + 2};
}

void GlassSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0.5, (height() - trackHeight) / 2, trackWidth - 1, trackHeight);
    const QColor fill = toQColor(isChecked() ? tint_ : ZorvGlassTokens::surface3);
    ZorvGlassShape::fillAndStrokeBorder(painter, track, trackHeight / 2, fill, toQColor(ZorvGlassTokens::borderSubtle));
    const qreal knob = trackHeight - 4;
    const qreal knobX = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(ZorvGlassTokens::textPrimary));
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));
    if (hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, track, trackHeight / 2);
    }
    if (!text().isEmpty()) {
        painter.setPen(toQColor(ZorvGlassTokens::textPrimary));
        painter.setFont(font());
        painter.drawText(QRectF(trackWidth + textGap, 0, width() - trackWidth - textGap, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
}

} // namespace zorv::app::screen
