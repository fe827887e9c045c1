/*
 * Carries pairs of strings between programs as one D-Bus signal on the session bus. Posting emits
 * the signal with a name and an object; a subscription receives the signal whatever name it
 * carries and compares that name itself before it calls its observer. Without a session bus,
 * posting does nothing and observing returns null.
 */
#include "ZorvPlatform/Announcements.hpp"

#include "SessionBus.hpp"

namespace zorv::platform {
namespace {

constexpr const char* objectPath = "/com/vantorel/Suite";
constexpr const char* interfaceName = "com.vantorel.Suite";
constexpr const char* memberName = "Notify";

class Subscription final : public Announcements::Observation {
public:
    Subscription(GDBusConnection* connection, std::string name, Announcements::Observer observer)
        : connection_(G_DBUS_CONNECTION(g_object_ref(connection))), name_(std::move(name)),
          observer_(std::move(observer)) {
        // The null sender accepts the signal from any connection. `this` is registered without a
        // reference or a free function, so the object must stay at its address until the
        // destructor unsubscribes.
        id_ = g_dbus_connection_signal_subscribe(connection_, nullptr, interfaceName, memberName, objectPath, nullptr,
                                                 G_DBUS_SIGNAL_FLAGS_NONE, &Subscription::deliver, this, nullptr);
    }
    ~Subscription() override {
        g_dbus_connection_signal_unsubscribe(connection_, id_);
        g_object_unref(connection_);
    }

private:
    static void deliver(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        gpointer self) {
        // Any program can emit this signal with other contents, and unpacking a variant with a
        // format that doesn't match its type is an error in GLib.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) {
            return;
        }
        const gchar* name = nullptr;
        const gchar* object = nullptr;
        // "&s" borrows the strings from `parameters`: nothing is freed here, and the pointers last
        // only as long as the delivery.
        g_variant_get(parameters, "(&s&s)", &name, &object);
        auto* subscription = static_cast<Subscription*>(self);
        if (subscription->name_ == name) {
            subscription->observer_(name, object);
        }
    }

    GDBusConnection* connection_;
    std::string name_;
    Announcements::Observer observer_;
    guint id_ = 0;
};

class DBusAnnouncements final : public Announcements {
public:
    void post(const std::string& name, const std::string& object) override {
        GDBusConnection* connection = linux_impl::sessionBus();
        if (connection == nullptr) {
            return;
        }
        g_dbus_connection_emit_signal(connection, nullptr, objectPath, interfaceName, memberName,
                                      g_variant_new("(ss)", name.c_str(), object.c_str()), nullptr);
        // Emitting only queues the message. Waiting until it is written lets a program post and
        // exit at once.
        g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    }

    std::unique_ptr<Observation> observe(const std::string& name, Observer observer) override {
        GDBusConnection* connection = linux_impl::sessionBus();
        if (connection == nullptr) {
            return nullptr;
        }
        return std::make_unique<Subscription>(connection, name, std::move(observer));
    }
};

} // namespace

Announcements& Announcements::system() {
    static DBusAnnouncements announcements;
    return announcements;
}

} // namespace zorv::platform
