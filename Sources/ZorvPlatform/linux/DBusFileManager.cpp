/*
 * Asks the desktop's file manager over the session bus to show the given items, in one blocking
 * call that carries their file URIs. The result is true only when a reply came; an empty list, no
 * bus or a failed call gives false.
 */
#include "ZorvPlatform/FileManager.hpp"

#include "SessionBus.hpp"

#include <filesystem>

namespace zorv::platform {
namespace {

class DBusFileManager final : public FileManager {
public:
    bool showItems(const std::vector<std::filesystem::path>& items) override {
        GDBusConnection* connection = linux_impl::sessionBus();
        if (items.empty() || connection == nullptr) {
            return false;
        }
        GVariantBuilder uris;
        g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
        for (const auto& item : items) {
            // The conversion accepts only absolute paths; an item it can't convert is left out of
            // the list.
            gchar* uri = g_filename_to_uri(std::filesystem::absolute(item).c_str(), nullptr, nullptr);
            if (uri != nullptr) {
                g_variant_builder_add(&uris, "s", uri);
                g_free(uri);
            }
        }
        // The parameters take over the builder's contents and the call takes over the parameters,
        // so only the reply is released here.
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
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
