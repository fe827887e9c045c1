#pragma once

#include "ZorvKit/Design/Emblems/ZorvEmblemCanvas.hpp"

#include <QPainterPath>

class QPainter;

namespace zorv {

// The canvas that draws: every call goes to a QPainter whose transform the caller has set up for the
// artwork space. Cut-outs use the destination-out composition, so the painter's device should be a
// transparent image that holds only the emblem.
class ZorvPainterCanvas : public ZorvEmblemCanvas {
public:
    explicit ZorvPainterCanvas(QPainter& painter) : painter_(painter) {}

    void saveState() override;
    void restoreState() override;
    void translate(double dx, double dy) override;
    void rotate(double degrees) override;
    void clipToRect(const ZorvEmblemRect& rect) override;
    void setBlendMode(ZorvEmblemBlendMode mode) override;
    void setFillColor(const ZorvColor& colour) override;
    void setStrokeColor(const ZorvColor& colour) override;
    void setLineWidth(double width) override;
    void fillPath(const ZorvEmblemPath& path) override;
    void strokePath(const ZorvEmblemPath& path) override;

    // The outline as a Qt path with the non-zero winding rule. Arcs turn through increasing artwork
    // angles (clockwise on screen); Qt counts its angles the other way, so they are negated.
    static QPainterPath toPainterPath(const ZorvEmblemPath& path);

private:
    QPainter& painter_;
};

} // namespace zorv
