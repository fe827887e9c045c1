#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorv::app {

// The list's toolbar, chip bar and empty state for the view model's current state: texts in the
// interface language and what is shown.
struct ProcessListDisplay {
    std::string searchPlaceholder;
    bool showsClearButton = false;
    std::string sortLabel;
    std::vector<std::pair<ProcessSortMode, std::string>> sortItems;
    std::optional<std::string> killSelectedTitle;
    // What the Kill Selected button shows (after its symbol) where the toolbar is too narrow for the
    // title: the count alone, in parentheses, with the title as its hover text.
    std::optional<std::string> killSelectedShortTitle;
    std::string refreshTooltip;
    std::vector<std::pair<ProcessQuickFilter, std::string>> chips;
    bool showsEmptyState = false;
    bool emptyStateIsAllClear = false;
    // The search text alone empties the list: the empty state says so and offers to clear it.
    bool emptyStateIsSearch = false;
    // The quick filter alone empties the list: the empty state names it and offers "All" again.
    bool emptyStateIsQuickFilter = false;
    std::string emptySymbol;
    std::string emptyTitle;
    std::string emptyDetail;
    std::string clearSearchTitle;
    std::string showAllTitle;
};

struct ProcessListState {
    ZorvLanguage language = ZorvLanguage::en;
    KillSidebarTab tab = KillSidebarTab::apps;
    std::string searchQuery;
    std::size_t tickedCount = 0;
    // Ticked processes still running that the current tab, quick filter or search leaves off the list.
    std::size_t hiddenTickedCount = 0;
    std::size_t listedCount = 0;
    bool searchHidesEverything = false;
    ProcessQuickFilter quickFilter = ProcessQuickFilter::all;
    bool quickFilterHidesEverything = false;
    bool operator==(const ProcessListState&) const = default;
};

ProcessListDisplay makeProcessListDisplay(const ProcessListState& state);

} // namespace zorv::app
