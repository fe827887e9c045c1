#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zorv::app {

class KillStudioViewModel;

// What the tray popover shows, from the view model's state and language: the chips, the troubled
// section (absent when nothing is troubled) and the running apps.
struct MenuBarPopoverModel {
    static constexpr std::size_t troubledRowLimit = 5;
    static constexpr std::size_t appRowLimit = 16;

    bool virtualMemoryActive = false;
    std::string virtualMemoryText;
    ZorvColor virtualMemoryIconColour;
    std::optional<std::string> temperatureText;

    // The whole troubled list's size; the rows are its first five.
    std::size_t troubledCount = 0;
    std::string troubledLabel;
    std::vector<ProcessEntry> troubledRows;
    std::string appsHeading;
    std::vector<ProcessEntry> appRows;

    static MenuBarPopoverModel make(const KillStudioViewModel& viewModel);
};

} // namespace zorv::app
