#pragma once

#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace zorv {

// What sort of process an entry is, from the running application's activation policy.
enum class ProcessKind { regularApp, menuBarAgent, backgroundDaemon };

inline constexpr std::array<ProcessKind, 3> allProcessKinds{ProcessKind::regularApp, ProcessKind::menuBarAgent,
                                                            ProcessKind::backgroundDaemon};
std::string_view rawValue(ProcessKind kind);
bool fromRawValue(std::string_view text, ProcessKind& out);

// A process's health, most severe first; the first five count as troubled.
enum class ProcessHealthState { notResponding, zombie, uninterruptible, recentCrashOrHang, highLoad, stopped, healthy };

inline constexpr std::array<ProcessHealthState, 7> allProcessHealthStates{
    ProcessHealthState::notResponding,   ProcessHealthState::zombie,
    ProcessHealthState::uninterruptible, ProcessHealthState::recentCrashOrHang,
    ProcessHealthState::highLoad,        ProcessHealthState::stopped,
    ProcessHealthState::healthy};
std::string_view rawValue(ProcessHealthState state);
bool fromRawValue(std::string_view text, ProcessHealthState& out);

inline constexpr int severityRank(ProcessHealthState state) {
    return static_cast<int>(state);
}
inline constexpr bool isProblematic(ProcessHealthState state) {
    return severityRank(state) < 5;
}
// The enumerators are declared in severity order, so the built-in ordering sorts the most severe first.

// One process as one sampling pass saw it.
struct ProcessEntry {
    std::int32_t pid = 0;
    std::int32_t ppid = 0;
    std::int32_t pgid = 0;
    std::uint32_t uid = 0;
    std::string userName;
    std::string name;
    std::string executablePath;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> bundlePath;
    ProcessKind kind = ProcessKind::backgroundDaemon;
    std::string bsdState;
    double cpuPercent = 0;
    std::int64_t memoryBytes = 0;
    double cumulativeCPUSeconds = 0;
    std::int64_t diskReadBytes = 0;
    std::int64_t diskWriteBytes = 0;
    std::uint64_t energyWakeups = 0;
    std::int64_t threadCount = 1;
    std::string elapsedText;
    std::int64_t childCount = 0;
    double treeCPUPercent = 0;
    std::int64_t treeMemoryBytes = 0;
    ProcessHealthState healthState = ProcessHealthState::healthy;
    std::optional<std::string> healthReason;
    bool isCriticalSystemProcess = false;
    bool isOwnProcess = false;
    bool isOwnedByCurrentUser = false;

    // When the process started, in clock ticks since boot. Not one of the sampled figures: it lets an
    // action check that a process id chosen from an earlier snapshot still names the same process.
    // It takes no part in equality and is never printed or stored. 0 when unknown.
    std::uint64_t startTime = 0;

    // The kernel's task name, as ps and pgrep show it (at most 15 bytes); a target name matches it as
    // well as `name`. Like the start time it takes no part in equality and is never printed or stored.
    // Empty when unknown.
    std::string taskName;

    // Whether `executablePath` is where the kernel's link to the executable leads, rather than the task
    // name standing in for a link that could not be read. Like the start time it takes no part in
    // equality.
    bool executableKnown = false;

    // The script an interpreter runs (python3, bash, node …): its full path (a relative one taken from the
    // process's working folder), or the module of `python -m`; none for any other program, or when the
    // arguments could not be read. A guard rule for a script matches by it. Like the start time it takes
    // no part in equality.
    std::optional<std::string> scriptPath;

    // Whether it is a kernel thread, when the listing that read it could tell; none when unknown, and
    // then an act asks the system. Like the start time it takes no part in equality.
    std::optional<bool> kernelThread;

    // Applies the building rules: an empty user name becomes "uid:<uid>", and absent tree totals take
    // the process's own CPU share and memory.
    static ProcessEntry make(ProcessEntry fields, std::optional<double> treeCPUPercent = std::nullopt,
                             std::optional<std::int64_t> treeMemoryBytes = std::nullopt);
    // The same rules applied to this entry where it stands, for a list built in place.
    void finishBuilding(std::optional<double> treeCPUPercent = std::nullopt,
                        std::optional<std::int64_t> treeMemoryBytes = std::nullopt);

    std::int32_t id() const { return pid; }
    std::string pidText() const { return std::to_string(pid); }
    std::string ppidText() const { return std::to_string(ppid); }
    std::string displayPath() const;
    std::optional<std::string> rootAppBundlePath() const;
    // The same path as a view into this entry's own paths, for callers that read it for every process.
    std::optional<std::string_view> rootAppBundleView() const;
    std::string logicalAppKey() const;
    // The same key written over `into`, whose room is reused: for a caller that keys every process of a pass.
    void logicalAppKey(std::string& into) const;
    std::string logicalAppName() const;
    // The name `logicalAppName` takes from a root bundle path: its last component without the
    // extension; empty when that leaves nothing.
    static std::string bundleName(std::string_view root);
    // The display path with the home folder shown as "~"; the overload takes the home folder a caller
    // looked up once, for lists that shorten many paths.
    std::string shortenedDisplayPath() const;
    std::string shortenedDisplayPath(std::string_view home) const;
    bool hasDisplayPath() const { return (bundlePath && !bundlePath->empty()) || !executablePath.empty(); }
    bool isStopped() const;
    bool canRelaunch() const { return bundlePath.has_value(); }

    // Equality covers the sampled fields only, not the start time.
    auto fields() const {
        return std::tie(pid, ppid, pgid, uid, userName, name, executablePath, bundleIdentifier, bundlePath, kind,
                        bsdState, cpuPercent, memoryBytes, cumulativeCPUSeconds, diskReadBytes, diskWriteBytes,
                        energyWakeups, threadCount, elapsedText, childCount, treeCPUPercent, treeMemoryBytes,
                        healthState, healthReason, isCriticalSystemProcess, isOwnProcess, isOwnedByCurrentUser);
    }

    bool operator==(const ProcessEntry& other) const { return fields() == other.fields(); }
};

// The result of one sampling pass.
struct ProcessSnapshot {
    Date timestamp{};
    std::vector<ProcessEntry> processes;
    std::int64_t unresponsiveCount = 0;
    std::int64_t problematicCount = 0;
    std::int64_t totalMemoryBytes = 0;
    std::int64_t usedMemoryBytes = 0;
    bool accessibilityEnabled = false;
    // The system's error number when the process table could not be read (EMFILE, ENFILE or ENOMEM: a
    // shortage of descriptors or memory), so `processes` says nothing of what runs; 0 when it was read.
    int readError = 0;

    bool operator==(const ProcessSnapshot&) const = default;
};

} // namespace zorv
