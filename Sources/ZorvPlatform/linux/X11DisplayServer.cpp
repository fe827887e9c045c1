#include "ZorvPlatform/DisplayServer.hpp"

#include <cstdlib>
#include <xcb/xcb.h>

namespace zorv::platform::displayServer {

std::optional<std::string> unreachableReason() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland != nullptr && *wayland != '\0') {
            return std::string("DISPLAY is not set: this Wayland session offers no X display (XWayland)");
        }
        return std::string("DISPLAY is not set: there is no graphical session");
    }
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed) {
        return "cannot connect to the X display " + std::string(display);
    }
    return std::nullopt;
}

} // namespace zorv::platform::displayServer
