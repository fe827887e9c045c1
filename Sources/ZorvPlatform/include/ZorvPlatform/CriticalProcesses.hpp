#pragma once

#include <set>
#include <string>

namespace zorv::platform {

// Lower-case names of the processes the session or the machine cannot do without, which are never
// to be acted on: the kernel's thread parent, the init and service manager, the display server, the
// login manager, the device manager, the hardware watchdog and the sound server.
const std::set<std::string>& criticalProcessNames();

} // namespace zorv::platform
