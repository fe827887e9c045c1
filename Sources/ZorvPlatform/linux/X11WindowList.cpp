#include "ZorvPlatform/WindowList.hpp"
#include "ZorvPlatform/linux/X11Session.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <xcb/randr.h>
#include <xcb/xcb_icccm.h>

namespace zorv::platform {
namespace {

struct ScreenLayout {
    std::vector<WindowRect> frames;
    std::optional<WindowRect> main;
};

WindowRect rect(double x, double y, double width, double height) {
    return WindowRect{x, y, width, height};
}

// Monitors from RandR 1.5 where the server has it; else the root window as one screen.
ScreenLayout screenLayout(x11::Session& session) {
    ScreenLayout layout;
    xcb_connection_t* c = session.connection();
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr != nullptr && randr->present) {
        auto* version = xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr);
        const bool hasMonitors = version != nullptr && (version->major_version > 1 || version->minor_version >= 5);
        std::free(version);
        if (hasMonitors) {
            if (auto* monitors =
                    xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, session.root(), 1), nullptr)) {
                for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors); it.rem > 0;
                     xcb_randr_monitor_info_next(&it)) {
                    const auto frame = rect(it.data->x, it.data->y, it.data->width, it.data->height);
                    layout.frames.push_back(frame);
                    if (it.data->primary && !layout.main) {
                        layout.main = frame;
                    }
                }
                std::free(monitors);
            }
        }
    }
    if (layout.frames.empty()) {
        if (auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, session.root()), nullptr)) {
            layout.frames.push_back(rect(0, 0, geometry->width, geometry->height));
            std::free(geometry);
        }
    }
    if (!layout.main && !layout.frames.empty()) {
        layout.main = layout.frames.front();
    }
    return layout;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The level a window type puts a window on: 0 for an application's own windows, else a level above.
std::int64_t layerOf(const xcb_ewmh_connection_t& ewmh, xcb_atom_t type) {
    if (type == ewmh._NET_WM_WINDOW_TYPE_DOCK) {
        return 20;
    }
    if (type == ewmh._NET_WM_WINDOW_TYPE_DROPDOWN_MENU || type == ewmh._NET_WM_WINDOW_TYPE_POPUP_MENU ||
        type == ewmh._NET_WM_WINDOW_TYPE_COMBO) {
        return 101;
    }
    if (type == ewmh._NET_WM_WINDOW_TYPE_TOOLTIP || type == ewmh._NET_WM_WINDOW_TYPE_NOTIFICATION ||
        type == ewmh._NET_WM_WINDOW_TYPE_DND) {
        return 200;
    }
    return 0;
}

// The windows on screen as the server has them now, front-most first.
std::vector<WindowListEntry> readOnScreenWindows(x11::Session* session) {
    xcb_connection_t* c = session->connection();
    xcb_ewmh_connection_t& ewmh = session->ewmh();
    std::vector<WindowListEntry> entries;
    xcb_ewmh_get_windows_reply_t stacking{};
    if (xcb_ewmh_get_client_list_stacking_reply(&ewmh, xcb_ewmh_get_client_list_stacking(&ewmh, session->screen()),
                                                &stacking, nullptr) == 0) {
        return entries;
    }
    // The stacking list runs from the bottom up; the front-most window comes first here.
    std::vector<xcb_window_t> windows(stacking.windows, stacking.windows + stacking.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&stacking);
    std::reverse(windows.begin(), windows.end());
    const xcb_atom_t opacityAtom = internAtom(c, "_NET_WM_WINDOW_OPACITY");

    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t pid, type, state, opacity, wmClass, netName, name;
    };
    const auto owners = session->windowProcesses(windows);
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    // Every request goes out before the first reply is awaited: one round trip for the whole list.
    for (xcb_window_t window : windows) {
        cookies.push_back(Cookies{
            xcb_get_window_attributes(c, window),
            xcb_get_geometry(c, window),
            xcb_translate_coordinates(c, window, session->root(), 0, 0),
            xcb_ewmh_get_wm_pid(&ewmh, window),
            xcb_ewmh_get_wm_window_type(&ewmh, window),
            xcb_ewmh_get_wm_state(&ewmh, window),
            xcb_get_property(c, 0, window, opacityAtom, XCB_ATOM_CARDINAL, 0, 1),
            xcb_icccm_get_wm_class(c, window),
            xcb_ewmh_get_wm_name(&ewmh, window),
            xcb_icccm_get_wm_name(c, window),
        });
    }

    for (std::size_t index = 0; index < windows.size(); ++index) {
        const Cookies& cookie = cookies[index];
        WindowListEntry entry;
        entry.number = windows[index];

        bool viewable = false;
        if (auto* attributes = xcb_get_window_attributes_reply(c, cookie.attributes, nullptr)) {
            viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
        }
        auto* geometry = xcb_get_geometry_reply(c, cookie.geometry, nullptr);
        auto* origin = xcb_translate_coordinates_reply(c, cookie.origin, nullptr);
        if (geometry != nullptr && origin != nullptr) {
            entry.bounds = rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        }
        std::free(geometry);
        std::free(origin);

        std::uint32_t pid = 0;
        std::optional<std::uint32_t> claimed;
        if (xcb_ewmh_get_wm_pid_reply(&ewmh, cookie.pid, &pid, nullptr) != 0) {
            claimed = pid;
        }
        if (auto owner = x11::Session::confirmedProcess(claimed, owners[index])) {
            entry.ownerPID = *owner;
        }

        bool isDesktop = false;
        entry.layer = 0;
        xcb_ewmh_get_atoms_reply_t types{};
        if (xcb_ewmh_get_wm_window_type_reply(&ewmh, cookie.type, &types, nullptr) != 0) {
            // The first type the window names is the one it asks for.
            if (types.atoms_len > 0) {
                isDesktop = types.atoms[0] == ewmh._NET_WM_WINDOW_TYPE_DESKTOP;
                entry.layer = layerOf(ewmh, types.atoms[0]);
            }
            xcb_ewmh_get_atoms_reply_wipe(&types);
        }
        bool hidden = false;
        xcb_ewmh_get_atoms_reply_t states{};
        if (xcb_ewmh_get_wm_state_reply(&ewmh, cookie.state, &states, nullptr) != 0) {
            hidden = std::find(states.atoms, states.atoms + states.atoms_len, ewmh._NET_WM_STATE_HIDDEN) !=
                     states.atoms + states.atoms_len;
            xcb_ewmh_get_atoms_reply_wipe(&states);
        }

        if (auto* opacity = xcb_get_property_reply(c, cookie.opacity, nullptr)) {
            if (opacity->type == XCB_ATOM_CARDINAL && opacity->format == 32 &&
                xcb_get_property_value_length(opacity) >= 4) {
                std::uint32_t value = 0;
                std::memcpy(&value, xcb_get_property_value(opacity), sizeof(value));
                entry.alpha = static_cast<double>(value) / 4294967295.0;
            }
            std::free(opacity);
        }

        xcb_icccm_get_wm_class_reply_t wmClass{};
        if (xcb_icccm_get_wm_class_reply(c, cookie.wmClass, &wmClass, nullptr) != 0) {
            if (wmClass.class_name != nullptr && *wmClass.class_name != '\0') {
                entry.ownerName = wmClass.class_name;
            }
            xcb_icccm_get_wm_class_reply_wipe(&wmClass);
        }
        xcb_ewmh_get_utf8_strings_reply_t netName{};
        if (xcb_ewmh_get_wm_name_reply(&ewmh, cookie.netName, &netName, nullptr) != 0) {
            entry.name = std::string(netName.strings, netName.strings_len);
            xcb_ewmh_get_utf8_strings_reply_wipe(&netName);
        }
        xcb_icccm_get_text_property_reply_t name{};
        if (xcb_icccm_get_wm_name_reply(c, cookie.name, &name, nullptr) != 0) {
            if (!entry.name) {
                entry.name = std::string(name.name, name.name_len);
            }
            xcb_icccm_get_text_property_reply_wipe(&name);
        }

        if (viewable && !hidden && !isDesktop) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

class X11WindowList final : public WindowList {
public:
    std::vector<WindowRect> screenFrames() override {
        auto session = x11::Session::open();
        return session ? screenLayout(*session).frames : std::vector<WindowRect>{};
    }

    std::optional<WindowRect> mainScreenFrame() override {
        auto session = x11::Session::open();
        return session ? screenLayout(*session).main : std::nullopt;
    }

    // Asked at every refresh by the one who keeps the list (whether the studio window is covered):
    // the list is read again only when the server has said that a window was made, mapped, unmapped,
    // moved, resized, restacked or destroyed, or that a property of the root changed (the window
    // manager's stacking list), since the last reading. A title or opacity that changes on its own
    // shows with the next such change.
    std::optional<std::vector<WindowListEntry>> onScreenWindows() override {
        std::lock_guard guard(mutex_);
        x11::Session* session = currentSession();
        if (session == nullptr) {
            windows_.reset();
            return std::nullopt;
        }
        if (!windows_ || heardChange(*session)) {
            windows_ = readOnScreenWindows(session);
        }
        return windows_;
    }

private:
    // The kept session, opened again when its connection failed or DISPLAY names another server; a
    // new session listens to the root before its first reading. The caller holds mutex_.
    x11::Session* currentSession() {
        const char* display = std::getenv("DISPLAY");
        const std::string wanted = display != nullptr ? display : "";
        if (session_ && (wanted != display_ || xcb_connection_has_error(session_->connection()) != 0)) {
            session_.reset();
            windows_.reset();
        }
        if (!session_) {
            session_ = x11::Session::open();
            display_ = wanted;
            windows_.reset();
            if (session_) {
                const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(session_->connection(), session_->root(), XCB_CW_EVENT_MASK, &mask);
                session_->sync(); // what changes from here on is heard
            }
        }
        return session_.get();
    }

    // Whether an event that changes what is on screen came since the last call; reads them all without
    // waiting. Messages sent to the root are no such change: clients answer window managers' and
    // other programs' pings there, every few seconds on a desktop with a responsiveness probe.
    static bool heardChange(x11::Session& session) {
        bool heard = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(session.connection())) {
            heard = heard || (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE;
            std::free(event);
        }
        return heard || xcb_connection_has_error(session.connection()) != 0;
    }

    std::mutex mutex_; // guards the four below
    std::unique_ptr<x11::Session> session_;
    std::string display_;                                 // DISPLAY when session_ was opened
    std::optional<std::vector<WindowListEntry>> windows_; // the last reading, while no change was heard
};

} // namespace

std::shared_ptr<WindowList> makeWindowList() {
    return std::make_shared<X11WindowList>();
}

} // namespace zorv::platform
