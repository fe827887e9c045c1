#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/AccountNames.hpp"
#include "ZorvKillCore/Services/InterpreterScripts.hpp"
#include "ZorvKillCore/Services/MemoryReturnSchedule.hpp"
#include "ZorvKillCore/Services/UnresponsiveDetectorService.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/Processes.hpp"
#include "ZorvPlatform/Workspace.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv {

// One line of the process table (`ps -axo pid=,ppid=,pgid=,uid=,state=,%cpu=,rss=,etime=,comm=`).
struct ParsedPSRow {
    std::int32_t pid = 0;
    std::int32_t ppid = 0;
    std::int32_t pgid = 0;
    std::uint32_t uid = 0;
    std::string state;
    double cpuPercent = 0;
    std::int64_t rssBytes = 0;
    std::string elapsedText;
    std::string commandPath;

    bool operator==(const ParsedPSRow&) const = default;
};

// Takes one snapshot of every process on the machine: the process table, per-process figures, names
// and kinds from the running applications, health from the detector, tree totals and the machine's
// memory. Between passes it keeps only the progress readings of processes in an uninterruptible wait
// (guarded by its own mutex) and the scripts interpreters run (by process identity, see
// `InterpreterScripts`); the detector and the process source keep the rest. After the count of
// processes fell far, a pass gives the memory the longer passes left free back to the system.
class ProcessSnapshotService {
public:
    // How long apart the two readings are that tell a stuck process from one that waits a moment at a time.
    static constexpr std::chrono::milliseconds defaultProgressGap{500};

    // The real process source and desktop unless others are given.
    explicit ProcessSnapshotService(std::shared_ptr<UnresponsiveDetectorService> detector,
                                    std::shared_ptr<platform::ProcessSource> processes = nullptr,
                                    std::shared_ptr<platform::Workspace> workspace = nullptr,
                                    std::chrono::milliseconds progressGap = defaultProgressGap);

    // Never fails: what cannot be read gets a fallback. An uninterruptible wait is normal for a moment
    // of disk or network I/O, so a process the table shows in one counts as stuck only when two
    // readings at least `progressGap` apart both show it there with no CPU time, I/O or wake-up in
    // between. The first pass of a service that finds such a process waits for the second reading
    // itself; later passes compare with the readings of earlier ones and never wait, so a process
    // that has only just entered its wait is judged by a later pass.
    // Without `withDiskCounters` every process's disk figures stay 0 (one file fewer read for each),
    // for a command that shows none; everything else is the same.
    ProcessSnapshot captureSnapshot(double runawayCPUThreshold, bool withDiskCounters = true);
    // The same pass with the machine's memory figures as the caller read them for it (with the disk
    // counters), for a caller that shows them elsewhere too, and names and reasons in `language` (the
    // interface's, which the caller knows) rather than the one the settings give.
    ProcessSnapshot captureSnapshot(double runawayCPUThreshold, const platform::host::MemoryFigures& memory,
                                    ZorvLanguage language);

    // The same pass for a command that shows or acts on the troubled processes alone: those and every
    // process below them are read and named in full, as `captureSnapshot(threshold, false)` gives them;
    // every other process keeps only what the table says of it (resident memory, its task name for a
    // name, no executable path, owner's name or wake-ups) and still counts in the total.
    ProcessSnapshot captureTroubledSnapshot(double runawayCPUThreshold);

    // Every process as a usage listing (`zorvkill top`) needs it and no more, in the table's order:
    // identity, names and app details, the CPU share and time, threads and the memory footprint as
    // `captureSnapshot` gives them; the disk counters only `withDiskCounters` (else 0), and a kernel
    // thread's wake-ups only `withKernelThreadWakeups` (else 0). Owners are not read (`uid` 0, no user
    // name, not marked as the current user's), health stays healthy, the critical mark unset, and tree
    // totals are each process's own.
    std::vector<ProcessEntry> usageListing(bool withDiskCounters, bool withKernelThreadWakeups = true);

    // Why the latest listing or pass found no table (see `ProcessSnapshot::readError`); 0 when it read.
    int lastReadError() const { return processes_->lastReadError(); }

    // One pass for an act on the processes a target names (`zorvkill kill NAME`): every process with
    // its identity, state letters, names, app details and critical mark as `captureSnapshot` gives
    // them, its resident memory and CPU time from the table; no health judgement (a zombie is told by
    // its state letters), owners (`uid` 0, not marked as the current user's), footprint, wake-ups, disk
    // counters or tree totals.
    ProcessSnapshot actSnapshot();

    // The bytes these processes have read from and written to storage since they started, read now
    // and summed (held at the int64 limit); a process that is gone or closed to this user adds 0.
    std::pair<std::int64_t, std::int64_t> diskBytesOf(const std::vector<std::int32_t>& pids);

    // Whether `namedProcesses` looks up the owners' user names (the user database may be a file, a
    // cache daemon or the network); their ids are given either way.
    enum class OwnerNames { lookedUp, leftOut };

    // The processes with these ids that still run, named as `captureSnapshot` names them (with their
    // executable path, app details, owner and critical mark), without reading the rest of the table or
    // judging health: for commands that show only a few owners. Memory is the resident size; CPU the
    // share over each process's life. With `OwnerNames::leftOut` every user name stays empty, for a
    // listing that shows none. Never fails: what cannot be read is left out.
    std::vector<ProcessEntry> namedProcesses(const std::vector<std::int32_t>& pids,
                                             OwnerNames ownerNames = OwnerNames::lookedUp);

    // The name a process is shown by without an app name, as ps shows it: the kernel's task name,
    // widened to the executable's file name when the task name is that name cut to the kernel's 15
    // bytes; the file name when there is no task name.
    static std::string shownProcessName(const std::string& taskName, const std::string& executableFileName);

    // All descendants of `pid` in `processes`, each after its own descendants; `pid` itself excluded.
    static std::vector<std::int32_t> descendantPIDsLeafFirst(std::int32_t pid,
                                                             const std::vector<ProcessEntry>& processes);

    // Fills childCount (all descendants), treeCPUPercent and treeMemoryBytes over the same list.
    static std::vector<ProcessEntry> attachSubtreeTotals(std::vector<ProcessEntry> processes);

    // Every line that fits the process-table rule; the others are skipped.
    static std::vector<ParsedPSRow> parsePSOutput(std::string_view output);

    // Lower-case names of the processes that are never to be acted on.
    static const std::set<std::string>& criticalSystemProcessNames();

    const std::shared_ptr<UnresponsiveDetectorService>& detector() const { return detector_; }

private:
    // The machine's memory from `memory`, or read when none is given.
    ProcessSnapshot capture(double runawayCPUThreshold, bool withDiskCounters, bool troubledOnly,
                            const platform::host::MemoryFigures* memory = nullptr,
                            std::optional<ZorvLanguage> language = std::nullopt);

    // A listing that reads beyond the table and the executables what `reads` asks: owners, the usage
    // figures, and with them the disk counters; with `criticalMarks`, each process's critical mark.
    std::vector<ProcessEntry> listEntries(platform::ListingReads reads, bool criticalMarks);

    // An entry of a listing that read no owners, whose names could make it critical: its index and the
    // executable path read for it.
    struct UnreadOwner {
        std::size_t index = 0;
        std::optional<std::string> path;
    };
    // Reads the owners of those entries and marks each as critical or not.
    void markCriticalByOwner(std::vector<ProcessEntry>& entries, const std::vector<UnreadOwner>& unread,
                             std::uint32_t viewer);

    // The processes of `rows` that the table shows in an uninterruptible wait and that made no progress
    // over at least `progressGap_`.
    std::set<std::int32_t> stuckInUninterruptibleWait(const std::vector<platform::ProcessTableRow>& rows);

    struct WaitReading {
        platform::ProcessProgress progress;
        std::chrono::steady_clock::time_point at;
    };

    const std::shared_ptr<UnresponsiveDetectorService> detector_;
    const std::shared_ptr<platform::ProcessSource> processes_;
    const std::shared_ptr<platform::Workspace> workspace_;
    const std::chrono::milliseconds progressGap_;
    std::mutex waitMutex_; // guards the two below
    bool hadPass_ = false;
    std::map<std::int32_t, WaitReading> waitReadings_; // the oldest unchanged reading of each waiting process
    InterpreterScripts scripts_;                       // of the processes the latest pass of the whole table named
    AccountNames accountNames_;                        // kept from pass to pass
    // A pass of the whole table gives the allocator's free memory back after the count fell far.
    MemoryReturnSchedule memoryReturn_;
};

} // namespace zorv
