/*
 * Makes a window sticky, above others and present on every workspace. The same wish is expressed
 * twice, as properties on the window and as requests to the window manager, so it works before and
 * after mapping. A connection is opened for the call alone.
 */
#include "ZorvPlatform/FloatingWindows.hpp"
#include "ZorvPlatform/linux/X11Session.hpp"

#include <algorithm>
#include <vector>

namespace zorv::platform::floatingWindows {

namespace {

// Every workspace, in the EWMH's words.
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

// An unreadable or absent property gives an empty list. The atoms are copied out because the wipe
// frees the reply they lie in.
std::vector<xcb_atom_t> currentStates(x11::Session& session, xcb_window_t window) {
    std::vector<xcb_atom_t> states;
    xcb_ewmh_get_atoms_reply_t reply{};
    if (xcb_ewmh_get_wm_state_reply(&session.ewmh(), xcb_ewmh_get_wm_state(&session.ewmh(), window), &reply, nullptr) !=
        0) {
        states.assign(reply.atoms, reply.atoms + reply.atoms_len);
        xcb_ewmh_get_atoms_reply_wipe(&reply);
    }
    return states;
}

} // namespace

bool showOnEveryWorkspace(std::uint64_t window) {
    // X window ids have 32 bits, so a larger number would be cut by the cast below and name some
    // other window.
    if (window == 0 || window > UINT32_MAX) {
        return false;
    }
    auto session = x11::Session::open();
    if (!session) {
        return false;
    }
    auto& ewmh = session->ewmh();
    const auto target = static_cast<xcb_window_t>(window);
    // Before mapping: the window's own properties, merged with the states it already asks for.
    std::vector<xcb_atom_t> states = currentStates(*session, target);
    for (const xcb_atom_t wanted : {ewmh._NET_WM_STATE_STICKY, ewmh._NET_WM_STATE_ABOVE}) {
        if (std::find(states.begin(), states.end(), wanted) == states.end()) {
            states.push_back(wanted);
        }
    }
    // This replaces the whole list, hence the merge: a window with only the modal state ends up
    // with modal, sticky and above.
    xcb_ewmh_set_wm_state(&ewmh, target, static_cast<uint32_t>(states.size()), states.data());
    xcb_ewmh_set_wm_desktop(&ewmh, target, allDesktops);
    // Once mapped, the window manager owns those properties and answers requests only.
    xcb_ewmh_request_change_wm_state(&ewmh, session->screen(), target, XCB_EWMH_WM_STATE_ADD, ewmh._NET_WM_STATE_STICKY,
                                     ewmh._NET_WM_STATE_ABOVE, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    xcb_ewmh_request_change_wm_desktop(&ewmh, session->screen(), target, allDesktops,
                                       XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    session->sync();
    // True means the requests were issued, not that the window manager granted them.
    return true;
}

} // namespace zorv::platform::floatingWindows
