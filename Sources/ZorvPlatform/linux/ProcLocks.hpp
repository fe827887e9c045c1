#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The kernel's table of file locks (/proc/locks) and the access mode of a descriptor
// (/proc/PID/fdinfo/N), read as text.
namespace zorv::platform::procfs {

struct FileLock {
    std::int32_t pid = 0;
    std::uint32_t deviceMajor = 0;
    std::uint32_t deviceMinor = 0;
    std::uint64_t inode = 0;
    bool write = false;     // a write lock, else a read lock
    bool wholeFile = false; // from the start to the end of the file

    bool operator==(const FileLock&) const = default;
};

// The granted locks of the table (waiters, marked "->", are left out); lines that do not fit are skipped.
std::vector<FileLock> parseLocks(std::string_view text);

// The lock letter lsof writes for a process's locks on one file: "W"/"w" for a write lock on the
// whole file or a part, "R"/"r" for a read lock; none without a lock.
char lockLetter(const std::vector<FileLock>& locks, std::int32_t pid, std::uint32_t major, std::uint32_t minor,
                std::uint64_t inode);

// The access-mode letter of an fdinfo text's flags: 'r', 'w' or 'u' (read and write); none when the
// flags are missing.
char accessLetter(std::string_view fdinfo);

} // namespace zorv::platform::procfs
