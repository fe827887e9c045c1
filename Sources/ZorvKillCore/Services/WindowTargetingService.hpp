#pragma once

#include "ZorvKillCore/Models/ScreenWindowTarget.hpp"
#include "ZorvPlatform/WindowList.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorv {

// Finds the front-most ordinary window under a point on the screen. A set of functions without
// state; without a display it finds nothing.
class WindowTargetingService {
public:
    // `cocoaPoint` has its origin at the bottom left of the primary screen, y upwards. Windows of the
    // processes in `ignoringPIDs` are passed over.
    static std::optional<ScreenWindowTarget> windowTarget(ScreenPoint cocoaPoint,
                                                          const std::set<std::int32_t>& ignoringPIDs);
    static std::optional<ScreenWindowTarget>
    windowTarget(ScreenPoint cocoaPoint, const std::set<std::int32_t>& ignoringPIDs, platform::WindowList& windowList);

    // The height of the primary screen: the first screen whose frame starts at the origin, else the
    // desktop's main screen; none when there is no screen at all.
    static std::optional<double> primaryScreenHeight(const std::vector<platform::WindowRect>& screens,
                                                     const std::optional<platform::WindowRect>& mainScreen);

    // (x, y) with y upwards is (x, H - y) with y downwards, and the reverse.
    static ScreenPoint quartzPoint(ScreenPoint cocoaPoint, double primaryHeight);

    // A frame with y downwards as a frame with y upwards: (x, H - y - height, width, height).
    static ScreenRect cocoaFrame(const ScreenRect& quartzFrame, double primaryHeight);

    // The name of a window's process when the window gives none: the script an interpreter runs (as the
    // process list names it), else the executable's file name, else "PID <pid>".
    static std::string processName(std::int32_t pid);

    // The first window, front-most first, that is on the ordinary level, has an owner (a process id
    // above 0) outside `ignoringPIDs`, is not (nearly) transparent, is at least 30 by 24 and contains `quartzPoint`.
    static std::optional<ScreenWindowTarget> selectWindow(const std::vector<platform::WindowListEntry>& windows,
                                                          ScreenPoint quartzPoint,
                                                          const std::set<std::int32_t>& ignoringPIDs,
                                                          double primaryHeight);
};

} // namespace zorv
