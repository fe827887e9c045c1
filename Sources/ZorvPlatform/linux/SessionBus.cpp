/*
 * Opens the session bus connection once, after checking the environment for a sign that a bus
 * exists.
 */
#include "SessionBus.hpp"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace zorv::platform::linux_impl {
namespace {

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

} // namespace

GDBusConnection* sessionBus() {
    static std::once_flag once;
    static GDBusConnection* connection = nullptr;
    // The outcome of the first call is final: a null connection is kept too, so a bus that appears
    // later is not noticed.
    std::call_once(once, [] {
        if (sessionBusConfigured()) {
            connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        }
    });
    return connection;
}

} // namespace zorv::platform::linux_impl
