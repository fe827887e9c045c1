/*
 * A point with y upwards is converted to y downwards, then the window list is walked in order
 * until one entry passes every filter and contains the point. The primary screen's height is
 * needed twice, for the point on the way in and for the window's frame on the way out, so without
 * it the search ends before the windows are read. The chosen entry is copied into a target with
 * both frames, and processName steps in where the window names no owner. Nothing is kept between
 * calls.
 */
#include "ZorvKillCore/Services/WindowTargetingService.hpp"

#include "ZorvKillCore/Services/ScriptedProcessName.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/ProcessDetails.hpp"

#include <cmath>
#include <limits>

namespace zorv {

namespace {

// Without a slash the whole text is the name. A path that ends in a slash gives an empty one,
// which processName treats as no name and moves on.
std::string fileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string WindowTargetingService::processName(std::int32_t pid) {
    const auto arguments = platform::process::arguments(pid);
    if (arguments) {
        // The script comes first because the executable of a scripted process is its interpreter,
        // whose name would be the same for each script it runs.
        if (auto script = ScriptedProcessName::name(*arguments)) {
            return text::repairUtf8(*script);
        }
    }
    if (const auto path = platform::process::executablePath(pid); path && !fileNameOf(*path).empty()) {
        return text::repairUtf8(fileNameOf(*path));
    }
    // The first argument is chosen by whoever starts the process and need not match the
    // executable, so it serves only when the path gives no name.
    if (arguments && !arguments->empty() && !fileNameOf(arguments->front()).empty()) {
        return text::repairUtf8(fileNameOf(arguments->front()));
    }
    return "PID " + std::to_string(pid);
}

std::optional<ScreenWindowTarget> WindowTargetingService::windowTarget(ScreenPoint cocoaPoint,
                                                                       const std::set<std::int32_t>& ignoringPIDs) {
    return windowTarget(cocoaPoint, ignoringPIDs, *platform::makeWindowList());
}

std::optional<ScreenWindowTarget> WindowTargetingService::windowTarget(ScreenPoint cocoaPoint,
                                                                       const std::set<std::int32_t>& ignoringPIDs,
                                                                       platform::WindowList& windowList) {
    const auto height = primaryScreenHeight(windowList.screenFrames(), windowList.mainScreenFrame());
    if (!height) {
        return std::nullopt;
    }
    const auto windows = windowList.onScreenWindows();
    if (!windows) {
        return std::nullopt;
    }
    return selectWindow(*windows, quartzPoint(cocoaPoint, *height), ignoringPIDs, *height);
}

std::optional<double>
WindowTargetingService::primaryScreenHeight(const std::vector<platform::WindowRect>& screens,
                                            const std::optional<platform::WindowRect>& mainScreen) {
    for (const auto& screen : screens) {
        // Screens beside the primary one start elsewhere, for instance at x = -1920, and are
        // passed over.
        if (screen.x == 0 && screen.y == 0) {
            return screen.height;
        }
    }
    if (mainScreen) {
        return mainScreen->height;
    }
    return std::nullopt;
}

ScreenPoint WindowTargetingService::quartzPoint(ScreenPoint cocoaPoint, double primaryHeight) {
    // With a height of 1080, y = 100 becomes 980, and a second conversion gives 100 again.
    return {cocoaPoint.x, primaryHeight - cocoaPoint.y};
}

ScreenRect WindowTargetingService::cocoaFrame(const ScreenRect& quartzFrame, double primaryHeight) {
    // The window's own height is subtracted as well, because the origin moves from its top left to
    // its bottom left corner: with a screen height of 1080, a frame at y = 100 that is 300 high
    // gets y = 680.
    return {quartzFrame.x, primaryHeight - quartzFrame.y - quartzFrame.height, quartzFrame.width, quartzFrame.height};
}

std::optional<ScreenWindowTarget>
WindowTargetingService::selectWindow(const std::vector<platform::WindowListEntry>& windows, ScreenPoint quartzPoint,
                                     const std::set<std::int32_t>& ignoringPIDs, double primaryHeight) {
    // The first hit wins, so the result is the front-most window only if the list arrives in that
    // order.
    for (const auto& window : windows) {
        if (window.layer != 0) {
            continue;
        }
        // An owner of 0 or below is no process: the caller kills the owner, and kill(0) would reach
        // its own process group.
        if (!window.ownerPID || *window.ownerPID <= 0 || *window.ownerPID > std::numeric_limits<std::int32_t>::max()) {
            continue;
        }
        // The range test above guarantees that this narrowing loses nothing.
        const auto owner = static_cast<std::int32_t>(*window.ownerPID);
        if (ignoringPIDs.contains(owner)) {
            continue;
        }
        // A window that reports no alpha counts as visible. The negated comparison also drops NaN,
        // which `<= 0.01` would let through.
        if (window.alpha && !(*window.alpha > 0.01)) {
            continue;
        }
        // NaN must be stopped here: it makes each comparison in the size and edge tests below
        // false, so such a window would seem to contain every point.
        if (!window.bounds || !std::isfinite(window.bounds->x) || !std::isfinite(window.bounds->y) ||
            !std::isfinite(window.bounds->width) || !std::isfinite(window.bounds->height) || window.bounds->width < 0 ||
            window.bounds->height < 0) {
            continue;
        }
        const ScreenRect frame{window.bounds->x, window.bounds->y, window.bounds->width, window.bounds->height};
        if (frame.width < 30 || frame.height < 24) {
            continue;
        }
        // The right and bottom edges belong to the next pixel, not to this window.
        if (quartzPoint.x < frame.x || quartzPoint.x >= frame.x + frame.width || quartzPoint.y < frame.y ||
            quartzPoint.y >= frame.y + frame.height) {
            continue;
        }
        ScreenWindowTarget target;
        // A window without a number is still returned, with the id 0.
        target.windowID = window.number.value_or(0);
        target.ownerPID = owner;
        // A window without a class name is named by its process.
        target.ownerName =
            window.ownerName && !window.ownerName->empty() ? text::repairUtf8(*window.ownerName) : processName(owner);
        target.windowTitle = window.name ? text::repairUtf8(*window.name) : std::string();
        target.quartzFrame = frame;
        target.cocoaFrame = cocoaFrame(frame, primaryHeight);
        return target;
    }
    return std::nullopt;
}

} // namespace zorv
