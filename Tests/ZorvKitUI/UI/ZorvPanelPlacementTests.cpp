#include "ZorvKit/UI/ZorvPanelPlacement.hpp"

#include <gtest/gtest.h>

using zorv::ZorvPanelScreen;
using zorv::ZorvPoint;
using zorv::ZorvRect;
namespace placement = zorv::zorvPanelPlacement;

namespace {

ZorvPanelScreen screen(ZorvRect frame, ZorvRect visible) {
    return {frame, visible};
}

} // namespace

TEST(ZorvPanelPlacement, CentresFortyPointsAboveTheMiddleWithAFloor) {
    struct Case {
        ZorvRect visible;
        ZorvPoint expected;
    };
    const std::vector<Case> cases = {
        {{0, 0, 1440, 875}, {400, 237.5}},
        {{0, 0, 800, 500}, {80, 50}},
        // The computed y of 0 rises to the floor 24 points above the bottom edge.
        {{0, 0, 800, 400}, {80, 24}},
        {{100, 60, 800, 400}, {180, 84}},
    };
    for (const auto& testCase : cases) {
        const auto origin =
            placement::origin(640, 480, std::nullopt, true, {10, 10}, {screen(testCase.visible, testCase.visible)}, 0);
        ASSERT_TRUE(origin);
        EXPECT_EQ(*origin, testCase.expected) << testCase.visible.width << "x" << testCase.visible.height;
    }
}

TEST(ZorvPanelPlacement, ChoosesTheScreenUnderThePointer) {
    const std::vector<ZorvPanelScreen> screens = {
        screen({0, 0, 1440, 900}, {0, 0, 1440, 875}),
        screen({1440, 0, 800, 600}, {1440, 0, 800, 500}),
    };
    EXPECT_EQ(*placement::origin(640, 480, std::nullopt, true, {1500, 100}, screens, 0), (ZorvPoint{1520, 50}));
    // The near edges belong to a screen, the far ones do not.
    EXPECT_EQ(*placement::origin(640, 480, std::nullopt, true, {1440, 0}, screens, 0), (ZorvPoint{1520, 50}));
    // Outside every screen: the main screen, else the first.
    EXPECT_EQ(*placement::origin(640, 480, std::nullopt, true, {-50, -50}, screens, 1), (ZorvPoint{1520, 50}));
    EXPECT_EQ(*placement::origin(640, 480, std::nullopt, true, {-50, -50}, screens, std::nullopt),
              (ZorvPoint{400, 237.5}));
    EXPECT_FALSE(placement::origin(640, 480, std::nullopt, true, {0, 0}, {}, std::nullopt));
}

TEST(ZorvPanelPlacement, AnAnchorWinsAndNeitherLeavesThePanel) {
    const std::vector<ZorvPanelScreen> screens = {screen({0, 0, 800, 600}, {0, 0, 800, 600})};
    EXPECT_EQ(*placement::origin(640, 480, ZorvRect{-30, 5000, 20, 22}, true, {1, 1}, screens, 0),
              (ZorvPoint{-30, 5000}));
    EXPECT_FALSE(placement::origin(640, 480, std::nullopt, false, {1, 1}, screens, 0));
}

TEST(ZorvPanelPlacement, FlipsBetweenTopDownAndBottomUp) {
    // A primary screen 900 high: its top edge is 900 in the bottom-up measure.
    EXPECT_EQ(placement::flipped({100, 0, 640, 480}, 900), (ZorvRect{100, 420, 640, 480}));
    EXPECT_EQ(placement::flipped({0, 0, 0, 0}, 900), (ZorvRect{0, 900, 0, 0}));
    // A screen above the primary one (negative y top-down) lies above 900 bottom-up.
    EXPECT_EQ(placement::flipped({0, -600, 800, 600}, 900), (ZorvRect{0, 900, 800, 600}));
    // A negative size is standardized first.
    EXPECT_EQ(placement::flipped({100, 480, 640, -480}, 900), (ZorvRect{100, 420, 640, 480}));
    for (const ZorvRect rect : {ZorvRect{3, 7, 11, 13}, ZorvRect{-40, 1200, 640, 480}, ZorvRect{0.5, 2.25, 0, 0}}) {
        EXPECT_EQ(placement::flipped(placement::flipped(rect, 1080), 1080), rect);
    }
}
