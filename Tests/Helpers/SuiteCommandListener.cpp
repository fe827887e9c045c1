// Stands in for a running suite app in another process: owns the app's well-known name on the
// session bus, listens for the commands addressed to it in the given telemetry root, prints "ready",
// then prints the first command it receives as one JSON line and exits 0 (2 when none came in time).
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"

#include <chrono>
#include <cstdio>
#include <gio/gio.h>
#include <iostream>

using namespace zorv;

namespace {

bool ownName(const char* name) {
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (connection == nullptr) {
        return false;
    }
    constexpr guint32 doNotQueue = 4;
    constexpr guint32 primaryOwner = 1;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name, doNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    guint32 outcome = 0;
    if (reply != nullptr) {
        g_variant_get(reply, "(u)", &outcome);
        g_variant_unref(reply);
    }
    return outcome == primaryOwner; // the connection stays open for the program's life
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zorv-suite-command-listener <telemetry root>\n";
        return 64;
    }
    if (!ownName(bundleIdentifier(ZorvSuiteApp::zorvKill).c_str())) {
        std::cerr << "cannot own the app's name on the session bus\n";
        return 3;
    }
    ZorvSuiteCommandBus bus{std::filesystem::path(argv[1])};
    bool received = false;
    auto observation = bus.startListening(ZorvSuiteApp::zorvKill, [&](const ZorvSuiteCommandEnvelope& envelope) {
        std::cout << envelope.encoded().value_or("") << std::endl;
        received = true;
    });
    if (!observation) {
        std::cerr << "no session bus\n";
        return 3;
    }
    std::cout << "ready" << std::endl;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!received && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(5000);
    }
    return received ? 0 : 2;
}
