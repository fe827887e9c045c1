/*
 * Applies the canvas calls to a plain state value instead of painting. Saves push a copy of that
 * state and restores pop it, while each fill or stroke stores its path with a copy of the state
 * and the stack depth. The other calls first pass through noteStateChange, which counts those made
 * with nothing saved.
 */
#include "ZorvKit/Design/Emblems/ZorvRecordingCanvas.hpp"

#include <cmath>
#include <numbers>

namespace zorv {

ZorvEmblemPoint ZorvRecordingCanvas::Transform::map(ZorvEmblemPoint point) const {
    return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty};
}

void ZorvRecordingCanvas::noteStateChange() {
    if (stack_.empty()) {
        ++callsOutsideSave_;
    }
}

void ZorvRecordingCanvas::saveState() {
    ++saveCount_;
    stack_.push_back(state_);
}

void ZorvRecordingCanvas::restoreState() {
    ++restoreCount_;
    // A restore too many is counted but leaves the state alone.
    if (stack_.empty()) {
        ++unmatchedRestores_;
        return;
    }
    state_ = stack_.back();
    stack_.pop_back();
}

void ZorvRecordingCanvas::translate(double dx, double dy) {
    noteStateChange();
    // The offset follows the turned axes: after rotate(90), translate(10, 0) adds 10 to ty.
    auto& t = state_.transform;
    t.tx += t.a * dx + t.c * dy;
    t.ty += t.b * dx + t.d * dy;
}

void ZorvRecordingCanvas::rotate(double degrees) {
    noteStateChange();
    const double radians = degrees * std::numbers::pi / 180.0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    auto& t = state_.transform;
    // All four products need the old values, and a and b are overwritten first.
    const Transform old = t;
    t.a = old.a * cosine + old.c * sine;
    t.b = old.b * cosine + old.d * sine;
    t.c = -old.a * sine + old.c * cosine;
    t.d = -old.b * sine + old.d * cosine;
}

void ZorvRecordingCanvas::clipToRect(const ZorvEmblemRect& rect) {
    noteStateChange();
    // Kept as passed, in the coordinates of the transform at this moment.
    state_.clip = rect;
}

void ZorvRecordingCanvas::setBlendMode(ZorvEmblemBlendMode mode) {
    noteStateChange();
    state_.blendMode = mode;
}

void ZorvRecordingCanvas::setFillColor(const ZorvColor& colour) {
    noteStateChange();
    state_.fillColor = colour;
}

void ZorvRecordingCanvas::setStrokeColor(const ZorvColor& colour) {
    noteStateChange();
    state_.strokeColor = colour;
}

void ZorvRecordingCanvas::setLineWidth(double width) {
    noteStateChange();
    state_.lineWidth = width;
}

void ZorvRecordingCanvas::fillPath(const ZorvEmblemPath& path) {
    noteStateChange();
    shapes_.push_back({ShapeKind::fill, path, state_, stack_.size()});
}

void ZorvRecordingCanvas::strokePath(const ZorvEmblemPath& path) {
    noteStateChange();
    shapes_.push_back({ShapeKind::stroke, path, state_, stack_.size()});
}

} // namespace zorv
