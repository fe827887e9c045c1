#include "ZorvKit/Design/ZorvGlassShape.hpp"

#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

// How far along each side a continuous corner starts, as a multiple of its radius.
constexpr qreal cornerReach = 1.28195;
// Where a circular arc of radius r passes the corner's diagonal: r (1 - 1/sqrt 2) from the corner. The
// continuous curve passes the diagonal at the same point, so both corners look the same size.
const qreal diagonalDepth = 1 - 1 / std::sqrt(2.0);

// How far along each side of `rect` a corner of `cornerRadius` reaches (the radius kept within half the
// shorter side).
qreal cornerReachOf(const QRectF& rect, qreal cornerRadius) {
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    return std::min(std::clamp(cornerRadius, qreal(0), half) * cornerReach, half);
}

} // namespace

QPainterPath ZorvGlassShape::roundedRect(const QRectF& rect, qreal cornerRadius) {
    QPainterPath path;
    const QRectF r = rect.normalized();
    const qreal half = std::min(r.width(), r.height()) / 2;
    const qreal radius = std::clamp(cornerRadius, qreal(0), half);
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    // The curve runs from `reach` along one side to `reach` along the other; its two control points sit
    // on the sides, `handle` from the corner. A cubic's middle point is (P0 + 3 P1 + 3 P2 + P3) / 8, which
    // puts it on the diagonal at (reach + 3 handle) / 8 from the corner; `handle` is chosen so that this
    // equals the circular arc's depth. When the reach is cut to half the side (a capsule) the same rule
    // gives the control points of a quarter circle.
    const qreal reach = cornerReachOf(r, cornerRadius);
    const qreal handle = std::clamp((8 * diagonalDepth * radius - reach) / 3, qreal(0), reach);
    const qreal left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();

    path.moveTo(left + reach, top);
    path.lineTo(right - reach, top);
    path.cubicTo(right - handle, top, right, top + handle, right, top + reach);
    path.lineTo(right, bottom - reach);
    path.cubicTo(right, bottom - handle, right - handle, bottom, right - reach, bottom);
    path.lineTo(left + reach, bottom);
    path.cubicTo(left + handle, bottom, left, bottom - handle, left, bottom - reach);
    path.lineTo(left, top + reach);
    path.cubicTo(left, top + handle, left + handle, top, left + reach, top);
    path.closeSubpath();
    return path;
}

bool ZorvGlassShape::coversWhole(const QRectF& rect, qreal cornerRadius, const QRect& part, qreal lineWidth) {
    const QRectF r = rect.normalized();
    const QRectF pixels(part);
    // A pixel away from the edge by the border and one more for its smoothing, and outside the squares
    // the corners' curves keep to (one pixel more for theirs).
    const qreal margin = std::ceil(lineWidth) + 1;
    if (!r.adjusted(margin, margin, -margin, -margin).contains(pixels)) {
        return false;
    }
    const qreal reach = cornerReachOf(r, cornerRadius) + 1;
    const QRectF corners[] = {{r.left(), r.top(), reach, reach},
                              {r.right() - reach, r.top(), reach, reach},
                              {r.left(), r.bottom() - reach, reach, reach},
                              {r.right() - reach, r.bottom() - reach, reach, reach}};
    return std::none_of(std::begin(corners), std::end(corners),
                        [&](const QRectF& corner) { return corner.intersects(pixels); });
}

QPainterPath ZorvGlassShape::capsule(const QRectF& rect) {
    return roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

void ZorvGlassShape::fillAndStrokeBorder(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& fill,
                                         const std::optional<QColor>& border, qreal lineWidth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRect(rect, cornerRadius), fill);
    if (border) {
        const qreal inset = lineWidth / 2;
        QPen pen(*border, lineWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(roundedRect(rect.adjusted(inset, inset, -inset, -inset), cornerRadius - inset), pen);
    }
    painter.restore();
}

QColor ZorvGlassShape::focusRingColour() {
    // Cyan reads on the dark glass fills and on the light fill of the primary button alike.
    return toQColor(ZorvGlassTokens::accentCyan);
}

void ZorvGlassShape::strokeFocusRing(QPainter& painter, const QRectF& rect, qreal cornerRadius) {
    constexpr qreal lineWidth = 1.5;
    painter.save();
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = lineWidth / 2;
    painter.strokePath(
        roundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max<qreal>(0, cornerRadius - inset)),
        QPen(focusRingColour(), lineWidth));
    painter.restore();
}

} // namespace zorv
