/*
 * Defines the closed sets of choices behind the studio's sidebar and lists, each as an enum paired
 * with a constexpr array of its cases. The arrays let code walk the cases, which C++ enums do not
 * offer by themselves, and the text lookups search them. A new case has to be added to the enum,
 * to its array along with the array's size, and to its rawValue switch.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zorv::app {

// The studio window's sidebar tabs, in sidebar order. Only the first three list processes.
enum class KillSidebarTab {
    // Cases carry no explicit numbers, so moving one changes its integer value but not its raw
    // text; renaming its text makes the old text read as none.
    frozenAndIssues,
    apps,
    allProcesses,
    analytics24h,
    automationAndAutopsy,
    startup,
    portsAndLocks,
    history,
    settings,
    versionAndLogs
};
// The size is written out: an extra entry fails to compile, but a missing one leaves the last slot
// zero, which is frozenAndIssues a second time, and the omitted tab's text then reads as none.
inline constexpr std::array<KillSidebarTab, 10> allKillSidebarTabs{KillSidebarTab::frozenAndIssues,
                                                                   KillSidebarTab::apps,
                                                                   KillSidebarTab::allProcesses,
                                                                   KillSidebarTab::analytics24h,
                                                                   KillSidebarTab::automationAndAutopsy,
                                                                   KillSidebarTab::startup,
                                                                   KillSidebarTab::portsAndLocks,
                                                                   KillSidebarTab::history,
                                                                   KillSidebarTab::settings,
                                                                   KillSidebarTab::versionAndLogs};

// The process list's filter chips.
enum class ProcessQuickFilter { all, highCPU, highMemory, currentUser, systemOnly };
inline constexpr std::array<ProcessQuickFilter, 5> allProcessQuickFilters{
    ProcessQuickFilter::all, ProcessQuickFilter::highCPU, ProcessQuickFilter::highMemory,
    ProcessQuickFilter::currentUser, ProcessQuickFilter::systemOnly};

// The process list's sort orders.
enum class ProcessSortMode { health, cpu, memory, name, pid };
inline constexpr std::array<ProcessSortMode, 5> allProcessSortModes{ProcessSortMode::health, ProcessSortMode::cpu,
                                                                    ProcessSortMode::memory, ProcessSortMode::name,
                                                                    ProcessSortMode::pid};

// The startup-items manager's category chips.
enum class StartupCategoryFilter { all, loginApps, userAgents, systemServices, enabledOnly, disabledOnly, brokenOnly };
// One value holds one choice, so a category such as loginApps and a state such as enabledOnly
// cannot be selected together through it.
inline constexpr std::array<StartupCategoryFilter, 7> allStartupCategoryFilters{
    StartupCategoryFilter::all,         StartupCategoryFilter::loginApps,
    StartupCategoryFilter::userAgents,  StartupCategoryFilter::systemServices,
    StartupCategoryFilter::enabledOnly, StartupCategoryFilter::disabledOnly,
    StartupCategoryFilter::brokenOnly};

// Raw values are the case names; a text that names no case gives none.
std::string_view rawValue(KillSidebarTab tab);
std::string_view rawValue(ProcessQuickFilter filter);
std::string_view rawValue(ProcessSortMode mode);
std::string_view rawValue(StartupCategoryFilter filter);
// The readers have separate names because C++ cannot overload on return type alone, and the text
// does not tell the enum: "all" is a case of both ProcessQuickFilter and StartupCategoryFilter.
// Callers must handle none, since no default is substituted.
std::optional<KillSidebarTab> killSidebarTabFromRawValue(std::string_view text);
std::optional<ProcessQuickFilter> processQuickFilterFromRawValue(std::string_view text);
std::optional<ProcessSortMode> processSortModeFromRawValue(std::string_view text);
std::optional<StartupCategoryFilter> startupCategoryFilterFromRawValue(std::string_view text);

} // namespace zorv::app
