/*
 * Reads the window manager's title bar double-click setting through GSettings and translates its
 * value to an action name, with none when the schema or key is not installed.
 */
#include "ZorvPlatform/DesktopPreferences.hpp"

#include <gio/gio.h>

namespace zorv::platform::desktopPreferences {
namespace {

constexpr const char* windowManagerSchema = "org.gnome.desktop.wm.preferences";
constexpr const char* doubleClickKey = "action-double-click-titlebar";

} // namespace

std::string titlebarDoubleClickActionFromSetting(std::string_view setting) {
    if (setting == "minimize") {
        return "Minimize";
    }
    if (setting == "none") {
        return "None";
    }
    // Every other value ends here, so "toggle-maximize", "lower" and an empty string all give
    // "Maximize".
    return "Maximize";
}

std::optional<std::string> titlebarDoubleClickAction() {
    // GSettings aborts on an unknown schema or key, so both are looked up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) {
        return std::nullopt;
    }
    // TRUE searches the parent sources too, so a schema installed system-wide is found behind a
    // per-user one.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, windowManagerSchema, TRUE);
    if (schema == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> result;
    if (g_settings_schema_has_key(schema, doubleClickKey)) {
        // The settings object is built from the schema just checked, with the default backend and
        // the schema's own path.
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        gchar* value = g_settings_get_string(settings, doubleClickKey);
        if (value != nullptr) {
            result = titlebarDoubleClickActionFromSetting(value);
            g_free(value);
        }
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return result;
}

} // namespace zorv::platform::desktopPreferences
