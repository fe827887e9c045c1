#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zorv::app {

// The filter state the studio window's process list is built from.
struct ProcessListQuery {
    KillSidebarTab selectedTab = KillSidebarTab::apps;
    ProcessQuickFilter quickFilter = ProcessQuickFilter::all;
    std::string searchQuery;
    ProcessSortMode sortMode = ProcessSortMode::health;
};

// The process lists every screen reads, as pure functions of the snapshot's processes and the
// filter state: the view model's lists call these, and the tables of cases test them directly.
//
// The orders compare CPU shares with a tolerance, so "comes before" is not a strict weak ordering
// (10.00 ~ 10.04 ~ 10.08, yet 10.00 < 10.08), and std::sort or std::stable_sort would be undefined
// behaviour on it. `stableSort` is a merge sort of our own that asks only "does the right one come
// strictly before the left one?" at each merge step: it is defined for any yes/no answer, always
// gives the same result for the same input, and keeps equal processes in snapshot order.
class ProcessListRules {
public:
    using Before = std::function<bool(const ProcessEntry&, const ProcessEntry&)>;

    static constexpr double highCPUThresholdPercent = 15.0;
    static constexpr std::int64_t highMemoryFloorBytes = 299'999'999; // more than this qualifies
    static constexpr std::size_t hudLimit = 30;

    // Most alarming first: health, then CPU (differing by more than 0.4), then memory, then name.
    static bool severityBefore(const ProcessEntry& a, const ProcessEntry& b);
    // The order of a sort mode; on the apps tab CPU and memory compare the process-tree totals.
    static Before comparator(ProcessSortMode mode, KillSidebarTab selectedTab);
    static void stableSort(std::vector<ProcessEntry>& processes, const Before& before);

    static bool keeps(ProcessQuickFilter filter, const ProcessEntry& process);
    // The search text trimmed and lower-cased; empty means "no search".
    static std::string normalizedQuery(std::string_view query);
    // Whether the query's list holds the process (`normalizedSearch` as `normalizedQuery` gives it).
    static bool lists(const ProcessEntry& process, const ProcessListQuery& query, const std::string& normalizedSearch);

    // The positions in `processes` of the entries `filteredProcesses` gives, in its order; `names`, when
    // given, keeps the names' collation keys for the next call.
    static std::vector<std::uint32_t> filteredPositions(const std::vector<ProcessEntry>& processes,
                                                        const ProcessListQuery& query,
                                                        text::SortKeyMemo* names = nullptr);
    // `names`, when given, keeps the names' collation keys for the next call.
    static std::vector<ProcessEntry> filteredProcesses(const std::vector<ProcessEntry>& processes,
                                                       const ProcessListQuery& query,
                                                       text::SortKeyMemo* names = nullptr);
    // How many processes `filteredProcesses` gives, without sorting or copying them.
    static std::size_t listedCount(const std::vector<ProcessEntry>& processes, const ProcessListQuery& query);
    static std::vector<ProcessEntry> hudFilteredProcesses(const std::vector<ProcessEntry>& processes,
                                                          std::string_view hudSearchQuery);
    static std::vector<ProcessEntry> problematicProcesses(const std::vector<ProcessEntry>& processes);
    static std::vector<ProcessEntry> runningAppsForQuickAccess(const std::vector<ProcessEntry>& processes);
};

} // namespace zorv::app
