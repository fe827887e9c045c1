#pragma once

#include <cstdint>

// Bringing one of this program's own windows to the front when the plain request is not honoured.
namespace zorv::platform::windowActivation {

// Asks the window manager, as a pager would, to activate the X11 window `window` (EWMH
// _NET_ACTIVE_WINDOW); window managers that turn down an application's own request to take the focus
// follow this one. False without a display or for window 0; true once the request was delivered.
bool requestActive(std::uint64_t window);

} // namespace zorv::platform::windowActivation
