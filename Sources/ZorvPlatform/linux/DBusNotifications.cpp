/*
 * Shows desktop notifications through the session bus's notification service and reports what
 * becomes of them. `notify` sends its request without waiting, and its callback later gets the id
 * the server chose, or none on failure. `observe` returns an object that holds one subscription
 * for invoked actions and one for closed notifications, and those events carry the same ids.
 * Answers and signals are delivered through GLib's main context, so a main loop has to run for
 * them to arrive.
 */
#include "ZorvPlatform/Notifications.hpp"

#include "SessionBus.hpp"
#include "ZorvPlatform/MainLoop.hpp"

namespace zorv::platform {
namespace {

constexpr const char* serverName = "org.freedesktop.Notifications";
constexpr const char* serverPath = "/org/freedesktop/Notifications";
constexpr const char* serverInterface = "org.freedesktop.Notifications";
// How long a server may take to answer `Notify` before the notification counts as not shown.
constexpr int notifyTimeoutMilliseconds = 5000;

// Packs the arguments in the order `Notify` expects; the empty string is the icon. The returned
// variant is floating, so the D-Bus call it is passed to takes ownership and the caller doesn't
// release it.
GVariant* notifyParameters(const Notifications::Message& message) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (const auto& action : message.actions) {
        // Keys and labels alternate in one flat array: two actions make four strings, key, label,
        // key, label.
        g_variant_builder_add(&actions, "s", action.key.c_str());
        g_variant_builder_add(&actions, "s", action.label.c_str());
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    if (message.playsDefaultSound) {
        g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string("message-new-instant"));
    }
    // The body is read as markup by most servers: a process name such as "<i>x</i>" or "a & b" is
    // shown as written, never as formatting or a link.
    gchar* body = g_markup_escape_text(message.body.c_str(), -1);
    // -1: the server's own display time.
    GVariant* parameters = g_variant_new("(susssasa{sv}i)", message.appName.c_str(), message.replacesID, "",
                                         message.title.c_str(), body, &actions, &hints, -1);
    // The variant holds its own copy of the body and has used up both builders, so only the
    // escaped text is left to free.
    g_free(body);
    return parameters;
}

// Completes the call started by `notify` and owns the callback that was allocated for it, so it
// deletes it whether the call succeeded or not. An error or a timeout leaves the reply null, and
// the callback then gets no id.
void notifyAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    auto* shown = static_cast<Notifications::Shown*>(data);
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    std::optional<std::uint32_t> id;
    if (reply != nullptr) {
        guint32 value = 0;
        // The call named "(u)" as its reply type, so a reply of another type has already turned
        // into a failure and this format always fits.
        g_variant_get(reply, "(u)", &value);
        g_variant_unref(reply);
        id = value;
    }
    if (*shown) {
        (*shown)(id);
    }
    delete shown;
}

// One signal subscription; GLib owns the copy of the callbacks and frees it once no delivery can
// still reach it.
class SignalSubscription {
public:
    SignalSubscription(GDBusConnection* connection, const char* member, GDBusSignalCallback deliver,
                       Notifications::Events events)
        : connection_(G_DBUS_CONNECTION(g_object_ref(connection))) {
        // Naming the sender limits deliveries to signals from the service's owner on the bus. Each
        // subscription allocates its own copy of the callbacks, which GLib passes to `deliver` as
        // its data and hands to `release` at the end.
        id_ = g_dbus_connection_signal_subscribe(connection_, serverName, serverInterface, member, serverPath, nullptr,
                                                 G_DBUS_SIGNAL_FLAGS_NONE, deliver,
                                                 new Notifications::Events(std::move(events)), &release);
    }
    ~SignalSubscription() {
        g_dbus_connection_signal_unsubscribe(connection_, id_);
        g_object_unref(connection_);
    }
    // A copy would unsubscribe the same id and drop the same connection reference a second time.
    SignalSubscription(const SignalSubscription&) = delete;
    SignalSubscription& operator=(const SignalSubscription&) = delete;

private:
    static void release(gpointer data) { delete static_cast<Notifications::Events*>(data); }

    GDBusConnection* connection_;
    guint id_ = 0;
};

void deliverAction(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                   gpointer data) {
    // The type is checked first because the format below must match the contents exactly.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        return;
    }
    guint32 id = 0;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &key);
    const auto& events = *static_cast<Notifications::Events*>(data);
    // Either callback may be left empty by an observer that wants only the other event.
    if (events.actionInvoked) {
        events.actionInvoked(id, key);
    }
}

void deliverClosed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                   gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        return;
    }
    guint32 id = 0;
    // Unpacked because the format has to cover the whole tuple; the reason isn't passed on.
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    const auto& events = *static_cast<Notifications::Events*>(data);
    if (events.closed) {
        events.closed(id);
    }
}

class Subscriptions final : public Notifications::Observation {
public:
    Subscriptions(GDBusConnection* connection, const Notifications::Events& events)
        : actions_(connection, "ActionInvoked", &deliverAction, events),
          closed_(connection, "NotificationClosed", &deliverClosed, events) {}

private:
    SignalSubscription actions_;
    SignalSubscription closed_;
};

class DBusNotifications final : public Notifications {
public:
    void notify(const Message& message, Shown shown) override {
        GDBusConnection* connection = linux_impl::sessionBus();
        if (connection == nullptr) {
            // A missing bus is reported through the main loop, as a failed call would be: the
            // callback runs with no id.
            mainloop::schedule(std::chrono::milliseconds(0), [shown = std::move(shown)] {
                if (shown) {
                    shown(std::nullopt);
                }
            });
            return;
        }
        // The allocated callback belongs to `notifyAnswered` from here on, which GLib calls once
        // for each call.
        g_dbus_connection_call(connection, serverName, serverPath, serverInterface, "Notify", notifyParameters(message),
                               G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, notifyTimeoutMilliseconds, nullptr,
                               &notifyAnswered, new Shown(std::move(shown)));
    }

    std::unique_ptr<Observation> observe(Events events) override {
        GDBusConnection* connection = linux_impl::sessionBus();
        if (connection == nullptr) {
            return nullptr;
        }
        return std::make_unique<Subscriptions>(connection, events);
    }
};

} // namespace

Notifications& Notifications::system() {
    static DBusNotifications notifications;
    return notifications;
}

} // namespace zorv::platform
