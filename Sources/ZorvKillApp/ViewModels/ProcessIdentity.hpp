#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"

#include <cstdint>
#include <string>

namespace zorv::app {

// The process a row, a menu item, a notification or a selection showed the user: its id and when it
// started (clock ticks after boot), which together name one process for good, and the name it was
// shown by (for the messages; may be empty). Every act of the app names its process this way, so an
// id handed to another process since the row was drawn is never reached.
struct ProcessIdentity {
    std::int32_t pid = 0;
    std::uint64_t startTime = 0;
    std::string name;

    static ProcessIdentity of(const ProcessEntry& process) { return {process.pid, process.startTime, process.name}; }
    // The name for messages: the one shown, else "PID <pid>".
    std::string shownName() const { return name.empty() ? "PID " + std::to_string(pid) : name; }
    // Whether `process` is this very process (same id, same start).
    bool names(const ProcessEntry& process) const { return process.pid == pid && process.startTime == startTime; }

    bool operator==(const ProcessIdentity&) const = default;
};

} // namespace zorv::app
