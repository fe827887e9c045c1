#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorv::platform {

// A file as the kernel knows it: the device and inode it lives on, whatever path led to it. Two paths
// name the same file exactly when their identities are equal, through links, bind mounts and hard
// links alike.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The file a path leads to now in this program's own view of the mounts (links followed); none when
// nothing can be reached there.
std::optional<FileIdentity> fileIdentity(const std::string& path);

// The file the process runs, read from the kernel's link to its executable; when the main thread has
// exited (its link then reads as nothing), from a live thread's link. None when no link can be read (a
// kernel thread, another user's process, a process that has gone) or, with an `expectedStartTime`
// other than 0, when the id no longer names the process that started then.
std::optional<FileIdentity> processExecutableIdentity(std::int32_t pid, std::uint64_t expectedStartTime);

} // namespace zorv::platform
