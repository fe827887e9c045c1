#pragma once

#include "ZorvKit/Design/Emblems/ZorvEmblemPath.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"

namespace zorv {

enum class ZorvEmblemBlendMode { normal, destinationOut };

// What the emblem artwork draws on: a graphics context whose transform already maps the artwork space
// onto its target. The state (transform, clip, blend mode, colours, line width) is saved and restored
// as a stack. Fills use the non-zero winding rule; strokes always have round caps and round joins.
// Two back ends: one paints with QPainter, one records the calls for tests.
class ZorvEmblemCanvas {
public:
    virtual ~ZorvEmblemCanvas() = default;

    virtual void saveState() = 0;
    virtual void restoreState() = 0;

    virtual void translate(double dx, double dy) = 0;
    // Turns the axes: positive degrees turn +x towards +y (clockwise on screen).
    virtual void rotate(double degrees) = 0;
    virtual void clipToRect(const ZorvEmblemRect& rect) = 0;

    virtual void setBlendMode(ZorvEmblemBlendMode mode) = 0;
    virtual void setFillColor(const ZorvColor& colour) = 0;
    virtual void setStrokeColor(const ZorvColor& colour) = 0;
    virtual void setLineWidth(double width) = 0;

    virtual void fillPath(const ZorvEmblemPath& path) = 0;
    virtual void strokePath(const ZorvEmblemPath& path) = 0;
};

} // namespace zorv
