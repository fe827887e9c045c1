#pragma once

#include <gio/gio.h>

namespace zorv::platform::linux_impl {

// The program's connection to the D-Bus session bus, made on first use and kept for the program's
// life (borrowed: do not unref). Null when no session bus is configured: GLib is never allowed to
// start one through X11 autolaunch from here.
GDBusConnection* sessionBus();

} // namespace zorv::platform::linux_impl
