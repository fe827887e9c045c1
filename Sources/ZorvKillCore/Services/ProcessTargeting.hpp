#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// Which processes of a snapshot a command means: the troubled ones, the frozen ones worth killing,
// or those a typed target names. The tool and the app choose the same way. Stateless.
struct ProcessTargeting {
    // The processes in a troubled health state, in snapshot order, never this program.
    static std::vector<ProcessEntry> troubledProcesses(const ProcessSnapshot& snapshot);

    // The troubled processes a bulk kill may end: critical system processes are left out.
    static std::vector<ProcessEntry> frozenKillCandidates(const ProcessSnapshot& snapshot);

    // A target that is a process id (see `parseProcessIdentifier`) matches the process with that id,
    // this program included: the action's own protection refuses it with its own message. Any other
    // target matches, ignoring case, the shown name, the app name or the kernel's task name of every
    // process but this program, as pgrep finds a script by the name it was started as rather than by
    // its interpreter. Snapshot order.
    static std::vector<ProcessEntry> matchesForTarget(const std::string& target, const ProcessSnapshot& snapshot);

    // The same matches, as pointers into `snapshot` (which must outlive them): a name thousands of
    // processes share copies none of them.
    static std::vector<const ProcessEntry*> matchingProcesses(const std::string& target,
                                                              const ProcessSnapshot& snapshot);

    // A signed 32-bit process identifier: an optional "+", then digits only, no overflow.
    static std::optional<std::int32_t> parseProcessIdentifier(const std::string& text);
};

} // namespace zorv
