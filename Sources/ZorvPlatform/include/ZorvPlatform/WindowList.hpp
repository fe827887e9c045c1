#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The windows on screen and the screens they are on, in the window system's coordinates: origin at
// the top left, y downwards.
namespace zorv::platform {

struct WindowRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const WindowRect&) const = default;
};

// One window as the window list gives it; what the window system does not say is none.
struct WindowListEntry {
    // 0 for an application's ordinary windows (normal, dialog, utility, toolbar, splash); other
    // levels for docks and panels, menus, tool tips, notifications and drag images.
    std::optional<std::int64_t> layer;
    // The process of the X client that owns the window; none when the window claims another one.
    std::optional<std::int64_t> ownerPID;
    std::optional<double> alpha; // 0 (invisible) to 1 (opaque); none when the window sets no opacity
    std::optional<WindowRect> bounds;
    std::optional<std::uint32_t> number;
    std::optional<std::string> ownerName; // the application's class name
    std::optional<std::string> name;      // the window's title

    bool operator==(const WindowListEntry&) const = default;
};

class WindowList {
public:
    virtual ~WindowList() = default;

    // The frames of the connected screens; empty without a display.
    virtual std::vector<WindowRect> screenFrames() = 0;

    // The screen the desktop calls primary; none without a display.
    virtual std::optional<WindowRect> mainScreenFrame() = 0;

    // The windows shown on screen, front-most first, without the desktop itself and without hidden
    // (minimised) windows. None without a display. Windows come from the window manager's
    // stacking list (EWMH _NET_CLIENT_LIST_STACKING), so a display without such a manager lists none.
    virtual std::optional<std::vector<WindowListEntry>> onScreenWindows() = 0;
};

// The X11 window list of the display named by DISPLAY; each call opens its own connection.
std::shared_ptr<WindowList> makeWindowList();

} // namespace zorv::platform
