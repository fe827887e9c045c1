/*
 * Computes where a floating panel opens, using plain rectangles and points without touching a
 * window. `origin` tries the anchor, then centring on a screen chosen by `activeScreen`, and
 * otherwise returns no place. Its results are bottom-up, so a caller working top-down converts
 * them with `flipped`.
 */
#include "ZorvKit/UI/ZorvPanelPlacement.hpp"

#include <algorithm>

namespace zorv::zorvPanelPlacement {

ZorvRect flipped(const ZorvRect& rect, double primaryScreenBottom) {
    // With the primary bottom at 1000, a rectangle from y 100 to 300 gets y 700 and keeps its
    // height of 200; flipping again gives 1000 - 900 = 100.
    return {rect.minX(), primaryScreenBottom - rect.maxY(), rect.maxX() - rect.minX(), rect.maxY() - rect.minY()};
}

namespace {

const ZorvPanelScreen* activeScreen(ZorvPoint pointer, const std::vector<ZorvPanelScreen>& screens,
                                    std::optional<std::size_t> mainScreen) {
    for (const auto& screen : screens) {
        if (screen.frame.contains(pointer.x, pointer.y)) {
            return &screen;
        }
    }
    // The index is checked against the list, so one beyond its end falls through to the first
    // screen.
    if (mainScreen && *mainScreen < screens.size()) {
        return &screens[*mainScreen];
    }
    return screens.empty() ? nullptr : &screens.front();
}

} // namespace

std::optional<ZorvPoint> origin(double width, double height, const std::optional<ZorvRect>& anchorFrame,
                                bool centeredOnActiveScreen, ZorvPoint pointer,
                                const std::vector<ZorvPanelScreen>& screens, std::optional<std::size_t> mainScreen) {
    if (anchorFrame) {
        return ZorvPoint{anchorFrame->x, anchorFrame->y};
    }
    if (!centeredOnActiveScreen) {
        return std::nullopt;
    }
    const ZorvPanelScreen* screen = activeScreen(pointer, screens, mainScreen);
    if (screen == nullptr) {
        return std::nullopt;
    }
    const ZorvRect& visible = screen->visibleFrame;
    // In a visible area from 0 to 1000, a panel 400 high lands at 500 - 200 + 40 = 340. One 1100
    // high would land at -10, so the floor lifts it to 24 and the excess goes over the top.
    return ZorvPoint{visible.midX() - width * 0.5,
                     std::max(visible.midY() - height * 0.5 + liftAboveCenter, visible.minY() + floorAboveBottom)};
}

} // namespace zorv::zorvPanelPlacement
