#pragma once

#include "ZorvKillCore/Models/StartupItem.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <string>

namespace zorv::app {

// What kind of file defines a startup item: an autostart desktop entry, a systemd unit file, a crontab
// (of a "@reboot" line), or the property list of a launchd job.
enum class StartupFileKind { desktopEntry, unitFile, crontab, propertyList };

// The kind by the file's name; `fromRebootJob` for an item a crontab line defines. A file of no known
// ending is taken for a crontab when it comes from one, else for a property list.
StartupFileKind startupFileKind(std::string_view path, bool fromRebootJob = false);

// How the startup screen names the file that defines an item, by its kind.
struct StartupFileTexts {
    std::string inspect;        // the row menu's inspect entry
    std::string reveal;         // the row menu's file-manager entry
    std::string copyPath;       // the row menu's copy entry
    std::string lineLabel;      // the row card's path line, such as "Unit file:"
    std::string inspectTooltip; // the row card's inspect button
    std::string viewerTitle;    // the file viewer's title when it has no other, such as "Unit File"
    std::string copyContent;    // the file viewer's copy button, such as "Copy Unit File"
};

StartupFileTexts startupFileTexts(StartupFileKind kind, ZorvLanguage language);
StartupFileTexts startupFileTexts(const StartupItem& item, ZorvLanguage language);

} // namespace zorv::app
