/*
 * Asks GIO for the default application for folders and reads its details while the info object,
 * which owns the returned strings, is still referenced.
 */
#include "ZorvPlatform/FileManager.hpp"

#include <cstring>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace zorv::platform {

std::optional<FolderOpener> folderOpener() {
    GAppInfo* info = g_app_info_get_default_for_type("inode/directory", FALSE);
    if (info == nullptr) {
        return std::nullopt;
    }
    FolderOpener opener;
    if (const char* id = g_app_info_get_id(info)) {
        opener.id = id;
    }
    const char* name = g_app_info_get_display_name(info);
    // The id is filled in first because it stands in for a missing or empty display name.
    opener.name = name != nullptr && *name != '\0' ? name : opener.id;
    // Only applications described by a desktop file have categories.
    if (G_IS_DESKTOP_APP_INFO(info)) {
        const char* categories = g_desktop_app_info_get_categories(G_DESKTOP_APP_INFO(info));
        opener.isWebBrowser = categories != nullptr && std::strstr(categories, "WebBrowser") != nullptr;
    }
    g_object_unref(info);
    return opener;
}

} // namespace zorv::platform
