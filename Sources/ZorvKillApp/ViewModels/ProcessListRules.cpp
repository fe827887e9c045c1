/*
 * Decides which processes of a snapshot each list shows and in what order. For the window's list,
 * `lists` puts an entry through the tab, the quick filter and the search, and the positions of
 * those kept are sorted by the chosen mode; `listedCount` applies the same test without sorting.
 * The other lists pick entries by their own conditions and put them in severity order. Every sort
 * here ends in `mergeSort`, which rearranges positions and leaves the entries where they are,
 * because cached name keys are found by an entry's address in its vector.
 */
#include "ZorvKillApp/ViewModels/ProcessListRules.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>

namespace zorv::app {

namespace {

using text::localizedCaseInsensitiveCompare;
using text::lowercased;
using text::trimmed;

constexpr double severityCPUTolerance = 0.4;
// The CPU sort mode tells closer values apart than severity does: it orders 10.0 and 10.3, while
// 10.00 and 10.04 still tie and fall to memory.
constexpr double sortCPUTolerance = 0.05;

bool isAppKind(const ProcessEntry& process) {
    return process.kind == ProcessKind::regularApp || process.kind == ProcessKind::menuBarAgent;
}

bool nameBefore(const ProcessEntry& a, const ProcessEntry& b) {
    return localizedCaseInsensitiveCompare(a.name, b.name) < 0;
}

// The names of a list's processes in the order `nameBefore` gives them, by collation keys made once for
// each process a sort compares by name (collating two names at each comparison cost a list sort more than
// everything else it did). A key is made at first use: most orders reach the names only for ties.
class NameKeys {
public:
    // Holds a reference to `items`, so the vector must outlive this object and must not be resized
    // or reordered while comparisons run.
    explicit NameKeys(const std::vector<ProcessEntry>& items, text::SortKeyMemo* memo = nullptr)
        : items_(items), memo_(memo), keys_(items.size()) {}

    bool operator()(const ProcessEntry& a, const ProcessEntry& b) const { return key(a) < key(b); }

private:
    const std::string& key(const ProcessEntry& process) const {
        // The entry's distance from the first element is its slot number, so `process` must be an
        // element of `items_` itself; a copy held elsewhere would give a meaningless index.
        auto& slot = keys_[static_cast<std::size_t>(&process - items_.data())];
        if (!slot) {
            // With a memo the key is shared with it and can serve a later list; without one it
            // belongs to these slots alone.
            slot = memo_ != nullptr
                       ? memo_->key(process.name)
                       : std::make_shared<const std::string>(text::localizedCaseInsensitiveKey(process.name));
        }
        return *slot;
    }

    const std::vector<ProcessEntry>& items_;
    text::SortKeyMemo* memo_;
    mutable std::vector<std::shared_ptr<const std::string>> keys_;
};

// Most alarming first (see `ProcessListRules::severityBefore`), names ordered by `names`.
template <class Names> bool severityOrder(const ProcessEntry& a, const ProcessEntry& b, const Names& names) {
    // Health outweighs the numbers: an entry of lower rank at 0% CPU still comes before one of
    // higher rank at 90%.
    if (a.healthState != b.healthState) {
        return severityRank(a.healthState) < severityRank(b.healthState);
    }
    if (std::fabs(a.cpuPercent - b.cpuPercent) > severityCPUTolerance) {
        return a.cpuPercent > b.cpuPercent;
    }
    if (a.memoryBytes != b.memoryBytes) {
        return a.memoryBytes > b.memoryBytes;
    }
    // Entries with equal names answer false both ways round, which leaves them in their earlier
    // order.
    return names(a, b);
}

// The order of a sort mode (see `ProcessListRules::comparator`), names ordered by `names`.
template <class Names> auto modeOrder(ProcessSortMode mode, KillSidebarTab selectedTab, Names names) {
    // Only the apps tab compares process-tree totals; on any other tab the entry's own CPU and
    // memory count.
    const bool useTree = selectedTab == KillSidebarTab::apps;
    return [mode, useTree, names](const ProcessEntry& a, const ProcessEntry& b) {
        auto cpu = [useTree](const ProcessEntry& p) { return useTree ? p.treeCPUPercent : p.cpuPercent; };
        auto memory = [useTree](const ProcessEntry& p) { return useTree ? p.treeMemoryBytes : p.memoryBytes; };
        switch (mode) {
        // Leaves the switch for the severity order below, which reads the entry's own CPU and
        // memory even on the apps tab.
        case ProcessSortMode::health:
            break;
        case ProcessSortMode::cpu:
            if (std::fabs(cpu(a) - cpu(b)) > sortCPUTolerance) {
                return cpu(a) > cpu(b);
            }
            return memory(a) > memory(b);
        case ProcessSortMode::memory:
            if (memory(a) != memory(b)) {
                return memory(a) > memory(b);
            }
            // Reached only when memory is equal, and compared without tolerance: 10.04 comes
            // before 10.00 here.
            return cpu(a) > cpu(b);
        case ProcessSortMode::name:
            return names(a, b);
        case ProcessSortMode::pid:
            return a.pid < b.pid;
        }
        return severityOrder(a, b, names);
    };
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// `query` must already be lower-cased, as only the entry's texts are lower-cased here. The id is
// matched as text, so "12" finds 12, 312 and 1204.
bool matchesSearch(const ProcessEntry& process, const std::string& query, bool includeUserAndPaths) {
    if (contains(lowercased(process.name), query) || contains(std::to_string(process.pid), query)) {
        return true;
    }
    if (process.bundleIdentifier && contains(lowercased(*process.bundleIdentifier), query)) {
        return true;
    }
    // Without this stop, a search for a user name would match every process that user owns.
    if (!includeUserAndPaths) {
        return false;
    }
    return contains(lowercased(process.userName), query) || contains(lowercased(process.executablePath), query) ||
           (process.bundlePath && contains(lowercased(*process.bundlePath), query));
}

// Whether a tab lists a process at all, before its quick filter and the search.
bool inBaseList(const ProcessEntry& process, KillSidebarTab tab) {
    switch (tab) {
    case KillSidebarTab::frozenAndIssues:
        // A healthy process is listed too when its state starts with "T".
        return process.healthState != ProcessHealthState::healthy || process.bsdState.starts_with("T");
    case KillSidebarTab::apps:
        return isAppKind(process);
    case KillSidebarTab::allProcesses:
        return true;
    // Any other tab lists no process, so its list is empty and its count 0 whatever the filter and
    // the search say.
    default:
        return false;
    }
}

// A merge sort of positions into `items`: an entry is large, a position is not. It needs no more of
// `before` than that it answers (a comparison with a tolerance is no strict order, which the standard
// sorts require).
template <class Before>
void mergeSort(const std::vector<ProcessEntry>& items, std::vector<std::uint32_t>& order,
               std::vector<std::uint32_t>& scratch, std::size_t begin, std::size_t end, const Before& before) {
    // Ends the recursion, and covers the empty list, where `begin` and `end` are both 0.
    if (end - begin < 2) {
        return;
    }
    // Five positions split into [0, 2) and [2, 5); both halves must be in order before the merge
    // below.
    const std::size_t middle = begin + (end - begin) / 2;
    mergeSort(items, order, scratch, begin, middle, before);
    mergeSort(items, order, scratch, middle, end, before);
    std::size_t left = begin;
    std::size_t right = middle;
    std::size_t out = begin;
    while (left < middle && right < end) {
        // The left one stays first unless the right one strictly comes before it: equal ones keep
        // their order.
        if (before(items[order[right]], items[order[left]])) {
            scratch[out++] = order[right++];
        } else {
            scratch[out++] = order[left++];
        }
    }
    // One half has run out by now, so at most one of these two loops copies anything, and what it
    // copies is already in order.
    while (left < middle) {
        scratch[out++] = order[left++];
    }
    while (right < end) {
        scratch[out++] = order[right++];
    }
    // The caller's merge reads its halves from `order`, so the merged range has to go back there.
    // One scratch buffer serves every level because a call writes only inside its own range and is
    // done with it on return.
    std::copy(scratch.begin() + static_cast<std::ptrdiff_t>(begin), scratch.begin() + static_cast<std::ptrdiff_t>(end),
              order.begin() + static_cast<std::ptrdiff_t>(begin));
}

// Positions of `items`, sorted stably by `before`.
template <class Before>
void sortPositions(const std::vector<ProcessEntry>& items, std::vector<std::uint32_t>& order, const Before& before) {
    std::vector<std::uint32_t> scratch(order.size());
    mergeSort(items, order, scratch, 0, order.size(), before);
}

// `processes` sorted stably by `before`, each entry moved once into its place.
template <class Before> void sortStably(std::vector<ProcessEntry>& processes, const Before& before) {
    std::vector<std::uint32_t> order(processes.size());
    // Starting from 0, 1, 2 and so on makes the sort's stability mean that ties keep the order of
    // `processes`.
    std::iota(order.begin(), order.end(), 0U);
    // Must finish before the first move below: `before` reads the entries in place, and a
    // moved-from entry no longer holds its name.
    sortPositions(processes, order, before);
    std::vector<ProcessEntry> sorted;
    sorted.reserve(processes.size());
    for (const std::uint32_t position : order) {
        sorted.push_back(std::move(processes[position]));
    }
    processes = std::move(sorted);
}

// `processes` in severity order, names compared by their collation keys.
void sortBySeverity(std::vector<ProcessEntry>& processes) {
    const NameKeys names(processes);
    sortStably(processes,
               [&names](const ProcessEntry& a, const ProcessEntry& b) { return severityOrder(a, b, names); });
}

} // namespace

bool ProcessListRules::severityBefore(const ProcessEntry& a, const ProcessEntry& b) {
    return severityOrder(a, b, nameBefore);
}

// Collates both names at each comparison instead of using `NameKeys`, so the result is tied to no
// vector and can compare entries from anywhere.
ProcessListRules::Before ProcessListRules::comparator(ProcessSortMode mode, KillSidebarTab selectedTab) {
    return modeOrder(mode, selectedTab, nameBefore);
}

void ProcessListRules::stableSort(std::vector<ProcessEntry>& processes, const Before& before) {
    sortStably(processes, before);
}

bool ProcessListRules::keeps(ProcessQuickFilter filter, const ProcessEntry& process) {
    switch (filter) {
    case ProcessQuickFilter::all:
        return true;
    case ProcessQuickFilter::highCPU:
        // The threshold itself qualifies: 15.0 is kept, 14.9 is not.
        return process.cpuPercent >= highCPUThresholdPercent;
    case ProcessQuickFilter::highMemory:
        // The floor itself does not qualify: 300,000,000 bytes are kept, 299,999,999 are not.
        return process.memoryBytes > highMemoryFloorBytes;
    case ProcessQuickFilter::currentUser:
        return process.isOwnedByCurrentUser;
    case ProcessQuickFilter::systemOnly:
        return !process.isOwnedByCurrentUser;
    }
    // Reached only by a value outside the cases above, which then filters nothing out.
    return true;
}

std::string ProcessListRules::normalizedQuery(std::string_view query) {
    return lowercased(trimmed(query));
}

bool ProcessListRules::lists(const ProcessEntry& process, const ProcessListQuery& query,
                             const std::string& normalizedSearch) {
    // The search comes last, so its lower-casing of several texts is spent only on entries that
    // the tab and the quick filter let through.
    return inBaseList(process, query.selectedTab) && keeps(query.quickFilter, process) &&
           (normalizedSearch.empty() || matchesSearch(process, normalizedSearch, true));
}

std::size_t ProcessListRules::listedCount(const std::vector<ProcessEntry>& processes, const ProcessListQuery& query) {
    // Normalized once for the whole count rather than once for each process.
    const std::string search = normalizedQuery(query.searchQuery);
    return static_cast<std::size_t>(std::count_if(processes.begin(), processes.end(), [&](const ProcessEntry& process) {
        return lists(process, query, search);
    }));
}

std::vector<std::uint32_t> ProcessListRules::filteredPositions(const std::vector<ProcessEntry>& processes,
                                                               const ProcessListQuery& query,
                                                               text::SortKeyMemo* names) {
    const std::string search = normalizedQuery(query.searchQuery);
    // The kept processes are chosen and sorted by their positions in the snapshot: the list is asked
    // for at every refresh, thousands of entries long.
    std::vector<std::uint32_t> order;
    order.reserve(processes.size());
    for (std::size_t position = 0; position < processes.size(); ++position) {
        if (lists(processes[position], query, search)) {
            order.push_back(static_cast<std::uint32_t>(position));
        }
    }
    // The keys are indexed by position in `processes`, so the comparisons must receive elements of
    // that same vector, as `sortPositions` passes them.
    sortPositions(processes, order, modeOrder(query.sortMode, query.selectedTab, NameKeys(processes, names)));
    return order;
}

std::vector<ProcessEntry> ProcessListRules::filteredProcesses(const std::vector<ProcessEntry>& processes,
                                                              const ProcessListQuery& query, text::SortKeyMemo* names) {
    // Each kept process is copied once, in its sorted place.
    const std::vector<std::uint32_t> order = filteredPositions(processes, query, names);
    std::vector<ProcessEntry> result;
    result.reserve(order.size());
    for (const std::uint32_t position : order) {
        result.push_back(processes[position]);
    }
    return result;
}

std::vector<ProcessEntry> ProcessListRules::hudFilteredProcesses(const std::vector<ProcessEntry>& processes,
                                                                 std::string_view hudSearchQuery) {
    const std::string search = normalizedQuery(hudSearchQuery);
    std::vector<ProcessEntry> result;
    for (const auto& process : processes) {
        if (process.isOwnProcess) {
            continue;
        }
        // A search replaces the default choice rather than narrowing it: typed text can find a
        // healthy background process that the empty query leaves out. User names and paths are not
        // searched here.
        const bool keep = search.empty() ? (isProblematic(process.healthState) || isAppKind(process))
                                         : matchesSearch(process, search, false);
        if (keep) {
            result.push_back(process);
        }
    }
    sortBySeverity(result);
    // Cut only after sorting, so the entries dropped are the least alarming ones; cutting earlier
    // would keep whichever came first in the snapshot.
    if (result.size() > hudLimit) {
        result.resize(hudLimit);
    }
    return result;
}

std::vector<ProcessEntry> ProcessListRules::problematicProcesses(const std::vector<ProcessEntry>& processes) {
    std::vector<ProcessEntry> result;
    for (const auto& process : processes) {
        if (isProblematic(process.healthState) && !process.isOwnProcess) {
            result.push_back(process);
        }
    }
    sortBySeverity(result);
    return result;
}

std::vector<ProcessEntry> ProcessListRules::runningAppsForQuickAccess(const std::vector<ProcessEntry>& processes) {
    std::vector<ProcessEntry> result;
    for (const auto& process : processes) {
        // Health plays no part in the choice, only in the order, so an app in trouble appears here
        // as well as in `problematicProcesses`, ahead of the healthy ones.
        if (isAppKind(process) && !process.isOwnProcess) {
            result.push_back(process);
        }
    }
    sortBySeverity(result);
    return result;
}

} // namespace zorv::app
