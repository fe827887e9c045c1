/*
 * Stands in for the desktop's notification service so that a test can see what was sent and answer
 * it. The constructor connects, registers the object and claims the name; `handle` then unpacks
 * and records each `Notify` and replies with an id, which the test passes to `invokeAction` or
 * `close`. Incoming calls are handled only while the main context runs, so a test has to run it
 * before it looks at `calls()`. A test should check `ready()` first, as the signals need a live
 * connection.
 */
#pragma once

// A desktop notification server for tests, on the test's private session bus: it owns
// org.freedesktop.Notifications on a connection of its own, records every `Notify` and sends the
// signals a user's click would. Served by the default main context; header-only so only the test
// programs that link GIO include it.
#include <cstdint>
#include <cstdlib>
#include <gio/gio.h>
#include <optional>
#include <string>
#include <vector>

namespace zorv::testing {

class FakeNotificationServer {
public:
    struct Call {
        std::string appName;
        std::uint32_t replacesID = 0;
        std::string title;
        std::string body;
        std::vector<std::string> actions;     // key, label, key, label …
        std::optional<std::string> soundName; // the "sound-name" hint
    };

    // Connects and asks for the server's name; `ready()` tells whether it got it.
    FakeNotificationServer() {
        // Without a session bus the object stays idle: no connection, and `ready()` is false.
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (address == nullptr) {
            return;
        }
        // Opens a connection of its own instead of the process-wide shared one, so the server and
        // the code under test are separate clients of the bus. A failure shows only as a null
        // result.
        connection_ = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (connection_ == nullptr) {
            return;
        }
        // The registration keeps its own reference to the interface description, so the parsed
        // node can be released right after it.
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
        static const GDBusInterfaceVTable vtable{&FakeNotificationServer::handle, nullptr, nullptr, {}};
        registration_ = g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications",
                                                          node->interfaces[0], &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        // Asked for only once the object is registered, so a client that sees the name also finds
        // the object behind it. With flag 4 a name that is already taken gives the answer 3
        // instead of a place in the queue, and `owned_` stays false.
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.Notifications", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply != nullptr) {
            guint32 answer = 0;
            g_variant_get(reply, "(u)", &answer);
            owned_ = answer == 1; // primary owner
            g_variant_unref(reply);
        }
    }

    ~FakeNotificationServer() {
        if (connection_ != nullptr) {
            // Unregistered before the connection closes, because the registration holds a bare
            // `this`.
            g_dbus_connection_unregister_object(connection_, registration_);
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
    }

    // A copy would release the same connection a second time, and GDBus would still call the
    // original object.
    FakeNotificationServer(const FakeNotificationServer&) = delete;
    FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

    bool ready() const { return owned_; }
    const std::vector<Call>& calls() const { return calls_; }
    // The id of the newest notification shown.
    std::uint32_t lastID() const { return lastID_; }

    // The user chose a button of notification `id`.
    void invokeAction(std::uint32_t id, const std::string& key) {
        // The id and key go out as given, without a look at `calls_`; a key is the first of each
        // pair in `Call::actions`.
        emit("ActionInvoked", g_variant_new("(us)", id, key.c_str()));
    }
    // The notification went away (reason 2: dismissed by the user).
    void close(std::uint32_t id) { emit("NotificationClosed", g_variant_new("(uu)", id, 2u)); }

private:
    // GDBus checks incoming calls against this description, so the argument types here have to
    // match the format string in `handle`.
    static constexpr const char* introspection =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
        "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
        "</interface></node>";

    // Static because GDBus takes a plain function pointer; `data` is the `this` given at
    // registration. Each path through it answers the invocation exactly once.
    static void handle(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeNotificationServer*>(data);
        if (g_strcmp0(method, "Notify") != 0) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", "");
            return;
        }
        Call call;
        const gchar* appName = nullptr;
        const gchar* icon = nullptr;
        const gchar* title = nullptr;
        const gchar* body = nullptr;
        GVariantIter* actions = nullptr;
        GVariantIter* hints = nullptr;
        gint32 timeout = 0;
        // `&s` lends pointers into `parameters`, which are copied into `call` below, while `as`
        // and `a{sv}` create iterators that have to be freed here.
        g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &appName, &call.replacesID, &icon, &title, &body, &actions,
                      &hints, &timeout);
        call.appName = appName;
        call.title = title;
        call.body = body;
        const gchar* action = nullptr;
        while (g_variant_iter_next(actions, "&s", &action)) {
            call.actions.emplace_back(action);
        }
        g_variant_iter_free(actions);
        const gchar* hintName = nullptr;
        GVariant* hintValue = nullptr;
        // The name is only lent, but each value comes as a new reference, so it is released for
        // every hint, wanted or not.
        while (g_variant_iter_next(hints, "{&sv}", &hintName, &hintValue)) {
            // A hint may hold any type, so a "sound-name" that is not a string is passed over and
            // `soundName` stays empty.
            if (g_strcmp0(hintName, "sound-name") == 0 && g_variant_is_of_type(hintValue, G_VARIANT_TYPE_STRING)) {
                call.soundName = g_variant_get_string(hintValue, nullptr);
            }
            g_variant_unref(hintValue);
        }
        g_variant_iter_free(hints);
        // A replaced notification keeps its id, as real servers do.
        const std::uint32_t id = call.replacesID != 0 ? call.replacesID : ++self->lastID_;
        // Recorded before the reply, so a client that has its id is already in `calls()`. Two new
        // notifications get 1 and 2; replacing 1 then returns 1, adds a third call and leaves
        // `lastID_` at 2.
        self->calls_.push_back(std::move(call));
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    }

    void emit(const char* member, GVariant* parameters) {
        // With a null destination the signal goes to every client that listens for it. The call
        // takes over the floating `parameters`, so callers do not release them.
        g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", member, parameters, nullptr);
        // Waits until the signal has been written out; the receiver still has to run its own loop
        // to see it.
        g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
    }

    GDBusConnection* connection_ = nullptr;
    guint registration_ = 0;
    bool owned_ = false;
    // Raised before use, so the first id is 1 and 0 stays free to mean that nothing is replaced.
    std::uint32_t lastID_ = 0;
    std::vector<Call> calls_;
};

} // namespace zorv::testing
