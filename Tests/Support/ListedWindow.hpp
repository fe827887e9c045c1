#pragma once

// Header-only: only the test programs (and the benchmark) that speak to an X server include it, so the
// support library every test program links stays free of xcb.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/xcb.h>

namespace zorv::testing {

inline xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// Maps a top-level window whose _NET_WM_PID claims `claimedPID` and whose WM_CLASS is `instance` and
// `className`, and appends it to the root's client list as a window manager lists the windows it
// manages; any client of the display could do the same. Returns once the server holds all of it.
inline xcb_window_t showListedWindow(xcb_connection_t* connection, std::uint32_t claimedPID,
                                     const std::string& instance, const std::string& className,
                                     std::uint16_t width = 50, std::uint16_t height = 50) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, internAtom(connection, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &claimedPID);
    const std::string classText = instance + '\0' + className + '\0';
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(classText.size()), classText.data());
    xcb_map_window(connection, window);
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, screen->root, internAtom(connection, "_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, 1, &window);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); // round trip
    return window;
}

} // namespace zorv::testing
