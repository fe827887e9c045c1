#pragma once

#include <cstdint>
#include <string>

namespace zorv {

struct ScreenPoint {
    double x = 0;
    double y = 0;

    bool operator==(const ScreenPoint&) const = default;
};

struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ScreenRect&) const = default;
};

// The window under a screen point, with its owner. `quartzFrame` is in the window system's
// coordinates (origin at the top left of the primary screen, y downwards); `cocoaFrame` is the same
// frame with the origin at the bottom left of the primary screen and y upwards.
struct ScreenWindowTarget {
    std::uint32_t windowID = 0;
    std::int32_t ownerPID = 0;
    std::string ownerName;
    std::string windowTitle;
    ScreenRect cocoaFrame;
    ScreenRect quartzFrame;

    bool operator==(const ScreenWindowTarget&) const = default;
};

} // namespace zorv
