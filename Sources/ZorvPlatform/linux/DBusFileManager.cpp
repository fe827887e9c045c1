#include "ZorvPlatform/FileManager.hpp"

#include <cstdlib>
#include <gio/gio.h>

namespace zorv::platform {
namespace {

// Whether a session bus is there to reach; without it GLib might try to start one through X11.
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

class DBusFileManager final : public FileManager {
public:
    bool showItems(const std::vector<std::filesystem::path>& items) override {
        if (items.empty() || !sessionBusConfigured()) {
            return false;
        }
        GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (connection == nullptr) {
            return false;
        }
        GVariantBuilder uris;
        g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
        for (const auto& item : items) {
            gchar* uri = g_filename_to_uri(std::filesystem::absolute(item).c_str(), nullptr, nullptr);
            if (uri != nullptr) {
                g_variant_builder_add(&uris, "s", uri);
                g_free(uri);
            }
        }
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        g_object_unref(connection);
        if (reply == nullptr) {
            return false;
        }
        g_variant_unref(reply);
        return true;
    }
};

} // namespace

std::shared_ptr<FileManager> FileManager::system() {
    static auto manager = std::make_shared<DBusFileManager>();
    return manager;
}

} // namespace zorv::platform
