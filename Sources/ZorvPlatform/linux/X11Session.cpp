/*
 * Opens X connections and reads the window manager's client list, with each window's owner
 * process, names, type, state and protocols. Session::open settles once whether the server can
 * report client processes and whether its numbers match this program's; later process lookups rest
 * on those two flags. Requests are sent in batches and their replies collected by index, so result
 * vectors stay parallel to the window list. KeptSession and ClientWindowWatch hold a session
 * between calls and replace it when DISPLAY changes or the connection fails, and the watch also
 * listens for property changes to avoid needless readings.
 */
#include "ZorvPlatform/linux/X11Session.hpp"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

namespace zorv::platform::x11 {

// The returned pointer stays owned by session_ and is good only until a later call replaces the
// session, so it should not outlive the lock its caller holds.
Session* KeptSession::current() {
    const char* display = std::getenv("DISPLAY");
    const std::string wanted = display != nullptr ? display : "";
    if (session_) {
        // Reading what is waiting (this session selects no events; anything there is dropped) finds a
        // server that closed the connection, without a round trip.
        while (xcb_generic_event_t* event = xcb_poll_for_event(session_->connection())) {
            std::free(event);
        }
    }
    // Has to follow the polling above, which is what lets xcb notice a closed socket and set its
    // error state. A change of DISPLAY from ":0" to ":1" also drops the session.
    if (session_ && (wanted != display_ || xcb_connection_has_error(session_->connection()) != 0)) {
        session_.reset();
    }
    if (!session_) {
        // A failed open leaves session_ empty, so the next call tries again.
        session_ = Session::open();
        display_ = wanted;
    }
    return session_.get();
}

// Returns whether the list was read anew. In a quiet run, the first call reads because of unread_
// and sets readAgain_; the second starts watching, reads and clears readAgain_; the third returns
// false. A change heard later causes one reading at the next call and, through readAgain_, another
// at the call after it.
bool ClientWindowWatch::refresh(bool readList) {
    const char* display = std::getenv("DISPLAY");
    const std::string wanted = display != nullptr ? display : "";
    if (session_ && heardChange()) {
        // Remembered rather than acted on, because with readList false no reading follows and the
        // events are already consumed. The next call that wants the list still sees the change.
        changed_ = true;
    }
    if (session_ && (wanted != display_ || xcb_connection_has_error(session_->connection()) != 0)) {
        session_.reset();
    }
    if (!session_) {
        session_ = Session::open();
        display_ = wanted;
        windows_.clear();
        unread_ = true;
        // The flags belong to the old connection: event selections end with it, so watching has to
        // be set up again on the new one.
        changed_ = readAgain_ = watching_ = false;
        if (!session_) {
            // Without a server, a caller that wants the list is told it is new each time, and
            // receives none.
            return readList;
        }
    }
    if (!readList || (!unread_ && !changed_ && !readAgain_)) {
        return false;
    }
    if (!unread_ && !watching_) {
        // What changes on the root from here on is heard; the windows are watched as they are read.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Sent before the list is requested, so a client list that changes during the reading
        // leaves an event for the next call to find.
        xcb_change_window_attributes(session_->connection(), session_->root(), XCB_CW_EVENT_MASK, &mask);
        watching_ = true;
    }
    // Taken from the flags before the next line clears them.
    readAgain_ = unread_ || changed_;
    unread_ = changed_ = false;
    windows_ = session_->clientWindows();
    if (watching_) {
        watch(windows_);
    }
    return true;
}

bool ClientWindowWatch::heardChange() const {
    xcb_connection_t* connection = session_->connection();
    auto& ewmh = session_->ewmh();
    // These are the properties clientWindows reads. One added there needs its atom here too, or
    // its changes go unheard. A new _NET_WM_NAME counts, while a change of _NET_ACTIVE_WINDOW on
    // the root does not.
    const xcb_atom_t read[] = {ewmh._NET_CLIENT_LIST, ewmh._NET_WM_PID,         XCB_ATOM_WM_CLASS,  ewmh._NET_WM_NAME,
                               XCB_ATOM_WM_NAME,      ewmh._NET_WM_WINDOW_TYPE, ewmh._NET_WM_STATE, ewmh.WM_PROTOCOLS};
    bool heard = false;
    // The queue is emptied even after a relevant change is found; leftover events would cause
    // another reading at a later call.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const xcb_atom_t atom = reinterpret_cast<xcb_property_notify_event_t*>(event)->atom;
            heard = heard || std::find(std::begin(read), std::end(read), atom) != std::end(read);
            break;
        }
        // A window that moved, was resized, restacked, mapped or unmapped is still listed as it was.
        case XCB_CONFIGURE_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_GRAVITY_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
            break;
        default:
            heard = true; // a window destroyed, an error (a window gone while it was watched), or anything else
            break;
        }
        std::free(event);
    }
    return heard;
}

// Each window's properties, and its end: without a window manager no one takes an ended window off the
// client list. A window that names no process matters to no caller and is not watched; an ended one
// names none, so it is not watched again.
void ClientWindowWatch::watch(const std::vector<desktop::ClientWindow>& windows) {
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (const auto& window : windows) {
        if (!window.pid) {
            continue;
        }
        xcb_change_window_attributes(session_->connection(), window.window, XCB_CW_EVENT_MASK, &mask);
    }
    // No reply is awaited here, so without the flush the requests could stay in xcb's buffer and
    // the server would not report changes.
    xcb_flush(session_->connection());
}

std::unique_ptr<Session> Session::open() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return nullptr;
    }
    std::unique_ptr<Session> session(new Session());
    session->connection_ = xcb_connect(display, &session->screen_);
    // xcb_connect reports failure through a connection in an error state, which still has to be
    // disconnected. Returning here destroys the session, and its destructor does that.
    if (session->connection_ == nullptr || xcb_connection_has_error(session->connection_)) {
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(session->connection_));
    // Steps to the screen DISPLAY names: ":0.1" gives screen_ 1 and one step. If the iterator runs
    // out first, that screen does not exist and opening fails.
    for (int index = 0; index < session->screen_ && screens.rem > 0; ++index) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return nullptr;
    }
    session->root_ = screens.data->root;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(session->connection_, &session->ewmh_);
    if (cookies == nullptr || xcb_ewmh_init_atoms_replies(&session->ewmh_, cookies, nullptr) == 0) {
        return nullptr;
    }
    // Set only once the atoms are in place, so the destructor does not wipe a structure that was
    // never filled.
    session->ewmhReady_ = true;
    const xcb_query_extension_reply_t* resources = xcb_get_extension_data(session->connection_, &xcb_res_id);
    if (resources != nullptr && resources->present != 0) {
        auto* version = xcb_res_query_version_reply(session->connection_,
                                                    xcb_res_query_version(session->connection_, 1, 2), nullptr);
        // Asking for client process ids needs version 1.2: 1.1 is refused, 1.2 and 2.0 pass.
        session->resourcesReady_ = version != nullptr && (version->server_major > 1 ||
                                                          (version->server_major == 1 && version->server_minor >= 2));
        std::free(version);
    }
    if (session->resourcesReady_) {
        // The server numbers its clients' processes as its own process namespace does. Asked about this
        // connection (any id of its range names it), it answers with our own number only when that is
        // ours too; in a sandbox or container of its own, the numbers it gives name other processes here.
        const auto own = session->clientProcesses({xcb_get_setup(session->connection_)->resource_id_base});
        session->sharesProcessNumbers_ = sharesProcessNumbers(own.front(), static_cast<int32_t>(::getpid()));
    }
    return session;
}

bool Session::sharesProcessNumbers(std::optional<int32_t> reportedForSelf, int32_t ownPID) {
    // An empty optional equals no number, so a server that could not say counts as not sharing.
    // Reported 4242 against own 4242 is true; against own 7 it is false.
    return reportedForSelf == ownPID;
}

std::optional<int32_t> Session::confirmedProcess(std::optional<uint32_t> claimed, std::optional<int32_t> owner) {
    // With owner 4242, a claim of 4242 or no claim gives 4242, and a claim of 9 gives none.
    // Without an owner the result is none, whatever the window claims.
    if (!owner || (claimed && *claimed != static_cast<uint32_t>(*owner))) {
        return std::nullopt;
    }
    return owner;
}

std::vector<std::optional<int32_t>> Session::windowProcesses(const std::vector<xcb_window_t>& windows) {
    if (!sharesProcessNumbers_) {
        // Still one empty entry per window, because clientWindows indexes the result by window
        // position.
        return std::vector<std::optional<int32_t>>(windows.size());
    }
    return clientProcesses(windows);
}

std::vector<std::optional<int32_t>> Session::clientProcesses(const std::vector<uint32_t>& windows) {
    std::vector<std::optional<int32_t>> owners(windows.size());
    if (!resourcesReady_) {
        return owners;
    }
    std::vector<xcb_res_query_client_ids_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t window : windows) {
        // Any resource of a client names that client; the server looks up whose the window is.
        const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        // One request per window, so an error for a window that has just gone empties only its own
        // entry.
        cookies.push_back(xcb_res_query_client_ids(connection_, 1, &spec));
    }
    for (size_t index = 0; index < windows.size(); ++index) {
        auto* reply = xcb_res_query_client_ids_reply(connection_, cookies[index], nullptr);
        if (reply == nullptr) {
            continue;
        }
        for (auto ids = xcb_res_query_client_ids_ids_iterator(reply); ids.rem > 0; xcb_res_client_id_value_next(&ids)) {
            if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
                xcb_res_client_id_value_value_length(ids.data) >= 1) {
                const uint32_t pid = *xcb_res_client_id_value_value(ids.data);
                // Zero names no process, and a value above INT32_MAX would turn negative in the
                // cast. Either leaves the entry empty.
                if (pid > 0 && pid <= static_cast<uint32_t>(INT32_MAX)) {
                    owners[index] = static_cast<int32_t>(pid);
                }
            }
        }
        std::free(reply);
    }
    return owners;
}

Session::~Session() {
    // The atoms structure is wiped only if open filled it. The connection is closed even when it
    // is in an error state, since xcb still holds memory for it.
    if (ewmhReady_) {
        xcb_ewmh_connection_wipe(&ewmh_);
    }
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
    }
}

std::optional<xcb_window_t> Session::activeWindow() {
    xcb_window_t window = 0;
    // A failed request and a server that reports no active window both come back as nullopt.
    if (xcb_ewmh_get_active_window_reply(&ewmh_, xcb_ewmh_get_active_window(&ewmh_, screen_), &window, nullptr) == 0 ||
        window == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return window;
}

std::vector<desktop::ClientWindow> Session::clientWindows() {
    std::vector<desktop::ClientWindow> result;
    xcb_ewmh_get_windows_reply_t list{};
    if (xcb_ewmh_get_client_list_reply(&ewmh_, xcb_ewmh_get_client_list(&ewmh_, screen_), &list, nullptr) == 0) {
        return result;
    }
    // Copied because the wipe on the next line frees the reply that list.windows points into.
    std::vector<xcb_window_t> windows(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);

    struct Cookies {
        xcb_get_property_cookie_t pid, wmClass, netName, name, type, state, protocols;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    // Waits for its own batch of replies before the property requests go out. Those then form a
    // second batch, seven per window, so 20 windows cost 140 requests but not 140 waits.
    const auto owners = windowProcesses(windows);
    for (xcb_window_t window : windows) {
        cookies.push_back(Cookies{
            xcb_ewmh_get_wm_pid(&ewmh_, window),
            xcb_icccm_get_wm_class(connection_, window),
            xcb_ewmh_get_wm_name(&ewmh_, window),
            xcb_icccm_get_wm_name(connection_, window),
            xcb_ewmh_get_wm_window_type(&ewmh_, window),
            xcb_ewmh_get_wm_state(&ewmh_, window),
            xcb_icccm_get_wm_protocols(connection_, window, ewmh_.WM_PROTOCOLS),
        });
    }

    // Every window gets an entry, even one that vanished meanwhile; fields whose reply failed keep
    // their defaults. Each successful reply is wiped after its data is copied.
    for (size_t index = 0; index < windows.size(); ++index) {
        desktop::ClientWindow info;
        info.window = windows[index];
        const Cookies& cookie = cookies[index];

        uint32_t pid = 0;
        std::optional<uint32_t> claimed;
        if (xcb_ewmh_get_wm_pid_reply(&ewmh_, cookie.pid, &pid, nullptr) != 0) {
            claimed = pid;
        }
        info.pid = confirmedProcess(claimed, owners[index]);

        xcb_icccm_get_wm_class_reply_t wmClass{};
        if (xcb_icccm_get_wm_class_reply(connection_, cookie.wmClass, &wmClass, nullptr) != 0) {
            info.wmInstance = wmClass.instance_name != nullptr ? wmClass.instance_name : "";
            info.wmClass = wmClass.class_name != nullptr ? wmClass.class_name : "";
            xcb_icccm_get_wm_class_reply_wipe(&wmClass);
        }

        xcb_ewmh_get_utf8_strings_reply_t netName{};
        if (xcb_ewmh_get_wm_name_reply(&ewmh_, cookie.netName, &netName, nullptr) != 0) {
            // The string comes with a length and no promised terminator, so it is assigned by
            // length.
            info.title.assign(netName.strings, netName.strings_len);
            xcb_ewmh_get_utf8_strings_reply_wipe(&netName);
        }
        xcb_icccm_get_text_property_reply_t name{};
        if (xcb_icccm_get_wm_name_reply(connection_, cookie.name, &name, nullptr) != 0) {
            // WM_NAME is only a fallback for an empty _NET_WM_NAME, but its reply is collected
            // either way, or xcb would keep it stored.
            if (info.title.empty()) {
                info.title.assign(name.name, name.name_len);
            }
            xcb_icccm_get_text_property_reply_wipe(&name);
        }

        // The first window type is the one that counts; a window without one is a normal window.
        bool normal = true;
        xcb_ewmh_get_atoms_reply_t types{};
        if (xcb_ewmh_get_wm_window_type_reply(&ewmh_, cookie.type, &types, nullptr) != 0) {
            if (types.atoms_len > 0) {
                // A list of dock then normal is not normal, as only the first entry is compared. A
                // dialog passes, and an empty list leaves the default of true.
                normal = types.atoms[0] == ewmh_._NET_WM_WINDOW_TYPE_NORMAL ||
                         types.atoms[0] == ewmh_._NET_WM_WINDOW_TYPE_DIALOG;
            }
            xcb_ewmh_get_atoms_reply_wipe(&types);
        }
        bool skipTaskbar = false;
        xcb_ewmh_get_atoms_reply_t states{};
        if (xcb_ewmh_get_wm_state_reply(&ewmh_, cookie.state, &states, nullptr) != 0) {
            skipTaskbar = std::find(states.atoms, states.atoms + states.atoms_len, ewmh_._NET_WM_STATE_SKIP_TASKBAR) !=
                          states.atoms + states.atoms_len;
            xcb_ewmh_get_atoms_reply_wipe(&states);
        }
        info.showsInTaskbar = normal && !skipTaskbar;

        xcb_icccm_get_wm_protocols_reply_t protocols{};
        if (xcb_icccm_get_wm_protocols_reply(connection_, cookie.protocols, &protocols, nullptr) != 0) {
            info.takesPing = std::find(protocols.atoms, protocols.atoms + protocols.atoms_len, ewmh_._NET_WM_PING) !=
                             protocols.atoms + protocols.atoms_len;
            xcb_icccm_get_wm_protocols_reply_wipe(&protocols);
        }
        result.push_back(std::move(info));
    }
    return result;
}

void Session::sync() {
    // The server handles a connection's requests in order, so the answer to this small query shows
    // that the earlier ones were processed. A failed connection gives null, which free accepts.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

} // namespace zorv::platform::x11
