/*
 * Works out whether opaque windows higher in the stack hide a window completely. It finds the
 * window in the list, gathers the rectangles in front of it, cuts the window into cells along
 * their edges and tests each cell's centre, stopping at the first one left showing.
 */
#include "ZorvKillApp/Views/AppDelegate/StudioWindowCover.hpp"

#include <algorithm>

namespace zorv::app {

namespace {

// The right and bottom edges are outside, so rectangles that touch do not overlap.
bool contains(const platform::WindowRect& outer, double x, double y) {
    return x >= outer.x && x < outer.x + outer.width && y >= outer.y && y < outer.y + outer.height;
}

} // namespace

bool isWindowCovered(std::uint64_t window, const std::vector<platform::WindowListEntry>& frontFirst) {
    const auto own = std::find_if(frontFirst.begin(), frontFirst.end(),
                                  [window](const auto& entry) { return entry.number && *entry.number == window; });
    if (own == frontFirst.end() || !own->bounds || own->bounds->width <= 0 || own->bounds->height <= 0) {
        return false;
    }
    const platform::WindowRect target = *own->bounds;
    std::vector<platform::WindowRect> above;
    for (auto entry = frontFirst.begin(); entry != own; ++entry) {
        // A window with no stated opacity counts as opaque.
        if (entry->bounds && entry->alpha.value_or(1.0) >= 1.0) {
            above.push_back(*entry->bounds);
        }
    }
    // The edges of every rectangle cut the target into cells; each cell lies wholly inside or outside
    // each rectangle, so it is covered when its centre is.
    std::vector<double> xs{target.x, target.x + target.width};
    std::vector<double> ys{target.y, target.y + target.height};
    for (const auto& rect : above) {
        for (double x : {rect.x, rect.x + rect.width}) {
            // Edges on or beyond the target's border would add no cell within it.
            if (x > target.x && x < target.x + target.width) {
                xs.push_back(x);
            }
        }
        for (double y : {rect.y, rect.y + rect.height}) {
            if (y > target.y && y < target.y + target.height) {
                ys.push_back(y);
            }
        }
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (std::size_t column = 0; column + 1 < xs.size(); ++column) {
        for (std::size_t row = 0; row + 1 < ys.size(); ++row) {
            const double x = (xs[column] + xs[column + 1]) / 2;
            const double y = (ys[row] + ys[row + 1]) / 2;
            // Shared edges appear twice and give cells of no area, which hide or show nothing.
            if (xs[column] == xs[column + 1] || ys[row] == ys[row + 1]) {
                continue;
            }
            // Across a target from 0 to 100, covers 0–40 and 50–100 leave the cell 40–50, whose
            // centre 45 lies in neither. With nothing above, the whole target is one uncovered
            // cell.
            if (std::none_of(above.begin(), above.end(), [x, y](const auto& rect) { return contains(rect, x, y); })) {
                return false;
            }
        }
    }
    return true;
}

} // namespace zorv::app
