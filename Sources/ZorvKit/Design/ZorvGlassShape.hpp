#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <optional>

class QPainter;

namespace zorv {

// The rounded shapes of the glass look. Corners are "continuous": each corner curve starts further
// along the side than a circular arc of the same radius would and bends in gently, so the side flows
// into the corner without the visible kink of a quarter circle. A radius of at least half the shorter
// side gives a capsule, whose ends are then plain half circles.
struct ZorvGlassShape {
    static QPainterPath roundedRect(const QRectF& rect, qreal cornerRadius);
    static QPainterPath capsule(const QRectF& rect);

    // Fills the rounded rectangle, then strokes its border inside the edge: the stroke follows the shape
    // inset by half the line width (radius reduced to match), so no part of it leaves the shape.
    static void fillAndStrokeBorder(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& fill,
                                    const std::optional<QColor>& border, qreal lineWidth = 1);

    // Whether every pixel of `part` lies whole inside the rounded rectangle and clear of a border
    // `lineWidth` wide inside its edge: there, filling the shape puts down what a plain fill of `part`
    // does.
    static bool coversWhole(const QRectF& rect, qreal cornerRadius, const QRect& part, qreal lineWidth = 1);

    // The keyboard-focus ring of a control: a 1.5-point line in the focus colour just inside the
    // control's own shape, so it shows on any fill and never leaves the control's bounds.
    static void strokeFocusRing(QPainter& painter, const QRectF& rect, qreal cornerRadius);
    static QColor focusRingColour();
};

} // namespace zorv
