#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"
#include "ZorvKillCore/Models/StartupItem.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zorv::app {

// What the startup manager reads of the view model for its frame.
struct StartupManagerInputs {
    std::vector<StartupItem> items; // the whole list, for the chip counts
    std::size_t filteredCount = 0;
    StartupCategoryFilter category = StartupCategoryFilter::all;
    std::string searchQuery;
    bool isLoading = false;
    bool didIncludeDeepScan = false;
    ZorvLanguage language;
};

struct StartupChipDisplay {
    StartupCategoryFilter filter = StartupCategoryFilter::all;
    std::string title;
    bool isSelected = false;
    bool operator==(const StartupChipDisplay&) const = default;
};

// Exactly one of these fills the content area.
enum class StartupContent { loading, empty, list };

struct StartupManagerDisplay {
    std::string searchPlaceholder;
    bool showsClearButton = false;
    std::string addTitle;
    std::string deepScanTitle;
    std::string deepScanTooltip;
    bool deepScanIsActive = false;
    std::string settingsTitle;
    std::string rescanTooltip;
    bool rescanShowsSpinner = false;
    std::vector<StartupChipDisplay> chips; // the missing-file chip only while an item misses its file
    StartupContent content = StartupContent::list;
    std::string loadingText;
    std::string emptyTitle;
    std::string emptyDetail;
};

StartupManagerDisplay makeStartupManagerDisplay(const StartupManagerInputs& inputs);

// The startup-file inspector sheet: shown while there is content. For an autostart entry or a unit
// file the content is the file's own text; for a property list, its XML. The copy button names the
// file by its kind, read from the end of the title (the file's name).
struct PlistInspectorDisplay {
    bool isShown = false;
    std::string title; // the file's kind ("Desktop Entry") when the view model holds none
    std::string content;
    bool showsCopy = false;
    std::string copyTitle;
    std::string closeTitle;
};

PlistInspectorDisplay makePlistInspectorDisplay(const std::optional<std::string>& title,
                                                const std::optional<std::string>& content, ZorvLanguage language);

} // namespace zorv::app
