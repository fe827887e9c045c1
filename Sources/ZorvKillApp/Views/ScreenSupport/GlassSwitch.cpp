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
// The focus ring goes around the track, apart from it: inside or on the track it was lost on the
// switched-on fill. The switch keeps this much room on every side for it.
constexpr qreal ringGap = 2;
constexpr qreal ringWidth = 2;
constexpr qreal ringRoom = ringGap + ringWidth;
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
    return {static_cast<int>(std::ceil(2 * ringRoom + trackWidth + textWidth)),
            static_cast<int>(std::ceil(std::max(trackHeight + 2 * ringRoom, metrics.height()))) + 2};
}

void GlassSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(ringRoom + 0.5, (height() - trackHeight) / 2, trackWidth - 1, trackHeight);
    const QColor fill = toQColor(isChecked() ? tint_ : ZorvGlassTokens::surface3);
    ZorvGlassShape::fillAndStrokeBorder(painter, track, trackHeight / 2, fill, toQColor(ZorvGlassTokens::borderSubtle));
    const qreal knob = trackHeight - 4;
    const qreal knobX = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(ZorvGlassTokens::textPrimary));
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));
    if (hasFocus()) {
        // Light on the dark ground, a gap away from the track, so it reads on either fill.
        const qreal out = ringGap + ringWidth / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(toQColor(ZorvGlassTokens::textPrimary), ringWidth));
        painter.drawPath(ZorvGlassShape::capsule(track.adjusted(-out, -out, out, out)));
    }
    if (!text().isEmpty()) {
        painter.setPen(toQColor(ZorvGlassTokens::textPrimary));
        painter.setFont(font());
        const qreal textLeft = 2 * ringRoom + trackWidth + textGap;
        painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
}

} // namespace zorv::app::screen
