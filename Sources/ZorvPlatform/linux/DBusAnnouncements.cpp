#include "ZorvPlatform/Announcements.hpp"

#include <cstdlib>
#include <filesystem>
#include <gio/gio.h>
#include <mutex>

namespace zorv::platform {
namespace {

constexpr const char* objectPath = "/com/vantorel/Suite";
constexpr const char* interfaceName = "com.vantorel.Suite";
constexpr const char* memberName = "Notify";

// Whether a session bus is there to reach. Without this check GLib may try to start one through
// X11 autolaunch, which a command-line run must never do.
bool sessionBusConfigured() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') {
        return true;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
    }
    return false;
}

class Subscription final : public Announcements::Observation {
public:
    Subscription(GDBusConnection* connection, std::string name, Announcements::Observer observer)
        : connection_(G_DBUS_CONNECTION(g_object_ref(connection))), name_(std::move(name)),
          observer_(std::move(observer)) {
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
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) {
            return;
        }
        const gchar* name = nullptr;
        const gchar* object = nullptr;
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
        GDBusConnection* connection = sessionBus();
        if (connection == nullptr) {
            return;
        }
        g_dbus_connection_emit_signal(connection, nullptr, objectPath, interfaceName, memberName,
                                      g_variant_new("(ss)", name.c_str(), object.c_str()), nullptr);
        g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    }

    std::unique_ptr<Observation> observe(const std::string& name, Observer observer) override {
        GDBusConnection* connection = sessionBus();
        if (connection == nullptr) {
            return nullptr;
        }
        return std::make_unique<Subscription>(connection, name, std::move(observer));
    }

private:
    // One connection for the program's life, made on first use.
    GDBusConnection* sessionBus() {
        std::lock_guard lock(mutex_);
        if (connection_ == nullptr && !tried_) {
            tried_ = true;
            if (sessionBusConfigured()) {
                connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
            }
        }
        return connection_;
    }

    std::mutex mutex_; // guards the lazily made connection
    GDBusConnection* connection_ = nullptr;
    bool tried_ = false;
};

} // namespace

Announcements& Announcements::system() {
    static DBusAnnouncements announcements;
    return announcements;
}

} // namespace zorv::platform
