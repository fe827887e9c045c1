/*
 * Checks the decision whether the windows stacked above a given one hide its whole rectangle. A
 * table of window lists is run against window 7, which spans x 100 to 900 and y 100 to 700, and a
 * last case takes its bounds away.
 */
#include "ZorvKillApp/Views/AppDelegate/StudioWindowCover.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zorv {
namespace {

using platform::WindowListEntry;
using platform::WindowRect;

// An entry without alpha states no opacity, and the table expects it to hide what lies below just
// as one with alpha 1.0 does.
WindowListEntry window(std::uint32_t number, WindowRect bounds, std::optional<double> alpha = std::nullopt) {
    WindowListEntry entry;
    entry.number = number;
    entry.bounds = bounds;
    entry.alpha = alpha;
    entry.layer = 0;
    return entry;
}

TEST(StudioWindowCover, TheWindowsAboveMustHideAllOfIt) {
    const WindowListEntry studio = window(7, {100, 100, 800, 600});
    struct Case {
        std::string what;
        std::vector<WindowListEntry> frontFirst;
        bool covered;
    };
    // Each list runs front to back. The near misses are one unit wide: a height of 599 from y 100
    // ends at 699, and a left half ending at 500 beside a right half starting at 501 leaves a gap.
    const std::vector<Case> cases = {
        {"alone", {studio}, false},
        {"one window over all of it", {window(1, {0, 0, 1920, 1080}), studio}, true},
        {"the same rectangle", {window(1, {100, 100, 800, 600}), studio}, true},
        {"two halves together", {window(1, {100, 100, 400, 600}), window(2, {500, 0, 600, 900}), studio}, true},
        {"four quarters, one overlapping the others",
         {window(1, {0, 0, 500, 400}), window(2, {500, 0, 500, 400}), window(3, {0, 400, 500, 400}),
          window(4, {450, 350, 600, 500}), studio},
         true},
        {"a strip left uncovered", {window(1, {100, 100, 800, 599}), studio}, false},
        {"a hole between two", {window(1, {100, 100, 400, 600}), window(2, {501, 100, 400, 600}), studio}, false},
        {"a window below it", {studio, window(1, {0, 0, 1920, 1080})}, false},
        {"a see-through window over it", {window(1, {0, 0, 1920, 1080}, 0.6), studio}, false},
        {"an opaque one says so", {window(1, {0, 0, 1920, 1080}, 1.0), studio}, true},
        {"not in the list", {window(1, {0, 0, 1920, 1080})}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::isWindowCovered(7, c.frontFirst), c.covered) << c.what;
    }
    WindowListEntry unplaced = studio;
    unplaced.bounds.reset();
    EXPECT_FALSE(app::isWindowCovered(7, {window(1, {0, 0, 1920, 1080}), unplaced}));
}

} // namespace
} // namespace zorv
