/*
 * Finds the process behind a session-bus name and brings a process's window forward on X11. The
 * lookup makes up to two blocking calls to the bus daemon; activation searches the session's
 * windows for the pid and sends a request to the window manager. A pid found by name can be handed
 * to `activate`, which refuses the 0 that stands for an unknown owner.
 */
#include "ZorvPlatform/AppActivation.hpp"
#include "ZorvPlatform/linux/SessionBus.hpp"
#include "ZorvPlatform/linux/X11Session.hpp"

namespace zorv::platform {
namespace {

constexpr int busCallTimeoutMilliseconds = 2000;

// One call to the bus daemon about a name; none when it fails (no owner, no answer).
GVariant* askBusDaemon(GDBusConnection* connection, const char* method, const std::string& name,
                       const GVariantType* replyType) {
    return g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, g_variant_new("(s)", name.c_str()), replyType,
                                       G_DBUS_CALL_FLAGS_NONE, busCallTimeoutMilliseconds, nullptr, nullptr);
}

class DesktopAppActivation final : public AppActivation {
public:
    std::optional<std::int32_t> sessionBusNameOwner(const std::string& name) override {
        GDBusConnection* connection = linux_impl::sessionBus();
        // A malformed name gives none here, before any call is made.
        if (connection == nullptr || !g_dbus_is_name(name.c_str())) {
            return std::nullopt;
        }
        GVariant* reply = askBusDaemon(connection, "NameHasOwner", name, G_VARIANT_TYPE("(b)"));
        if (reply == nullptr) {
            return std::nullopt;
        }
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        if (!owned) {
            return std::nullopt;
        }
        // None means that the name has no owner or the daemon didn't answer; 0 means it is owned
        // but the pid is unknown, for instance because the owner left between the two calls.
        std::int32_t owner = 0;
        if (GVariant* pidReply = askBusDaemon(connection, "GetConnectionUnixProcessID", name, G_VARIANT_TYPE("(u)"))) {
            guint32 pid = 0;
            g_variant_get(pidReply, "(u)", &pid);
            g_variant_unref(pidReply);
            owner = static_cast<std::int32_t>(pid);
        }
        return owner;
    }

    bool activate(std::int32_t pid) override {
        if (pid <= 0) {
            return false;
        }
        auto session = x11::Session::open();
        if (!session) {
            return false;
        }
        std::optional<xcb_window_t> chosen;
        for (const auto& window : session->clientWindows()) {
            if (window.pid != pid) {
                continue;
            }
            // The first window of the process is a fallback, and the first one shown in the
            // taskbar replaces it and ends the search. With a hidden helper window listed before
            // the main window, the main window is chosen.
            if (!chosen || window.showsInTaskbar) {
                chosen = window.window;
            }
            if (window.showsInTaskbar) {
                break;
            }
        }
        if (!chosen) {
            return false;
        }
        // This source type marks the request as a direct user action, as from a pager, which a
        // window manager may treat differently from an application's own request. The result tells
        // that the request was made, not that it was granted.
        xcb_ewmh_request_change_active_window(&session->ewmh(), session->screen(), *chosen,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_NONE);
        session->sync();
        return true;
    }
};

} // namespace

std::shared_ptr<AppActivation> makeAppActivation() {
    return std::make_shared<DesktopAppActivation>();
}

} // namespace zorv::platform
