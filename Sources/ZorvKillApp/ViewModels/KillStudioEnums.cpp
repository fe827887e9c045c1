/*
 * Turns the studio's four choice enums into text and back. Writing goes through one switch per
 * enum; reading has no table of its own but runs those switches over the header's case arrays
 * until one gives the same text. The two directions therefore agree as long as a case has both its
 * switch label and its array entry. Nothing here holds state, and the views returned point at
 * string literals, so they stay valid for the whole run.
 */
#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"

namespace zorv::app {

namespace {

// Which rawValue overload runs follows from Enum, so an enum needs only that overload and its
// array to be readable here.
template <class Enum, std::size_t N>
std::optional<Enum> fromRaw(const std::array<Enum, N>& cases, std::string_view text) {
    for (const Enum value : cases) {
        // The match is exact and case-sensitive: "highCPU" gives ProcessQuickFilter::highCPU,
        // while "highcpu" or an empty text runs through the array and gives none.
        if (rawValue(value) == text) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

std::string_view rawValue(KillSidebarTab tab) {
    switch (tab) {
    case KillSidebarTab::frozenAndIssues:
        return "frozenAndIssues";
    case KillSidebarTab::apps:
        return "apps";
    case KillSidebarTab::allProcesses:
        return "allProcesses";
    case KillSidebarTab::analytics24h:
        return "analytics24h";
    case KillSidebarTab::automationAndAutopsy:
        return "automationAndAutopsy";
    case KillSidebarTab::startup:
        return "startup";
    case KillSidebarTab::portsAndLocks:
        return "portsAndLocks";
    case KillSidebarTab::history:
        return "history";
    case KillSidebarTab::settings:
        return "settings";
    case KillSidebarTab::versionAndLogs:
        return "versionAndLogs";
    }
    // Reached only by a value no label handles, such as an integer cast to the enum. Without a
    // default label, compilers can warn when a new case is left out of the switch.
    return "apps";
}

std::string_view rawValue(ProcessQuickFilter filter) {
    switch (filter) {
    case ProcessQuickFilter::all:
        return "all";
    case ProcessQuickFilter::highCPU:
        return "highCPU";
    case ProcessQuickFilter::highMemory:
        return "highMemory";
    case ProcessQuickFilter::currentUser:
        return "currentUser";
    case ProcessQuickFilter::systemOnly:
        return "systemOnly";
    }
    return "all";
}

std::string_view rawValue(ProcessSortMode mode) {
    switch (mode) {
    case ProcessSortMode::health:
        return "health";
    case ProcessSortMode::cpu:
        return "cpu";
    case ProcessSortMode::memory:
        return "memory";
    case ProcessSortMode::name:
        return "name";
    case ProcessSortMode::pid:
        return "pid";
    }
    return "health";
}

std::string_view rawValue(StartupCategoryFilter filter) {
    switch (filter) {
    case StartupCategoryFilter::all:
        return "all";
    case StartupCategoryFilter::loginApps:
        return "loginApps";
    case StartupCategoryFilter::userAgents:
        return "userAgents";
    case StartupCategoryFilter::systemServices:
        return "systemServices";
    case StartupCategoryFilter::enabledOnly:
        return "enabledOnly";
    case StartupCategoryFilter::disabledOnly:
        return "disabledOnly";
    case StartupCategoryFilter::brokenOnly:
        return "brokenOnly";
    }
    // A case missing above would be written as "all" and read back as StartupCategoryFilter::all,
    // losing the choice.
    return "all";
}

std::optional<KillSidebarTab> killSidebarTabFromRawValue(std::string_view text) {
    return fromRaw(allKillSidebarTabs, text);
}
std::optional<ProcessQuickFilter> processQuickFilterFromRawValue(std::string_view text) {
    return fromRaw(allProcessQuickFilters, text);
}
std::optional<ProcessSortMode> processSortModeFromRawValue(std::string_view text) {
    return fromRaw(allProcessSortModes, text);
}
std::optional<StartupCategoryFilter> startupCategoryFilterFromRawValue(std::string_view text) {
    return fromRaw(allStartupCategoryFilters, text);
}

} // namespace zorv::app
