#pragma once

#include <initializer_list>
#include <vector>

namespace zorv {

// A point of the emblem artwork space: 100 by 100 units, origin at the top-left, y growing downwards.
struct ZorvEmblemPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ZorvEmblemPoint&) const = default;
};

struct ZorvEmblemRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const ZorvEmblemRect&) const = default;
};

// The outline of one emblem shape, kept as the drawing calls that built it so every canvas can turn it
// into its own path type and a recording canvas can read it back. Arcs follow the artwork's rule: they
// run from the start angle to the end angle through increasing angles (0 along +x, growing towards +y,
// which is clockwise on screen), and one begun while the path has a current point is joined to it by a
// straight line.
class ZorvEmblemPath {
public:
    enum class Kind { moveTo, lineTo, curveTo, arc, close, roundedRect, ellipse };

    struct Element {
        Kind kind = Kind::moveTo;
        // moveTo, lineTo, curveTo: the end point; arc: the centre.
        ZorvEmblemPoint point;
        // curveTo: the two control points.
        ZorvEmblemPoint control1;
        ZorvEmblemPoint control2;
        // arc: radius and angles in degrees; roundedRect: the corner radius in `radius`.
        double radius = 0;
        double startAngle = 0;
        double endAngle = 0;
        // roundedRect, ellipse: the bounding box.
        ZorvEmblemRect rect;
        bool operator==(const Element&) const = default;
    };

    ZorvEmblemPath& moveTo(double x, double y);
    ZorvEmblemPath& lineTo(double x, double y);
    ZorvEmblemPath& curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    ZorvEmblemPath& arc(double cx, double cy, double radius, double startDegrees, double endDegrees);
    ZorvEmblemPath& close();
    ZorvEmblemPath& addRoundedRect(double x, double y, double width, double height, double radius);
    ZorvEmblemPath& addEllipse(double x, double y, double width, double height);

    // Ready-made outlines.
    static ZorvEmblemPath line(double x1, double y1, double x2, double y2);
    static ZorvEmblemPath polygon(std::initializer_list<ZorvEmblemPoint> points);
    static ZorvEmblemPath polyline(std::initializer_list<ZorvEmblemPoint> points);
    static ZorvEmblemPath polygon(const std::vector<ZorvEmblemPoint>& points);
    static ZorvEmblemPath roundedRect(double x, double y, double width, double height, double radius);
    static ZorvEmblemPath ellipse(double x, double y, double width, double height);
    static ZorvEmblemPath circle(double centreX, double centreY, double diameter);
    static ZorvEmblemPath arcPath(double cx, double cy, double radius, double startDegrees, double endDegrees);

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }

    // The point on a circle at an artwork angle (degrees, growing towards +y).
    static ZorvEmblemPoint pointOnCircle(double cx, double cy, double radius, double degrees);
    // How far an arc turns from its start to its end angle through increasing angles: 0 to 360.
    static double arcSweep(double startDegrees, double endDegrees);

    bool operator==(const ZorvEmblemPath&) const = default;

private:
    std::vector<Element> elements_;
};

} // namespace zorv
