#pragma once

#include "ZorvPlatform/FileIdentity.hpp"

#include <cstdint>
#include <optional>
#include <string>

// Which file a process runs, told by the file itself rather than by the path the process's own mount
// namespace gives it: in a mount namespace of its own a process can bind any program of its own over
// a system path and run it under that path.
namespace zorv::platform {

// The program file a running process executes.
struct RunningExecutable {
    // Where the kernel's link to it leads: a path as the process's mount namespace names it, without
    // the " (deleted)" mark of a file since removed or replaced.
    std::string path;
    // The file was removed or replaced since the process started it.
    bool deleted = false;
    // The file itself.
    files::FileIdentity identity;
    std::uint32_t fileOwner = 0;
    // Its group or other users may write it.
    bool writableByOthers = false;
};

// The file the process runs, read through one descriptor on the kernel's link, so its path and its
// identity are those of one file. A process whose first thread has ended lives on in its other
// threads, and the kernel's link of the process is gone: the link of a thread that still runs is read
// then. None for a kernel thread, a process whose threads have all ended, or one closed to this
// program.
std::optional<RunningExecutable> runningExecutable(std::int32_t pid);

// Whether `executable` is the file its path leads to in this program's mount namespace: the same
// device and inode; or, for a file since replaced, one the administrator installed there (root's,
// writable by no one else, on the file system the path's file now lies on), as a package update
// leaves the programs it replaced while they run.
bool isFileAtItsPath(const RunningExecutable& executable);

// Whether the process runs the very file `path` leads to in this program's mount namespace (same
// device and inode); false when either cannot be read.
bool processRunsExecutable(std::int32_t pid, const std::string& path);

// The identity of the file the process runs, as `runningExecutable` reads it; none when it cannot be
// read or, with an `expectedStartTime` other than 0, when the id no longer names the process that
// started then.
std::optional<files::FileIdentity> processExecutableIdentity(std::int32_t pid, std::uint64_t expectedStartTime);

} // namespace zorv::platform
