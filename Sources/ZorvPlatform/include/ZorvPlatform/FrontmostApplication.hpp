#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Being told when another application comes to the front.
namespace zorv::platform {

class FrontmostApplicationObserver {
public:
    // The process of the newly active window; none when no window is active or its process cannot
    // be told (see `x11::Session::windowProcesses`).
    using Handler = std::function<void(std::optional<std::int32_t> activePID)>;

    virtual ~FrontmostApplicationObserver() = default;
};

// Watches the window manager's active window (EWMH _NET_ACTIVE_WINDOW on the root window) through a
// connection of its own and calls `handler` on the main loop (the GLib default main context, which
// Qt's event loop also runs) each time it names another window. Make and release it on the main
// thread; nothing is called after it is released. None without a display.
std::unique_ptr<FrontmostApplicationObserver>
observeFrontmostApplication(FrontmostApplicationObserver::Handler handler);

} // namespace zorv::platform
