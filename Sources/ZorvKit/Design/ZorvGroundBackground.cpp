#include "ZorvKit/Design/ZorvGroundBackground.hpp"

#include "ZorvKit/Design/ZorvPaintBands.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/Design/ZorvScrollBars.hpp"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

namespace zorv {

ZorvGroundBackground::ZorvGroundBackground(ZorvProductPalette palette, QWidget* parent)
    : QWidget(parent), palette_(palette) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Whatever scrolls on the dark ground scrolls with the glass bars.
    zorvUseGlassScrollBars(*this);
}

void ZorvGroundBackground::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    if (drawn_.isNull() || drawn_.size() != size() * ratio || drawn_.devicePixelRatio() != ratio ||
        drawnDirection_ != layoutDirection()) {
        drawn_ = QPixmap(size() * ratio);
        drawn_.setDevicePixelRatio(ratio);
        // The gradient covers every pixel opaquely: a ground filled opaque first stays a picture without
        // alpha, which the screen takes as a plain copy where a picture with alpha is blended pixel by pixel.
        drawn_.fill(toQColor(palette_.groundStops().topLeft));
        QPainter ground(&drawn_);
        paintGround(ground);
        drawnDirection_ = layoutDirection();
    }
    QPainter painter(this);
    for (const QRect& part : event->region()) {
        zorvPaintInBands(part, [&](const QRect& band) {
            painter.drawPixmap(band, drawn_, QRectF(QPointF(band.topLeft()) * ratio, QSizeF(band.size()) * ratio));
        });
    }
}

void ZorvGroundBackground::paintGround(QPainter& painter) const {
    const auto stops = palette_.groundStops();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Leading and trailing follow the reading direction.
    QLinearGradient gradient(rightToLeft ? QPointF(width(), 0) : QPointF(0, 0),
                             rightToLeft ? QPointF(0, height()) : QPointF(width(), height()));
    gradient.setColorAt(0.0, toQColor(stops.topLeft));
    gradient.setColorAt(0.5, toQColor(stops.middle));
    gradient.setColorAt(1.0, toQColor(stops.bottomRight));
    painter.fillRect(rect(), gradient);

    // A soft glow in the top-leading corner: white at `glowOpacity` out to `glowStartRadius`, fading
    // to clear at `glowEndRadius`.
    const QPointF corner = rightToLeft ? QPointF(width(), 0) : QPointF(0, 0);
    QRadialGradient glow(corner, glowEndRadius, corner, glowStartRadius);
    glow.setColorAt(0.0, QColor::fromRgbF(1, 1, 1, static_cast<float>(glowOpacity)));
    glow.setColorAt(1.0, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillRect(rect(), glow);
}

} // namespace zorv
