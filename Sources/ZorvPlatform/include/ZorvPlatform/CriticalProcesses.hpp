#pragma once

#include <cstdint>
#include <optional>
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

// What decides whether a process is critical: what the kernel says of it, never what the process says
// of itself (its task name and command line are its own to set).
struct CriticalProcessFacts {
    // The kernel's task name. It counts only while the executable cannot be read.
    std::string_view taskName;
    // Where the kernel's link to the executable leads (a resolved path; a thread's link when the first
    // thread has ended); empty when no link can be read (a kernel thread, or another user's process).
    std::string_view executablePath;
    // The process's effective user; none when not known.
    std::optional<std::uint32_t> owner;
    // The user this program runs as.
    std::uint32_t viewer = 0;
    // Whether the file the process runs is the very file `executablePath` leads to in this program's
    // mount namespace (see `isFileAtItsPath`): the path is the process's own mount namespace's word.
    bool executableIsFileAtPath = false;
    // Whether all the code the process runs is the system's (see `runsOnlySystemCode`); true when that
    // cannot be read.
    bool runsOnlySystemCode = true;
};

// Whether the code a process runs is all the system's, from the text of its memory map (/proc/PID/maps)
// and its environment (/proc/PID/environ, NUL-separated; none when it is closed to this program): every
// file mapped for execution lies in a system folder (see `isSystemExecutable`), and the environment asks
// the loader for no library of its choosing (LD_PRELOAD, LD_LIBRARY_PATH, LD_AUDIT). A library can be
// preloaded and its name then wiped from the environment: the map still shows it.
bool runsOnlySystemCode(std::string_view maps, std::optional<std::string_view> environment);

// Whether a user id is root's or a system account's (below the first id handed to people).
bool isSystemAccount(std::uint32_t uid);

// Whether the process is the system's own critical program:
// - its executable lies in a system folder and its file name is on the list (or it is the file the
//   listed program is a link to, under the listed task name: systemd-udevd runs udevadm), it is the
//   very file at that path here, and it runs as root, a system account or this program's own user
//   (whose session services are critical to it), and no library it runs lies outside the system folders
//   or was preloaded from its environment (a system program running a user's code is that user's);
// - when the executable cannot be read, its task name is on the list and it runs as root or a system
//   account, so what cannot be checked stays protected while no ordinary user's process can claim it.
// An owner that is not known counts as root. A user's program that merely carries a listed name, or a
// system program that renames itself, is not critical.
bool isCriticalProcess(const CriticalProcessFacts& facts);

// Whether the names alone leave the process a candidate, before its owner is known: only then need the
// owner be looked up.
bool mayBeCriticalProcess(std::string_view taskName, std::string_view executablePath);

} // namespace zorv::platform
