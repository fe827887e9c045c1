/*
 * Asks the window manager to activate a window; true means the request was issued, not that it was
 * granted.
 */
#include "ZorvPlatform/WindowActivation.hpp"
#include "ZorvPlatform/linux/X11Session.hpp"

namespace zorv::platform::windowActivation {

bool requestActive(std::uint64_t window) {
    // An id above 32 bits would be cut by the cast below and could name another window.
    if (window == 0 || window > UINT32_MAX) {
        return false;
    }
    auto session = x11::Session::open();
    if (!session) {
        return false;
    }
    xcb_ewmh_request_change_active_window(&session->ewmh(), session->screen(), static_cast<xcb_window_t>(window),
                                          XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_NONE);
    session->sync();
    return true;
}

} // namespace zorv::platform::windowActivation
