#pragma once

#include "ZorvKillCore/Models/StartupItem.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <string>

namespace zorv::app {

// How the startup screen names the file that defines an item, by its kind: a desktop entry, a unit
// file, a crontab, or the property list of a launchd job.
struct StartupFileTexts {
    std::string inspect;        // the row menu's inspect entry
    std::string reveal;         // the row menu's file-manager entry
    std::string copyPath;       // the row menu's copy entry
    std::string lineLabel;      // the row card's path line, such as "Unit file:"
    std::string inspectTooltip; // the row card's inspect button
};

StartupFileTexts startupFileTexts(const StartupItem& item, ZorvLanguage language);

} // namespace zorv::app
