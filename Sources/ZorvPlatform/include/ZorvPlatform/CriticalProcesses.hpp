#pragma once

#include <set>
#include <string>
#include <string_view>

namespace zorv::platform {

// Lower-case names of the processes the session or the machine cannot do without, which are never
// to be acted on: the kernel's thread parent; the init and service manager with its device manager,
// login manager and watchdog; the session bus; the display and login managers; the remote-login
// server; the X servers and compositors; the privilege broker; the audio servers.
const std::set<std::string>& criticalProcessNames();

// Whether the program lies where the system installs its own programs (/usr, /bin, /sbin and the
// /lib folders), which only the administrator can change.
bool isSystemExecutable(std::string_view executablePath);

// Whether a process with this name and executable is critical: the name (either one, compared in
// lower case) is on the list and the executable is the system's own. A program of a user's own that
// merely carries such a name is not critical. An executable that cannot be read (a kernel thread, or
// another user's process) leaves the name alone to decide, so what cannot be checked stays protected.
bool isCriticalProcess(std::string_view name, std::string_view fileName, std::string_view executablePath);

} // namespace zorv::platform
