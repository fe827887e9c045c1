#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/UnresponsiveDetectorService.hpp"
#include "ZorvPlatform/Processes.hpp"
#include "ZorvPlatform/Workspace.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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
// memory. It keeps nothing between passes itself; the detector and the process source do.
class ProcessSnapshotService {
public:
    // The real process source and desktop unless others are given.
    explicit ProcessSnapshotService(std::shared_ptr<UnresponsiveDetectorService> detector,
                                    std::shared_ptr<platform::ProcessSource> processes = nullptr,
                                    std::shared_ptr<platform::Workspace> workspace = nullptr);

    // Never fails: what cannot be read gets a fallback.
    ProcessSnapshot captureSnapshot(double runawayCPUThreshold);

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
    const std::shared_ptr<UnresponsiveDetectorService> detector_;
    const std::shared_ptr<platform::ProcessSource> processes_;
    const std::shared_ptr<platform::Workspace> workspace_;
};

} // namespace zorv
