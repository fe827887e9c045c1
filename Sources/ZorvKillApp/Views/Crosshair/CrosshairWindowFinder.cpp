/*
 * Answers which window lies under a point by converting the point to flipped coordinates, asking
 * the targeting service, and pairing the result with its owner's start time. Without a primary
 * screen height or a matching window there is no target.
 */
#include "ZorvKillApp/Views/Crosshair/CrosshairWindowFinder.hpp"

#include "ZorvKillCore/Services/WindowTargetingService.hpp"
#include "ZorvPlatform/Processes.hpp"

#include <QCoreApplication>

namespace zorv::app {

CrosshairWindowFinder systemCrosshairWindowFinder() {
    return [](QPoint globalPoint) -> std::optional<CrosshairTarget> {
        auto windowList = platform::makeWindowList();
        const auto primaryHeight =
            WindowTargetingService::primaryScreenHeight(windowList->screenFrames(), windowList->mainScreenFrame());
        if (!primaryHeight) {
            return std::nullopt;
        }
        // Qt's desktop and the window system share their coordinates; the finder takes the flipped ones.
        const ScreenPoint cocoaPoint = WindowTargetingService::quartzPoint(
            {static_cast<double>(globalPoint.x()), static_cast<double>(globalPoint.y())}, *primaryHeight);
        // The crosshair's own canvases cover the screens, so without this exclusion they could be
        // found instead of the window beneath.
        const auto ownPID = static_cast<std::int32_t>(QCoreApplication::applicationPid());
        auto window = WindowTargetingService::windowTarget(cocoaPoint, {ownPID}, *windowList);
        if (!window) {
            return std::nullopt;
        }
        // Read before the window is moved from below. An unreadable start time does not drop the
        // target.
        const std::uint64_t startTime = platform::processStartTime(window->ownerPID).value_or(0);
        return CrosshairTarget{std::move(*window), startTime};
    };
}

} // namespace zorv::app
