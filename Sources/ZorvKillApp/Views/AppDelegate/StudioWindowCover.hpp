#pragma once

#include "ZorvPlatform/WindowList.hpp"

#include <cstdint>
#include <vector>

namespace zorv::app {

// Whether the windows stacked above `window` (in `frontFirst`, the window list's front-most-first
// order) hide all of it: their rectangles together cover its rectangle. A window that is see-through
// (an opacity below 1) hides nothing; a window the list does not hold, or one without bounds, counts
// as uncovered.
bool isWindowCovered(std::uint64_t window, const std::vector<platform::WindowListEntry>& frontFirst);

} // namespace zorv::app
