/*
 * Pins down how process lists are filtered by tab, quick filter and search text, how they are
 * sorted, and how long the panel's list may grow. Most tests build a snapshot of entries through
 * one helper, pass it to the list rules and compare the resulting pids, so a failure shows
 * membership and order at once. Queries for the main list go through a second helper that also
 * checks the separately computed count. Sort orders are tested on their own as well, by running
 * the stable sort with a comparator chosen by mode and tab. The last test covers conversion
 * between enum values and their text.
 */
#include "Support/NamesThatSortApart.hpp"
#include "ZorvKillApp/ViewModels/ProcessListRules.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zorv::app::KillSidebarTab;
using zorv::app::ProcessListQuery;
using zorv::app::ProcessListRules;
using zorv::app::ProcessQuickFilter;
using zorv::app::ProcessSortMode;

namespace zorv {
namespace {

// The tests fill this positionally, as in {1, "at15", health, kind, 15.0, 0}, so the order of the
// fields is part of every call. Trailing fields left out keep their defaults, which describe a
// healthy, idle background daemon.
struct Spec {
    std::int32_t pid = 0;
    std::string name;
    ProcessHealthState health = ProcessHealthState::healthy;
    ProcessKind kind = ProcessKind::backgroundDaemon;
    double cpu = 0;
    std::int64_t memory = 0;
};

// Expands the short description into a full entry. Tests that need another user, path, state
// letter or owner change the returned entry afterwards.
ProcessEntry entry(const Spec& spec) {
    ProcessEntry process;
    process.pid = spec.pid;
    process.name = spec.name;
    process.userName = "ayla";
    // The path is derived from the name, so a search that matches the name also matches the path.
    // A test that wants to tell the two apart must overwrite the path.
    process.executablePath = "/usr/bin/" + spec.name;
    process.healthState = spec.health;
    process.kind = spec.kind;
    process.cpuPercent = spec.cpu;
    process.memoryBytes = spec.memory;
    // Tree totals start equal to the process's own figures, as for a process without children. A
    // test has to raise them explicitly before sorting by tree or by own usage can make a
    // difference.
    process.treeCPUPercent = spec.cpu;
    process.treeMemoryBytes = spec.memory;
    process.bsdState = "S";
    process.isOwnedByCurrentUser = true;
    return process;
}

// Keeps the order of the list, so comparing the result checks sorting as well as membership.
std::vector<std::int32_t> pids(const std::vector<ProcessEntry>& processes) {
    std::vector<std::int32_t> result;
    for (const auto& process : processes) {
        result.push_back(process.pid);
    }
    return result;
}

// The list of a query; its count, as the sidebar's badge takes it, says as many.
std::vector<ProcessEntry> filtered(const std::vector<ProcessEntry>& processes, ProcessListQuery query) {
    auto list = ProcessListRules::filteredProcesses(processes, query);
    // The count comes from its own function, so each test that lists through this helper also
    // checks that the two agree for the same query. The check is non-fatal: the list is still
    // returned and the caller's own expectations run.
    EXPECT_EQ(ProcessListRules::listedCount(processes, query), list.size());
    return list;
}

// Sorting by pid is the default so that expected lists can be written in ascending pid order,
// whatever the order of the snapshot.
ProcessListQuery onTab(KillSidebarTab tab, ProcessSortMode sort = ProcessSortMode::pid) {
    ProcessListQuery query;
    query.selectedTab = tab;
    query.sortMode = sort;
    return query;
}

TEST(ProcessListRules, TabsChooseTheBaseListAndOnlyTheFirstThreeListProcesses) {
    // The app's own process is under high load and a regular app, so it qualifies for both the
    // issues tab and the apps tab. That makes its absence from the quick-access results below the
    // effect of the own-process flag alone.
    auto own = entry({1, "ZorvKill", ProcessHealthState::highLoad, ProcessKind::regularApp});
    own.isOwnProcess = true;
    auto pausedByLetter = entry({2, "paused"});
    // The health state stays healthy here, so only the leading T of the state letters can bring
    // pid 2 into the issues list. The trailing + must not prevent the match.
    pausedByLetter.bsdState = "T+";
    const std::vector<ProcessEntry> processes{
        own,
        pausedByLetter,
        entry({3, "stopped", ProcessHealthState::stopped}),
        entry({4, "daemon"}),
        entry({5, "agent", ProcessHealthState::healthy, ProcessKind::menuBarAgent}),
        entry({6, "hung", ProcessHealthState::notResponding, ProcessKind::regularApp}),
    };
    struct Case {
        KillSidebarTab tab;
        std::vector<std::int32_t> expected;
    };
    const std::vector<Case> cases{
        {KillSidebarTab::frozenAndIssues, {1, 2, 3, 6}},
        {KillSidebarTab::apps, {1, 5, 6}},
        {KillSidebarTab::allProcesses, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.tab)));
        EXPECT_EQ(pids(filtered(processes, onTab(c.tab))), c.expected);
    }
    // The remaining tabs get the same six processes and must still list none. Walking the full set
    // of tabs means that a newly added tab is held to this rule until it is named in the condition
    // below.
    for (auto tab : zorv::app::allKillSidebarTabs) {
        if (tab == KillSidebarTab::frozenAndIssues || tab == KillSidebarTab::apps ||
            tab == KillSidebarTab::allProcesses) {
            continue;
        }
        ProcessListQuery query = onTab(tab);
        query.searchQuery = "";
        EXPECT_TRUE(filtered(processes, query).empty()) << rawValue(tab);
    }
    // The app's own process and a stopped one are never among the troubled or the quick-access apps.
    EXPECT_EQ(pids(ProcessListRules::problematicProcesses(processes)), (std::vector<std::int32_t>{6}));
    // The result has its own order instead of following pids: the hung app 6 comes before the
    // healthy agent 5, although 5 stands earlier in the snapshot.
    EXPECT_EQ(pids(ProcessListRules::runningAppsForQuickAccess(processes)), (std::vector<std::int32_t>{6, 5}));
    EXPECT_EQ(pids(ProcessListRules::hudFilteredProcesses(processes, "")), (std::vector<std::int32_t>{6, 5}));
    // The text matches the name ZorvKill when case is ignored, so the empty result shows that the
    // own process is left out even when it is searched for.
    EXPECT_EQ(pids(ProcessListRules::hudFilteredProcesses(processes, "zorv")), (std::vector<std::int32_t>{}));
}

TEST(ProcessListRules, QuickFiltersKeepTheirBoundaries) {
    auto root = entry({5, "rootd"});
    // The user name is still the one shared by all entries, yet pid 5 is expected under
    // systemOnly. The ownership flag decides, not the name.
    root.isOwnedByCurrentUser = false;
    auto other = entry({6, "postgres"});
    other.userName = "postgres";
    other.isOwnedByCurrentUser = false;
    const std::vector<ProcessEntry> processes{
        entry({1, "at15", ProcessHealthState::healthy, ProcessKind::backgroundDaemon, 15.0, 0}),
        entry({2, "below15", ProcessHealthState::healthy, ProcessKind::backgroundDaemon, 14.99, 0}),
        entry({3, "at300MB", ProcessHealthState::healthy, ProcessKind::backgroundDaemon, 0, 300'000'000}),
        entry({4, "below300MB", ProcessHealthState::healthy, ProcessKind::backgroundDaemon, 0, 299'999'999}),
        root,
        other,
    };
    struct Case {
        ProcessQuickFilter filter;
        std::vector<std::int32_t> expected;
    };
    // Both thresholds are inclusive: 15.0 percent passes highCPU and 14.99 does not, while
    // 300'000'000 bytes pass highMemory and one byte less does not. The memory limit therefore
    // counts decimal megabytes. systemOnly takes whatever the current user does not own, including
    // the postgres account's process.
    const std::vector<Case> cases{
        {ProcessQuickFilter::all, {1, 2, 3, 4, 5, 6}}, {ProcessQuickFilter::highCPU, {1}},
        {ProcessQuickFilter::highMemory, {3}},         {ProcessQuickFilter::currentUser, {1, 2, 3, 4}},
        {ProcessQuickFilter::systemOnly, {5, 6}},
    };
    for (const auto& c : cases) {
        ProcessListQuery query = onTab(KillSidebarTab::allProcesses);
        query.quickFilter = c.filter;
        EXPECT_EQ(pids(filtered(processes, query)), c.expected) << rawValue(c.filter);
    }
}

TEST(ProcessListRules, SearchIsTrimmedCaseFreeAndWiderInTheListThanInThePanel) {
    // Each entry carries the text 12 in a different place: pids 12, 312 and 1203 in the number
    // itself, the others in the user name, the executable path or the bundle path. One query can
    // then show which fields each search looks at.
    auto safari = entry({12, "Safari", ProcessHealthState::healthy, ProcessKind::regularApp});
    safari.bundleIdentifier = "com.example.Browser";
    auto lower = entry({312, "safari", ProcessHealthState::healthy, ProcessKind::regularApp});
    auto byUser = entry({40, "worker", ProcessHealthState::healthy, ProcessKind::regularApp});
    byUser.userName = "builder12";
    auto byPath = entry({41, "tool", ProcessHealthState::healthy, ProcessKind::regularApp});
    byPath.executablePath = "/opt/v12/tool";
    auto byBundlePath = entry({42, "helper", ProcessHealthState::healthy, ProcessKind::regularApp});
    byBundlePath.bundlePath = "/opt/Suite12.app";
    auto byName = entry({1203, "Player", ProcessHealthState::healthy, ProcessKind::regularApp});
    const std::vector<ProcessEntry> processes{safari, lower, byUser, byPath, byBundlePath, byName};

    struct Case {
        std::string query;
        std::vector<std::int32_t> list;
        std::vector<std::int32_t> panel;
    };
    // A query of nothing but whitespace filters nothing. For "12" the list finds all six, while
    // the panel finds only the three whose pid contains it, since it does not look at user or
    // paths. "BROWSER" shows that both search the bundle identifier.
    const std::vector<Case> cases{
        {"   \n\t", {12, 40, 41, 42, 312, 1203}, {12, 40, 41, 42, 312, 1203}},
        {"  SaFaRi ", {12, 312}, {12, 312}},
        {"12", {12, 40, 41, 42, 312, 1203}, {12, 312, 1203}},
        {"BROWSER", {12}, {12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        ProcessListQuery query = onTab(KillSidebarTab::apps);
        query.searchQuery = c.query;
        EXPECT_EQ(pids(filtered(processes, query)), c.list);
        auto panel = pids(ProcessListRules::hudFilteredProcesses(processes, c.query));
        // The panel returns its own order, so the pids are sorted before the comparison. Only
        // membership is checked here.
        std::sort(panel.begin(), panel.end());
        EXPECT_EQ(panel, c.panel);
    }
}

TEST(ProcessListRules, SortOrdersUseTheirTolerancesAndTreeTotalsOnlyOnTheAppsTab) {
    // Takes the vector by value, so each call sorts a fresh copy and entries such as parent and
    // loner can be reused in several expectations.
    const auto sorted = [](std::vector<ProcessEntry> processes, ProcessSortMode mode, KillSidebarTab tab) {
        ProcessListRules::stableSort(processes, ProcessListRules::comparator(mode, tab));
        return pids(processes);
    };
    // CPU sort: 10.00 and 10.04 are equal CPU, so the larger memory leads; 10.06 is higher CPU.
    EXPECT_EQ(sorted({entry({1, "a", ProcessHealthState::healthy, ProcessKind::backgroundDaemon, 10.00, 100}),
                      entry({2, "b", ProcessHealthState::healthy, ProcessKind::backgroundDaemon, 10.04, 50})},
                     ProcessSortMode::cpu, KillSidebarTab::allProcesses),
              (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(sorted({entry({1, "a", ProcessHealthState::healthy, ProcessKind::backgroundDaemon, 10.00, 100}),
                      entry({2, "b", ProcessHealthState::healthy, ProcessKind::backgroundDaemon, 10.06, 50})},
                     ProcessSortMode::cpu, KillSidebarTab::allProcesses),
              (std::vector<std::int32_t>{2, 1}));
    // Severity: 20.0 and 20.4 are equal CPU, memory decides; equal memory falls to the name.
    EXPECT_EQ(sorted({entry({1, "a", ProcessHealthState::healthy, ProcessKind::backgroundDaemon, 20.4, 10}),
                      entry({2, "b", ProcessHealthState::healthy, ProcessKind::backgroundDaemon, 20.0, 20})},
                     ProcessSortMode::health, KillSidebarTab::allProcesses),
              (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(sorted({entry({1, "beta", ProcessHealthState::healthy, ProcessKind::backgroundDaemon, 20.4, 10}),
                      entry({2, "Alpha", ProcessHealthState::healthy, ProcessKind::backgroundDaemon, 20.0, 10})},
                     ProcessSortMode::health, KillSidebarTab::allProcesses),
              (std::vector<std::int32_t>{2, 1}));
    // Health outranks load: the zombie uses no CPU or memory and still comes before a healthy
    // process at 90 percent.
    EXPECT_EQ(sorted({entry({1, "calm", ProcessHealthState::healthy, ProcessKind::backgroundDaemon, 90, 10}),
                      entry({2, "z", ProcessHealthState::zombie})},
                     ProcessSortMode::health, KillSidebarTab::allProcesses),
              (std::vector<std::int32_t>{2, 1}));
    // Names differing only in case keep their snapshot order.
    EXPECT_EQ(sorted({entry({1, "editor"}), entry({2, "Editor"}), entry({3, "Atlas"})}, ProcessSortMode::name,
                     KillSidebarTab::allProcesses),
              (std::vector<std::int32_t>{3, 1, 2}));

    // Tree totals rank the apps tab; each process's own figures rank everything else, and health.
    auto parent = entry({1, "parent", ProcessHealthState::healthy, ProcessKind::regularApp, 1, 100});
    // On the apps tab the parent leads with 80 against 30 percent and 9000 against 500 bytes. By
    // own figures it trails with 1 against 30 and 100 against 500. Each input below starts in the
    // reverse of the expected order, so a sort that did nothing would fail.
    parent.treeCPUPercent = 80;
    parent.treeMemoryBytes = 9000;
    const auto loner = entry({2, "loner", ProcessHealthState::healthy, ProcessKind::regularApp, 30, 500});
    for (auto mode : {ProcessSortMode::cpu, ProcessSortMode::memory}) {
        EXPECT_EQ(sorted({loner, parent}, mode, KillSidebarTab::apps), (std::vector<std::int32_t>{1, 2}));
        EXPECT_EQ(sorted({parent, loner}, mode, KillSidebarTab::allProcesses), (std::vector<std::int32_t>{2, 1}));
    }
    EXPECT_EQ(sorted({parent, loner}, ProcessSortMode::health, KillSidebarTab::apps),
              (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(sorted({entry({9, "x"}), entry({3, "y"})}, ProcessSortMode::pid, KillSidebarTab::apps),
              (std::vector<std::int32_t>{3, 9}));
}

TEST(ProcessListRules, ListsOrderNamesAsTheComparisonOfTwoNamesDoes) {
    // Letter case ignored (equal names keep their snapshot order), accents counted after the letters,
    // digits before letters.
    const std::vector<std::string> names{"zsh",  "Editor", "café",  "cafe", "editor", "Cafes",
                                         "7zip", "Xorg",   "atlas", "xorg", "Atlas"};
    std::vector<ProcessEntry> processes;
    for (std::size_t i = 0; i < names.size(); ++i) {
        processes.push_back(entry({static_cast<std::int32_t>(i + 1), names[i]}));
    }
    ProcessListQuery query = onTab(KillSidebarTab::allProcesses);
    query.sortMode = ProcessSortMode::name;
    std::vector<std::string> shown;
    for (const auto& process : filtered(processes, query)) {
        shown.push_back(process.name);
    }
    // The accent only breaks a tie between equal letters, so café follows cafe but precedes the
    // longer Cafes. Names equal but for case appear in input order: Editor was second and editor
    // fifth, while atlas was ninth and Atlas eleventh.
    EXPECT_EQ(shown, (std::vector<std::string>{"7zip", "atlas", "Atlas", "cafe", "café", "Cafes", "Editor", "editor",
                                               "Xorg", "xorg", "zsh"}));

    // Names the locale may order in its own way, ties in health, CPU and memory among them: every list
    // gives the order of the two-name comparison.
    const std::vector<std::string> harder = zorv::testing::namesThatSortApart();
    processes.clear();
    for (std::size_t i = 0; i < harder.size(); ++i) {
        // CPU repeats every three entries and memory every two, so entries six apart, such as 0
        // and 6, tie on both and on health. The name must then decide. Even positions are regular
        // apps, which leaves the apps tab a real subset.
        processes.push_back(entry({static_cast<std::int32_t>(i + 1), harder[i], ProcessHealthState::healthy,
                                   i % 2 == 0 ? ProcessKind::regularApp : ProcessKind::backgroundDaemon,
                                   static_cast<double>(i % 3), static_cast<std::int64_t>(i % 2)}));
    }
    for (const auto tab : {KillSidebarTab::allProcesses, KillSidebarTab::apps}) {
        for (const auto mode : {ProcessSortMode::name, ProcessSortMode::health}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(tab)) + "/" + std::to_string(static_cast<int>(mode)));
            query = onTab(tab);
            query.sortMode = mode;
            // Starting from the snapshot and removing entries in place keeps the original order,
            // which matters because the stable sort leaves tied names in it.
            auto expected = processes;
            expected.erase(std::remove_if(expected.begin(), expected.end(),
                                          [tab](const ProcessEntry& p) {
                                              return tab == KillSidebarTab::apps && p.kind != ProcessKind::regularApp;
                                          }),
                           expected.end());
            ProcessListRules::stableSort(expected, ProcessListRules::comparator(mode, tab));
            EXPECT_EQ(pids(filtered(processes, query)), pids(expected));
        }
    }
    // The panel's troubled list too.
    for (auto& process : processes) {
        // With every process marked as not responding, none is filtered out and health never
        // separates two entries, so the complete lists can be compared.
        process.healthState = ProcessHealthState::notResponding;
    }
    auto bySeverity = processes;
    ProcessListRules::stableSort(bySeverity, ProcessListRules::severityBefore);
    EXPECT_EQ(pids(ProcessListRules::problematicProcesses(processes)), pids(bySeverity));
}

TEST(ProcessListRules, AToleranceChainSortsTheSameWayEveryTimeAndLosesNoProcess) {
    // CPU values 0.03 apart: each neighbour pair is "equal", the ends are not, so the order is no
    // strict weak ordering. The sort must still be defined, repeatable and a permutation.
    std::vector<ProcessEntry> processes;
    for (int i = 0; i < 500; ++i) {
        // 37 shares no factor with 500, so i * 37 % 500 takes each value from 0 to 499 once, in
        // scattered order. CPU thus covers 0 to 14.97 in steps of 0.03: 0.00 ties with 0.03 and
        // 0.03 with 0.06, but 0.00 and 0.06 differ. Handing std::sort such a comparator would be
        // undefined behaviour.
        processes.push_back(entry({i + 1, "p" + std::to_string(i), ProcessHealthState::healthy,
                                   ProcessKind::backgroundDaemon, (i * 37 % 500) * 0.03, (i * 11) % 7}));
    }
    auto first = processes;
    auto second = processes;
    // The two copies are not reset between modes, so each sort starts from the order the previous
    // mode left. Both copies go through the same sequence and must agree after every step.
    for (auto mode : zorv::app::allProcessSortModes) {
        ProcessListRules::stableSort(first, ProcessListRules::comparator(mode, KillSidebarTab::allProcesses));
        ProcessListRules::stableSort(second, ProcessListRules::comparator(mode, KillSidebarTab::allProcesses));
        EXPECT_EQ(pids(first), pids(second));
        auto sortedPIDs = pids(first);
        std::sort(sortedPIDs.begin(), sortedPIDs.end());
        // A wrong size ends the test here, before front and back are read. Five hundred pids
        // running from 1 to 500 without a duplicate can only be each original pid exactly once.
        ASSERT_EQ(sortedPIDs.size(), 500u);
        EXPECT_EQ(sortedPIDs.front(), 1);
        EXPECT_EQ(sortedPIDs.back(), 500);
        EXPECT_TRUE(std::adjacent_find(sortedPIDs.begin(), sortedPIDs.end()) == sortedPIDs.end());
    }
}

TEST(ProcessListRules, ThePanelListsAtMostThirty) {
    // The totals lie on both sides of the limit: 29 and 30 come back whole, 31 and 40 are cut to
    // 30.
    for (const int total : {29, 30, 31, 40}) {
        std::vector<ProcessEntry> processes;
        for (int i = 0; i < total; ++i) {
            processes.push_back(
                entry({100 + i, "app" + std::to_string(i), ProcessHealthState::healthy, ProcessKind::regularApp}));
        }
        // The healthy daemon must not be counted. At a total of 29 the limit would not hide it, as
        // the result would be 30 instead of 29.
        processes.push_back(entry({1, "quiet daemon"}));
        EXPECT_EQ(ProcessListRules::hudFilteredProcesses(processes, "").size(),
                  static_cast<std::size_t>(std::min(total, 30)))
            << total;
        EXPECT_EQ(ProcessListRules::hudFilteredProcesses(processes, "app").size(),
                  static_cast<std::size_t>(std::min(total, 30)))
            << total;
    }
}

TEST(KillStudioEnums, RawValuesAreTheCaseNamesAndUnknownTextGivesNone) {
    for (auto tab : zorv::app::allKillSidebarTabs) {
        // Each value goes to text and back. Parsing yields an optional, so text that is not
        // recognised compares unequal to the value and fails the check.
        EXPECT_EQ(zorv::app::killSidebarTabFromRawValue(rawValue(tab)), tab);
    }
    for (auto mode : zorv::app::allProcessSortModes) {
        EXPECT_EQ(zorv::app::processSortModeFromRawValue(rawValue(mode)), mode);
    }
    for (auto filter : zorv::app::allProcessQuickFilters) {
        EXPECT_EQ(zorv::app::processQuickFilterFromRawValue(rawValue(filter)), filter);
    }
    for (auto filter : zorv::app::allStartupCategoryFilters) {
        EXPECT_EQ(zorv::app::startupCategoryFilterFromRawValue(rawValue(filter)), filter);
    }
    EXPECT_EQ(rawValue(KillSidebarTab::analytics24h), "analytics24h");
    EXPECT_EQ(rawValue(zorv::app::StartupCategoryFilter::brokenOnly), "brokenOnly");
    // Matching is case-sensitive: the capitalised form is refused even though there is an apps
    // tab.
    EXPECT_FALSE(zorv::app::killSidebarTabFromRawValue("Apps").has_value());
    EXPECT_FALSE(zorv::app::processSortModeFromRawValue("").has_value());
}

} // namespace
} // namespace zorv
