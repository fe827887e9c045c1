#include "ZorvPlatform/FrontmostApplication.hpp"
#include "ZorvPlatform/linux/X11Session.hpp"

#include <cstdlib>
#include <glib.h>

namespace zorv::platform {
namespace {

class X11FrontmostApplicationObserver;

// A GLib source that turns when the X connection has events, queued by xcb or waiting on the socket.
struct EventSource {
    GSource base;
    X11FrontmostApplicationObserver* owner;
    gpointer socket; // the connection's descriptor as the source polls it
};

class X11FrontmostApplicationObserver final : public FrontmostApplicationObserver {
public:
    X11FrontmostApplicationObserver(std::unique_ptr<x11::Session> session, Handler handler);
    ~X11FrontmostApplicationObserver() override;

    bool hasEvents(bool readSocket);
    bool dispatchEvents();

private:
    void activeWindowMayHaveChanged();

    std::unique_ptr<x11::Session> session_;
    Handler handler_;
    GSource* source_ = nullptr;
    bool activeChanged_ = false;
    std::optional<xcb_window_t> lastActive_;
};

gboolean prepareSource(GSource* source, gint* timeout) {
    *timeout = -1;
    return reinterpret_cast<EventSource*>(source)->owner->hasEvents(false);
}

gboolean checkSource(GSource* source) {
    // The socket is read only when the poll found something there (at most loop checks nothing came);
    // what came with a reply read meanwhile already waits in the queue.
    auto* events = reinterpret_cast<EventSource*>(source);
    return events->owner->hasEvents(g_source_query_unix_fd(source, events->socket) != 0);
}

gboolean dispatchSource(GSource* source, GSourceFunc, gpointer) {
    return reinterpret_cast<EventSource*>(source)->owner->dispatchEvents() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

GSourceFuncs sourceFuncs = {prepareSource, checkSource, dispatchSource, nullptr, nullptr, nullptr};

X11FrontmostApplicationObserver::X11FrontmostApplicationObserver(std::unique_ptr<x11::Session> session, Handler handler)
    : session_(std::move(session)), handler_(std::move(handler)) {
    xcb_connection_t* connection = session_->connection();
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, session_->root(), XCB_CW_EVENT_MASK, &mask);
    // The window active now is the starting point: only a change from it is told.
    lastActive_ = session_->activeWindow();
    source_ = g_source_new(&sourceFuncs, sizeof(EventSource));
    reinterpret_cast<EventSource*>(source_)->owner = this;
    reinterpret_cast<EventSource*>(source_)->socket = g_source_add_unix_fd(
        source_, xcb_get_file_descriptor(connection), static_cast<GIOCondition>(G_IO_IN | G_IO_ERR | G_IO_HUP));
    g_source_attach(source_, g_main_context_default());
}

X11FrontmostApplicationObserver::~X11FrontmostApplicationObserver() {
    g_source_destroy(source_);
    g_source_unref(source_);
}

bool X11FrontmostApplicationObserver::hasEvents(bool readSocket) {
    xcb_connection_t* connection = session_->connection();
    while (xcb_generic_event_t* event =
               readSocket ? xcb_poll_for_event(connection) : xcb_poll_for_queued_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window == session_->root() && notify->atom == session_->ewmh()._NET_ACTIVE_WINDOW) {
                activeChanged_ = true;
            }
        }
        std::free(event);
    }
    // A broken connection also dispatches, so the source can remove itself.
    return activeChanged_ || xcb_connection_has_error(connection) != 0;
}

bool X11FrontmostApplicationObserver::dispatchEvents() {
    const bool healthy = xcb_connection_has_error(session_->connection()) == 0;
    if (healthy && activeChanged_) {
        activeChanged_ = false;
        activeWindowMayHaveChanged(); // may release this observer: nothing of it is touched after
    }
    return healthy;
}

void X11FrontmostApplicationObserver::activeWindowMayHaveChanged() {
    const std::optional<xcb_window_t> active = session_->activeWindow();
    if (active == lastActive_) {
        return; // the property was set again to the same window
    }
    lastActive_ = active;
    std::optional<std::int32_t> pid;
    if (active) {
        std::uint32_t claimedPID = 0;
        std::optional<std::uint32_t> claimed;
        if (xcb_ewmh_get_wm_pid_reply(&session_->ewmh(), xcb_ewmh_get_wm_pid(&session_->ewmh(), *active), &claimedPID,
                                      nullptr) != 0) {
            claimed = claimedPID;
        }
        pid = x11::Session::confirmedProcess(claimed, session_->windowProcesses({*active}).front());
    }
    // The handler may release this observer; nothing of it is touched afterwards.
    Handler handler = handler_;
    handler(pid);
}

} // namespace

std::unique_ptr<FrontmostApplicationObserver>
observeFrontmostApplication(FrontmostApplicationObserver::Handler handler) {
    auto session = x11::Session::open();
    if (!session) {
        return nullptr;
    }
    return std::make_unique<X11FrontmostApplicationObserver>(std::move(session), std::move(handler));
}

} // namespace zorv::platform
