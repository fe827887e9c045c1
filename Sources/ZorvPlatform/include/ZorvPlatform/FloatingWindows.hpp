#pragma once

#include <cstdint>

// Floating panels of this program (the quick-kill panel, the tray popover) that follow the user
// around the desktop.
namespace zorv::platform::floatingWindows {

// Asks the window manager to show the X11 window `window` on every workspace and above other windows
// (EWMH sticky and above states, desktop 0xFFFFFFFF). The wish is written into the window's own
// properties, which a window manager reads when the window is mapped, and sent as the requests a
// mapped window needs, so one call works before and after showing. Full-screen windows stay above
// it where the window manager keeps them in a layer of their own; X11 offers a client no more. False
// without a display or for window 0; true once the request was delivered.
bool showOnEveryWorkspace(std::uint64_t window);

} // namespace zorv::platform::floatingWindows
