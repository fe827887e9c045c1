#pragma once

namespace zorv {

// Marks a widget that follows mouse drags itself: a press on it (or on a widget inside it) never
// moves a `ZorvDraggableFloatingPanel`. Inherit it beside QWidget.
class ZorvCustomDragTrackingView {
public:
    virtual ~ZorvCustomDragTrackingView() = default;
};

} // namespace zorv
