/*
 * Carries out the canvas calls on a borrowed QPainter, which holds all the drawing state: the fill
 * colour is its brush, the stroke colour and line width are its pen. QPainter saves brush, pen,
 * clip, transform and composition mode together, so one restoreState undoes what was set since the
 * matching saveState. Fills and strokes convert their path through toPainterPath at each call, so
 * nothing is cached here.
 */
#include "ZorvKit/Design/Emblems/ZorvPainterCanvas.hpp"

#include "ZorvKit/Design/ZorvQtColor.hpp"

#include <QPainter>
#include <algorithm>

namespace zorv {

void ZorvPainterCanvas::saveState() {
    painter_.save();
}

void ZorvPainterCanvas::restoreState() {
    painter_.restore();
}

void ZorvPainterCanvas::translate(double dx, double dy) {
    painter_.translate(dx, dy);
}

void ZorvPainterCanvas::rotate(double degrees) {
    painter_.rotate(degrees);
}

// Clips add up: a first clip of x 0 to 50 and a second of 30 to 80 leave 30 to 50. The first one
// has nothing to intersect with, so it replaces.
void ZorvPainterCanvas::clipToRect(const ZorvEmblemRect& rect) {
    painter_.setClipRect(QRectF(rect.x, rect.y, rect.width, rect.height),
                         painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void ZorvPainterCanvas::setBlendMode(ZorvEmblemBlendMode mode) {
    painter_.setCompositionMode(mode == ZorvEmblemBlendMode::destinationOut ? QPainter::CompositionMode_DestinationOut
                                                                            : QPainter::CompositionMode_SourceOver);
}

void ZorvPainterCanvas::setFillColor(const ZorvColor& colour) {
    painter_.setBrush(toQColor(colour));
}

void ZorvPainterCanvas::setStrokeColor(const ZorvColor& colour) {
    // The pen is copied, changed and set back, so the width survives a change of colour and the
    // two setters may come in either order.
    QPen pen = painter_.pen();
    pen.setColor(toQColor(colour));
    painter_.setPen(pen);
}

void ZorvPainterCanvas::setLineWidth(double width) {
    QPen pen = painter_.pen();
    pen.setWidthF(width);
    painter_.setPen(pen);
}

void ZorvPainterCanvas::fillPath(const ZorvEmblemPath& path) {
    painter_.fillPath(toPainterPath(path), painter_.brush());
}

void ZorvPainterCanvas::strokePath(const ZorvEmblemPath& path) {
    QPen pen = painter_.pen();
    // Caps and joins are set on a copy; the painter's own pen keeps its style.
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter_.strokePath(toPainterPath(path), pen);
}

QPainterPath ZorvPainterCanvas::toPainterPath(const ZorvEmblemPath& path) {
    using Kind = ZorvEmblemPath::Kind;
    QPainterPath result;
    result.setFillRule(Qt::WindingFill);
    bool hasCurrentPoint = false;
    for (const auto& element : path.elements()) {
        switch (element.kind) {
        case Kind::moveTo:
            result.moveTo(element.point.x, element.point.y);
            hasCurrentPoint = true;
            break;
        case Kind::lineTo:
            result.lineTo(element.point.x, element.point.y);
            hasCurrentPoint = true;
            break;
        case Kind::curveTo:
            result.cubicTo(element.control1.x, element.control1.y, element.control2.x, element.control2.y,
                           element.point.x, element.point.y);
            hasCurrentPoint = true;
            break;
        case Kind::arc: {
            const double r = element.radius;
            const QRectF box(element.point.x - r, element.point.y - r, 2 * r, 2 * r);
            const double sweep = ZorvEmblemPath::arcSweep(element.startAngle, element.endAngle);
            // Without a current point the arc needs a move to its start, or Qt would draw a line
            // to it from the origin. A start of 0 with a sweep of 90 becomes arcTo(box, 0, -90),
            // which runs from the right of the centre to the bottom.
            if (!hasCurrentPoint) {
                result.arcMoveTo(box, -element.startAngle);
            }
            // Joined to the current point by a straight line when there is one, as the model says.
            result.arcTo(box, -element.startAngle, -sweep);
            hasCurrentPoint = true;
            break;
        }
        case Kind::close:
            result.closeSubpath();
            break;
        case Kind::roundedRect: {
            const auto& rect = element.rect;
            // Limits the corners to half the shorter side: a 40 by 10 rectangle with radius 8 gets
            // 5.
            const double radius = std::min({element.radius, rect.width / 2, rect.height / 2});
            result.addRoundedRect(QRectF(rect.x, rect.y, rect.width, rect.height), radius, radius);
            // A whole shape leaves no current point, so an arc after it starts a subpath of its
            // own.
            hasCurrentPoint = false;
            break;
        }
        case Kind::ellipse: {
            const auto& rect = element.rect;
            result.addEllipse(QRectF(rect.x, rect.y, rect.width, rect.height));
            hasCurrentPoint = false;
            break;
        }
        }
    }
    return result;
}

} // namespace zorv
