// The GLib, GObject and GIO calls of the platform layer, through libgio-2.0.so.0 (which brings
// libgobject and libglib with it) opened at the first of them. Linked into the image, GLib and GObject
// set up their type system, quarks and hash tables before `main` on every start, about a third of a
// command's start-up time, although only the commands that talk to the session bus, the trash, the
// desktop's applications or its settings use them. Without the library every call answers as GIO does
// on failure (no object, no value, false), with no error set; the callers already handle both.

#include "LazyLibrary.hpp"

#include <cstdarg>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {
zorv::platform::lazy::LazyLibrary libgio{"libgio-2.0.so.0"};
} // namespace

extern "C" {

// Memory, strings and containers.
ZORV_LAZY_CALL(libgio, void, g_free, void(), (gpointer memory), (memory))
ZORV_LAZY_CALL(libgio, int, g_strcmp0, 0, (const char* left, const char* right), (left, right))
ZORV_LAZY_CALL(libgio, gboolean, g_str_equal, FALSE, (gconstpointer left, gconstpointer right), (left, right))
ZORV_LAZY_CALL(libgio, guint, g_str_hash, 0, (gconstpointer text), (text))
ZORV_LAZY_CALL(libgio, void, g_list_free_full, void(), (GList * list, GDestroyNotify release), (list, release))
ZORV_LAZY_CALL(libgio, GHashTable*, g_hash_table_new, nullptr, (GHashFunc hash, GEqualFunc equal), (hash, equal))
ZORV_LAZY_CALL(libgio, gboolean, g_hash_table_insert, FALSE, (GHashTable * table, gpointer key, gpointer value),
               (table, key, value))
ZORV_LAZY_CALL(libgio, void, g_hash_table_unref, void(), (GHashTable * table), (table))
ZORV_LAZY_CALL(libgio, void, g_error_free, void(), (GError * error), (error))
ZORV_LAZY_CALL(libgio, void, g_clear_error, void(), (GError * *error), (error))
ZORV_LAZY_CALL(libgio, gchar*, g_filename_to_uri, nullptr,
               (const gchar* filename, const gchar* hostname, GError** error), (filename, hostname, error))

// Key files.
ZORV_LAZY_CALL(libgio, GKeyFile*, g_key_file_new, nullptr, (void), ())
ZORV_LAZY_CALL(libgio, void, g_key_file_free, void(), (GKeyFile * file), (file))
ZORV_LAZY_CALL(libgio, void, g_key_file_unref, void(), (GKeyFile * file), (file))
ZORV_LAZY_CALL(libgio, gboolean, g_key_file_load_from_file, FALSE,
               (GKeyFile * file, const gchar* path, GKeyFileFlags flags, GError** error), (file, path, flags, error))
ZORV_LAZY_CALL(libgio, gchar*, g_key_file_get_locale_string, nullptr,
               (GKeyFile * file, const gchar* group, const gchar* key, const gchar* locale, GError** error),
               (file, group, key, locale, error))

// The main context and its sources.
ZORV_LAZY_CALL(libgio, GMainContext*, g_main_context_default, nullptr, (void), ())
ZORV_LAZY_CALL(libgio, GSource*, g_source_new, nullptr, (GSourceFuncs * functions, guint size), (functions, size))
ZORV_LAZY_CALL(libgio, GSource*, g_timeout_source_new, nullptr, (guint interval), (interval))
ZORV_LAZY_CALL(libgio, gpointer, g_source_add_unix_fd, nullptr, (GSource * source, gint fd, GIOCondition events),
               (source, fd, events))
ZORV_LAZY_CALL(libgio, void, g_source_set_callback, void(),
               (GSource * source, GSourceFunc function, gpointer data, GDestroyNotify release),
               (source, function, data, release))
ZORV_LAZY_CALL(libgio, guint, g_source_attach, 0, (GSource * source, GMainContext* context), (source, context))
ZORV_LAZY_CALL(libgio, void, g_source_destroy, void(), (GSource * source), (source))
ZORV_LAZY_CALL(libgio, void, g_source_unref, void(), (GSource * source), (source))
ZORV_LAZY_CALL(libgio, gboolean, g_spawn_async, FALSE,
               (const gchar* folder, gchar** argv, gchar** environment, GSpawnFlags flags, GSpawnChildSetupFunc setup,
                gpointer data, GPid* child, GError** error),
               (folder, argv, environment, flags, setup, data, child, error))

// Objects and types.
ZORV_LAZY_CALL(libgio, gpointer, g_object_ref, nullptr, (gpointer object), (object))
ZORV_LAZY_CALL(libgio, void, g_object_unref, void(), (gpointer object), (object))
ZORV_LAZY_CALL(libgio, GTypeInstance*, g_type_check_instance_cast, nullptr, (GTypeInstance * instance, GType type),
               (instance, type))
ZORV_LAZY_CALL(libgio, gboolean, g_type_check_instance_is_a, FALSE, (GTypeInstance * instance, GType type),
               (instance, type))

// Variants. The calls that take a format and values go through their `va_list` forms, as GLib's own do.
ZORV_LAZY_CALL(libgio, const GVariantType*, g_variant_type_checked_, nullptr, (const gchar* type), (type))
ZORV_LAZY_CALL(libgio, void, g_variant_unref, void(), (GVariant * value), (value))
ZORV_LAZY_CALL(libgio, gboolean, g_variant_is_of_type, FALSE, (GVariant * value, const GVariantType* type),
               (value, type))
ZORV_LAZY_CALL(libgio, GVariant*, g_variant_get_child_value, nullptr, (GVariant * value, gsize index), (value, index))
ZORV_LAZY_CALL(libgio, const gchar**, g_variant_get_strv, nullptr, (GVariant * value, gsize* length), (value, length))
ZORV_LAZY_CALL(libgio, void, g_variant_builder_init, void(), (GVariantBuilder * builder, const GVariantType* type),
               (builder, type))
ZORV_LAZY_CALL(libgio, GVariant*, g_variant_new_va, nullptr, (const gchar* format, const gchar** end, va_list* values),
               (format, end, values))
ZORV_LAZY_CALL(libgio, void, g_variant_get_va, void(),
               (GVariant * value, const gchar* format, const gchar** end, va_list* values),
               (value, format, end, values))
ZORV_LAZY_CALL(libgio, void, g_variant_builder_add_value, void(), (GVariantBuilder * builder, GVariant* value),
               (builder, value))

GVariant*(g_variant_new)(const gchar* format, ...) {
    // A C function cannot hand its own `...` on to another variadic function, and a forwarding
    // macro would have no argument names to pass. The values are therefore walked through a
    // `va_list`, which can be passed on. In g_variant_new("(su)", "disk", 3u), `format` is "(su)"
    // and the list holds the pointer to "disk" and then the 3.
    va_list values;
    // The list starts just after `format`, the last named parameter. Nothing records how many
    // values follow or how wide they are, so the format is the only guide. A value for `x` must be
    // passed as a gint64: a plain 5 travels as an int and would be read back at the wrong width.
    va_start(values, format);
    // The null `end` says that the format is one complete type string with nothing after it:
    // "(su)" is accepted, "(su)x" is not. The list goes by address because the `va_list` form
    // takes it that way and advances it as it reads, one value for each item of the format.
    GVariant* value = g_variant_new_va(format, nullptr, &values);
    // Every va_start needs its va_end in the same function, which is why the result is kept in a
    // variable first. Returning the call's result directly would leave the list open.
    va_end(values);
    // A newly built value comes back with a floating reference, which the first container or D-Bus
    // call that takes it as its parameters adopts. A caller that keeps the value for itself has to
    // take that reference over. The result is null when the library could not be opened.
    return value;
}

// Works in the opposite direction to g_variant_new: the arguments after the format are addresses
// to be filled from `value`. For a value holding (42), g_variant_get(value, "(u)", &id) takes &id
// from the list and stores 42 there, so `id` must be a 32-bit unsigned integer. The format has to
// match the value's type. The parentheses around the name keep a function-like macro of the same
// name, should a header define one, from expanding in this definition.
void(g_variant_get)(GVariant* value, const gchar* format, ...) {
    va_list values;
    va_start(values, format);
    // Nothing is returned, so the caller cannot tell from this call whether its variables were
    // filled. Without the library they keep what they held: an `id` set to 7 beforehand is still 7
    // afterwards. A string read with `s` is a copy for the caller to release with g_free, while
    // one read with `&s` points into `value` and lasts only as long as that does.
    g_variant_get_va(value, format, nullptr, &values);
    // Closes only the list. The addresses it held, and whatever was stored through them, stay with
    // the caller.
    va_end(values);
}

// Builds one element from a format and its values, then appends it, so the builder must already
// have been set up by g_variant_builder_init and the format must fit its element type. For a
// builder of type "a{sv}", the format "{sv}" takes a string and a GVariant pointer and adds one
// dictionary entry. A floating value passed for `v` is adopted by the entry, and the entry in turn
// by the builder.
void(g_variant_builder_add)(GVariantBuilder* builder, const gchar* format, ...) {
    va_list values;
    // The list again starts after `format`, so `builder` is not among the values the format
    // describes.
    va_start(values, format);
    // Uses the `va_list` form and not g_variant_new, which takes loose values and would treat the
    // list itself as the first of them.
    GVariant* value = g_variant_new_va(format, nullptr, &values);
    // The list can be closed before the element is added, because the finished value no longer
    // depends on it.
    va_end(values);
    // Null means that no element was made, as when the library is missing. The builder is then
    // left as it was, since g_variant_builder_add_value needs a real value.
    if (value != nullptr) {
        // The builder takes over the floating reference of the new element. An unref after this
        // call would give away a reference that the builder now holds.
        g_variant_builder_add_value(builder, value);
    }
}

// The session bus.
ZORV_LAZY_CALL(libgio, GDBusConnection*, g_bus_get_sync, nullptr,
               (GBusType type, GCancellable* cancellable, GError** error), (type, cancellable, error))
ZORV_LAZY_CALL(libgio, GType, g_dbus_connection_get_type, 0, (void), ())
ZORV_LAZY_CALL(libgio, gboolean, g_dbus_is_name, FALSE, (const gchar* text), (text))
ZORV_LAZY_CALL(libgio, void, g_dbus_connection_call, void(),
               (GDBusConnection * connection, const gchar* busName, const gchar* objectPath, const gchar* interfaceName,
                const gchar* methodName, GVariant* parameters, const GVariantType* replyType, GDBusCallFlags flags,
                gint timeout, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data),
               (connection, busName, objectPath, interfaceName, methodName, parameters, replyType, flags, timeout,
                cancellable, callback, data))
ZORV_LAZY_CALL(libgio, GVariant*, g_dbus_connection_call_finish, nullptr,
               (GDBusConnection * connection, GAsyncResult* result, GError** error), (connection, result, error))
ZORV_LAZY_CALL(libgio, GVariant*, g_dbus_connection_call_sync, nullptr,
               (GDBusConnection * connection, const gchar* busName, const gchar* objectPath, const gchar* interfaceName,
                const gchar* methodName, GVariant* parameters, const GVariantType* replyType, GDBusCallFlags flags,
                gint timeout, GCancellable* cancellable, GError** error),
               (connection, busName, objectPath, interfaceName, methodName, parameters, replyType, flags, timeout,
                cancellable, error))
ZORV_LAZY_CALL(libgio, gboolean, g_dbus_connection_emit_signal, FALSE,
               (GDBusConnection * connection, const gchar* destination, const gchar* objectPath,
                const gchar* interfaceName, const gchar* signalName, GVariant* parameters, GError** error),
               (connection, destination, objectPath, interfaceName, signalName, parameters, error))
ZORV_LAZY_CALL(libgio, gboolean, g_dbus_connection_flush_sync, FALSE,
               (GDBusConnection * connection, GCancellable* cancellable, GError** error),
               (connection, cancellable, error))
ZORV_LAZY_CALL(libgio, guint, g_dbus_connection_register_object, 0,
               (GDBusConnection * connection, const gchar* objectPath, GDBusInterfaceInfo* interface,
                const GDBusInterfaceVTable* table, gpointer data, GDestroyNotify release, GError** error),
               (connection, objectPath, interface, table, data, release, error))
ZORV_LAZY_CALL(libgio, gboolean, g_dbus_connection_unregister_object, FALSE, (GDBusConnection * connection, guint id),
               (connection, id))
ZORV_LAZY_CALL(libgio, guint, g_dbus_connection_signal_subscribe, 0,
               (GDBusConnection * connection, const gchar* sender, const gchar* interfaceName, const gchar* member,
                const gchar* objectPath, const gchar* firstArgument, GDBusSignalFlags flags,
                GDBusSignalCallback callback, gpointer data, GDestroyNotify release),
               (connection, sender, interfaceName, member, objectPath, firstArgument, flags, callback, data, release))
ZORV_LAZY_CALL(libgio, void, g_dbus_connection_signal_unsubscribe, void(), (GDBusConnection * connection, guint id),
               (connection, id))
ZORV_LAZY_CALL(libgio, void, g_dbus_method_invocation_return_value, void(),
               (GDBusMethodInvocation * invocation, GVariant* parameters), (invocation, parameters))
ZORV_LAZY_CALL(libgio, void, g_dbus_method_invocation_return_dbus_error, void(),
               (GDBusMethodInvocation * invocation, const gchar* name, const gchar* message),
               (invocation, name, message))
ZORV_LAZY_CALL(libgio, GDBusNodeInfo*, g_dbus_node_info_new_for_xml, nullptr, (const gchar* xml, GError** error),
               (xml, error))
ZORV_LAZY_CALL(libgio, void, g_dbus_node_info_unref, void(), (GDBusNodeInfo * info), (info))

// Files, applications and settings.
ZORV_LAZY_CALL(libgio, GFile*, g_file_new_for_path, nullptr, (const char* path), (path))
ZORV_LAZY_CALL(libgio, gboolean, g_file_trash, FALSE, (GFile * file, GCancellable* cancellable, GError** error),
               (file, cancellable, error))
ZORV_LAZY_CALL(libgio, GType, g_app_info_get_type, 0, (void), ())
ZORV_LAZY_CALL(libgio, GList*, g_app_info_get_all, nullptr, (void), ())
ZORV_LAZY_CALL(libgio, const char*, g_app_info_get_id, nullptr, (GAppInfo * info), (info))
ZORV_LAZY_CALL(libgio, const char*, g_app_info_get_executable, nullptr, (GAppInfo * info), (info))
ZORV_LAZY_CALL(libgio, gboolean, g_desktop_app_info_launch_uris_as_manager, FALSE,
               (GDesktopAppInfo * info, GList* uris, GAppLaunchContext* context, GSpawnFlags flags,
                GSpawnChildSetupFunc setup, gpointer setupData, GDesktopAppLaunchCallback started, gpointer startedData,
                GError** error),
               (info, uris, context, flags, setup, setupData, started, startedData, error))
ZORV_LAZY_CALL(libgio, GType, g_desktop_app_info_get_type, 0, (void), ())
ZORV_LAZY_CALL(libgio, GDesktopAppInfo*, g_desktop_app_info_new_from_filename, nullptr, (const char* path), (path))
ZORV_LAZY_CALL(libgio, const char*, g_desktop_app_info_get_filename, nullptr, (GDesktopAppInfo * info), (info))
ZORV_LAZY_CALL(libgio, const char*, g_desktop_app_info_get_startup_wm_class, nullptr, (GDesktopAppInfo * info), (info))
ZORV_LAZY_CALL(libgio, char*, g_desktop_app_info_get_string, nullptr, (GDesktopAppInfo * info, const char* key),
               (info, key))
ZORV_LAZY_CALL(libgio, GSettingsSchemaSource*, g_settings_schema_source_get_default, nullptr, (void), ())
ZORV_LAZY_CALL(libgio, GSettingsSchema*, g_settings_schema_source_lookup, nullptr,
               (GSettingsSchemaSource * source, const gchar* id, gboolean recursive), (source, id, recursive))
ZORV_LAZY_CALL(libgio, gboolean, g_settings_schema_has_key, FALSE, (GSettingsSchema * schema, const gchar* key),
               (schema, key))
ZORV_LAZY_CALL(libgio, void, g_settings_schema_unref, void(), (GSettingsSchema * schema), (schema))
ZORV_LAZY_CALL(libgio, GSettings*, g_settings_new_full, nullptr,
               (GSettingsSchema * schema, GSettingsBackend* backend, const gchar* path), (schema, backend, path))
ZORV_LAZY_CALL(libgio, gchar*, g_settings_get_string, nullptr, (GSettings * settings, const gchar* key),
               (settings, key))

} // extern "C"
