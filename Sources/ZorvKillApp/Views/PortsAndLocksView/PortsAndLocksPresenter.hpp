#pragma once

#include "ZorvKillApp/Views/ScreenSupport/ScreenMenuEntry.hpp"
#include "ZorvKillCore/Models/FileLockOwnerEntry.hpp"
#include "ZorvKillCore/Models/ListeningPortEntry.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zorv::app {

// What one row of the listening-ports panel shows.
struct PortRowDisplay {
    std::string id;
    std::string portBadge;    // ":{n}"
    std::string protocolName; // under the badge
    std::string processName;
    std::string pidText;
    std::string endpoint;
    std::optional<std::string> pathLine; // the displayed executable path, when there is one
    std::string pathTooltip;             // the full path
    std::string freeTitle;
    std::string freeTooltip;
    // Off for a listener of another user: no process of its is known, so the button is drawn dimmed
    // and its tooltip gives the administrator's way instead.
    bool freeEnabled = true;
    // The port closed while the user worked on the list: the row stays in its place with `closedText`
    // where its button was, and offers nothing to act on.
    bool closed = false;
    std::string closedText;
    bool operator==(const PortRowDisplay&) const = default;
};

// What the listening-ports panel shows around its rows.
struct PortsPanelDisplay {
    std::string title;
    std::string filterPlaceholder;
    std::string emptyText;
    bool showsEmptyState = false;
    bool showsSpinner = false; // in place of the refresh symbol
    std::string refreshText;   // the refresh symbol's name on hover
    std::vector<PortRowDisplay> rows;
};

PortRowDisplay makePortRowDisplay(const ListeningPortEntry& entry, ZorvLanguage language, const std::string& home);
// The row of a port that closed while the list held its rows in place.
void markPortClosed(PortRowDisplay& row, ZorvLanguage language);
// `filtered` is the view model's filtered list, in its order; `readError` why the tables could not be
// read (see `PortScan`), which the empty state then says in place of "none found".
PortsPanelDisplay makePortsPanelDisplay(const std::vector<ListeningPortEntry>& filtered, bool isLoading,
                                        ZorvLanguage language, const std::string& home, int readError = 0);

enum class PortMenuCommand { killAndFree, killTree, adminKill, copyEndpoint, copyExecutablePath, reveal };
using PortMenuEntry = ScreenMenuEntry<PortMenuCommand>;
// The context menu of a port row, in order.
std::vector<PortMenuEntry> portRowMenu(const ListeningPortEntry& entry, ZorvLanguage language);

// What one row of the unlocker's owner list shows.
struct LockRowDisplay {
    std::string id;
    std::string processName;
    std::string pidText;
    std::string fdText;
    std::optional<std::string> pathLine;
    std::string pathTooltip; // the whole executable path
    std::string unlockTitle;
    bool operator==(const LockRowDisplay&) const = default;
};

// The unlocker's result section: nothing, the scanning line or the owners.
enum class UnlockerSection { none, scanning, owners };

struct UnlockerInputs {
    std::string inspectedLockPath;
    std::vector<FileLockOwnerEntry> owners;
    bool isScanning = false;
    bool isTargeted = false; // a drag with a file is over the drop zone
    ZorvLanguage language;
    std::string home;
};

struct UnlockerDisplay {
    std::string title;
    std::string description;
    std::string dropText; // the displayed inspected path, or the invitation to drop
    std::string chooseTitle;
    bool showsRescan = false;
    std::string rescanText; // the rescan symbol's name on hover
    UnlockerSection section = UnlockerSection::none;
    std::string scanningText;
    std::string heading;
    std::vector<LockRowDisplay> rows;
    // The drop zone follows the drag.
    ZorvColor dropIcon;
    ZorvColor dropFill;
    ZorvColor dropStroke;
};

UnlockerDisplay makeUnlockerDisplay(const UnlockerInputs& inputs);

enum class LockMenuCommand { forceKill, adminKill, reveal };
using LockMenuEntry = ScreenMenuEntry<LockMenuCommand>;
// The context menu of an owner row, in order; it has no separator.
std::vector<LockMenuEntry> lockRowMenu(const FileLockOwnerEntry& owner, ZorvLanguage language);

} // namespace zorv::app
