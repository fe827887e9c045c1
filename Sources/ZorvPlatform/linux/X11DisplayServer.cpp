/*
 * Tells whether the X display can be reached and whether a compositing manager runs on it. Each
 * function opens a connection of its own and closes it before returning, so no state is kept
 * between calls.
 */
#include "ZorvPlatform/DisplayServer.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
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
    // xcb_connect returns an object even when it fails, and that must be released too.
    xcb_disconnect(connection);
    if (failed) {
        return "cannot connect to the X display " + std::string(display);
    }
    return std::nullopt;
}

bool hasCompositingManager() {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    // The selection is named per screen: with DISPLAY ":0.1", xcb_connect sets screen to 1 and the
    // name is "_NET_WM_CM_S1".
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    auto* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    bool owned = false;
    if (atom != nullptr) {
        auto* owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        // A compositing manager owns this selection while it runs; an atom newly created by the
        // request above has no owner.
        owned = owner != nullptr && owner->owner != XCB_NONE;
        std::free(owner);
        std::free(atom);
    }
    xcb_disconnect(connection);
    return owned;
}

} // namespace zorv::platform::displayServer
