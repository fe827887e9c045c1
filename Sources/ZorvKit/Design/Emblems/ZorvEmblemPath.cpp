/*
 * Records emblem outlines as a flat list of elements, leaving curves and arcs as plain parameters
 * instead of working out their geometry. The chained calls each append one element and return the
 * same path, and the ready-made outlines build a fresh path through those calls. The angle helpers
 * at the end don't touch the list: they compute arc points and sweeps from the numbers passed in.
 */
#include "ZorvKit/Design/Emblems/ZorvEmblemPath.hpp"

#include <cmath>
#include <numbers>

namespace zorv {

namespace {

// Fields that a kind does not use keep their zero defaults, so the defaulted equality can compare
// whole elements without looking at the kind.
ZorvEmblemPath::Element element(ZorvEmblemPath::Kind kind) {
    ZorvEmblemPath::Element made;
    made.kind = kind;
    return made;
}

} // namespace

ZorvEmblemPath& ZorvEmblemPath::moveTo(double x, double y) {
    auto made = element(Kind::moveTo);
    made.point = {x, y};
    elements_.push_back(made);
    return *this;
}

ZorvEmblemPath& ZorvEmblemPath::lineTo(double x, double y) {
    auto made = element(Kind::lineTo);
    made.point = {x, y};
    elements_.push_back(made);
    return *this;
}

ZorvEmblemPath& ZorvEmblemPath::curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    auto made = element(Kind::curveTo);
    made.point = {x, y};
    made.control1 = {c1x, c1y};
    made.control2 = {c2x, c2y};
    elements_.push_back(made);
    return *this;
}

// The angles are stored as given, neither wrapped nor ordered, so 0 to 90 and 360 to 450 trace the
// same arc but compare as different paths.
ZorvEmblemPath& ZorvEmblemPath::arc(double cx, double cy, double radius, double startDegrees, double endDegrees) {
    auto made = element(Kind::arc);
    made.point = {cx, cy};
    made.radius = radius;
    made.startAngle = startDegrees;
    made.endAngle = endDegrees;
    elements_.push_back(made);
    return *this;
}

ZorvEmblemPath& ZorvEmblemPath::close() {
    elements_.push_back(element(Kind::close));
    return *this;
}

ZorvEmblemPath& ZorvEmblemPath::addRoundedRect(double x, double y, double width, double height, double radius) {
    auto made = element(Kind::roundedRect);
    made.radius = radius;
    made.rect = {x, y, width, height};
    elements_.push_back(made);
    return *this;
}

ZorvEmblemPath& ZorvEmblemPath::addEllipse(double x, double y, double width, double height) {
    auto made = element(Kind::ellipse);
    made.rect = {x, y, width, height};
    elements_.push_back(made);
    return *this;
}

ZorvEmblemPath ZorvEmblemPath::line(double x1, double y1, double x2, double y2) {
    ZorvEmblemPath path;
    path.moveTo(x1, y1).lineTo(x2, y2);
    return path;
}

ZorvEmblemPath ZorvEmblemPath::polygon(const std::vector<ZorvEmblemPoint>& points) {
    ZorvEmblemPath path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0) {
            path.moveTo(points[i].x, points[i].y);
        } else {
            path.lineTo(points[i].x, points[i].y);
        }
    }
    path.close();
    return path;
}

ZorvEmblemPath ZorvEmblemPath::polygon(std::initializer_list<ZorvEmblemPoint> points) {
    // The explicit vector selects the other overload; passing the list on directly would call this
    // function again without end.
    return polygon(std::vector<ZorvEmblemPoint>(points));
}

// Unlike a polygon, the outline stays open, and an empty list gives an empty path.
ZorvEmblemPath ZorvEmblemPath::polyline(std::initializer_list<ZorvEmblemPoint> points) {
    ZorvEmblemPath path;
    bool first = true;
    for (const auto& point : points) {
        if (first) {
            path.moveTo(point.x, point.y);
            first = false;
        } else {
            path.lineTo(point.x, point.y);
        }
    }
    return path;
}

ZorvEmblemPath ZorvEmblemPath::roundedRect(double x, double y, double width, double height, double radius) {
    ZorvEmblemPath path;
    path.addRoundedRect(x, y, width, height, radius);
    return path;
}

ZorvEmblemPath ZorvEmblemPath::ellipse(double x, double y, double width, double height) {
    ZorvEmblemPath path;
    path.addEllipse(x, y, width, height);
    return path;
}

ZorvEmblemPath ZorvEmblemPath::circle(double centreX, double centreY, double diameter) {
    // A centre of (50, 50) with diameter 20 becomes the box at (40, 40), 20 by 20.
    return ellipse(centreX - diameter / 2, centreY - diameter / 2, diameter, diameter);
}

ZorvEmblemPath ZorvEmblemPath::arcPath(double cx, double cy, double radius, double startDegrees, double endDegrees) {
    ZorvEmblemPath path;
    path.arc(cx, cy, radius, startDegrees, endDegrees);
    return path;
}

ZorvEmblemPoint ZorvEmblemPath::pointOnCircle(double cx, double cy, double radius, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    // Adding the sine suits a y axis that grows downwards: 90 degrees lands directly below the
    // centre on screen.
    return {cx + radius * std::cos(radians), cy + radius * std::sin(radians)};
}

double ZorvEmblemPath::arcSweep(double startDegrees, double endDegrees) {
    const double sweep = endDegrees - startDegrees;
    if (sweep >= 360) {
        return 360;
    }
    if (sweep >= 0) {
        return sweep;
    }
    // An end below the start still runs through increasing angles, round past the full turn.
    const double wrapped = std::fmod(sweep, 360.0) + 360.0;
    // From 350 to 10 the difference is -340; fmod keeps the sign, and adding 360 gives 20. From
    // 360 to 0 the remainder is zero, so the sum is 360 and the arc counts as empty, not as a full
    // turn.
    return wrapped >= 360 ? 0 : wrapped;
}

} // namespace zorv
