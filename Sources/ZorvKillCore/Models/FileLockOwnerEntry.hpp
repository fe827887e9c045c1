#pragma once

#include <cstdint>
#include <string>

namespace zorv {

// One open file of one process under a scanned path.
struct FileLockOwnerEntry {
    std::string id; // pid, descriptor and path joined by hyphens
    std::int32_t pid = 0;
    std::string processName;
    std::string executablePath;
    std::string fileDescriptor; // lsof's FD column as printed, such as "3u" or "cwd"
    std::string lockedPath;
    // When the holder started (clock ticks after boot), read just after the scan so an act on the row
    // reaches that process only; 0 when unknown. Never printed or stored.
    std::uint64_t startTime = 0;

    FileLockOwnerEntry() = default;
    FileLockOwnerEntry(std::int32_t pid, std::string processName, std::string executablePath,
                       std::string fileDescriptor, std::string lockedPath)
        : id(std::to_string(pid) + "-" + fileDescriptor + "-" + lockedPath), pid(pid),
          processName(std::move(processName)), executablePath(std::move(executablePath)),
          fileDescriptor(std::move(fileDescriptor)), lockedPath(std::move(lockedPath)) {}

    bool operator==(const FileLockOwnerEntry&) const = default;
};

} // namespace zorv
