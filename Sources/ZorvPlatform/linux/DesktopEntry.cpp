#include "ZorvPlatform/DesktopEntry.hpp"

#include <glib.h>

namespace zorv::platform::desktop {

std::optional<std::string> entryValue(const std::filesystem::path& file, const std::string& key) {
    GKeyFile* keyFile = g_key_file_new();
    std::optional<std::string> value;
    if (g_key_file_load_from_file(keyFile, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* text = g_key_file_get_string(keyFile, G_KEY_FILE_DESKTOP_GROUP, key.c_str(), nullptr)) {
            value = text;
            g_free(text);
        }
    }
    g_key_file_free(keyFile);
    return value;
}

} // namespace zorv::platform::desktop
