#pragma once

#include "ZorvKit/System/ZorvScreenRect.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace zorv {

// A point on the desktop.
struct ZorvPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ZorvPoint&) const = default;
};

// One screen: its whole frame and the part that panels and windows may use (without panels, docks
// and task bars).
struct ZorvPanelScreen {
    ZorvRect frame;
    ZorvRect visibleFrame;
};

// Where a floating panel opens. The rules measure the desktop with y growing upwards from the bottom
// edge of the primary screen, and a frame's origin is its lower-left corner; Qt and X11 measure
// downwards from the top edge. `flipped` is the one conversion between the two.
namespace zorvPanelPlacement {

// The same rectangle measured the other way round (a point is a rectangle without size). It is its
// own inverse: flipping twice gives the rectangle back. `primaryScreenBottom` is the primary screen's
// bottom edge in the top-down measure, where the bottom-up measure has its zero.
ZorvRect flipped(const ZorvRect& rect, double primaryScreenBottom);

// The panel's lift above the centre of the visible area, and its floor above the area's bottom edge.
inline constexpr double liftAboveCenter = 40;
inline constexpr double floorAboveBottom = 24;

// The origin (lower-left corner, bottom-up) of a panel of `width` by `height`, or none to leave the
// panel where it is. An anchor wins: its origin is taken unchanged. Centring picks the first screen
// whose frame holds the pointer, else the main screen, else the first; no screens, no place.
std::optional<ZorvPoint> origin(double width, double height, const std::optional<ZorvRect>& anchorFrame,
                                bool centeredOnActiveScreen, ZorvPoint pointer,
                                const std::vector<ZorvPanelScreen>& screens, std::optional<std::size_t> mainScreen);

} // namespace zorvPanelPlacement

} // namespace zorv
