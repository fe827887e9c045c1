#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <string>
#include <vector>

namespace zorv::app {

// Each choice of the process action menu, named for what it asks of the view model.
enum class ProcessMenuCommand {
    forceKill,
    killTree,
    killAndRelaunch,
    repairAndRelaunch,
    gracefulQuit,
    resume,
    suspend,
    throttleLowPriority,
    restoreNormalPriority,
    toggleAutoFreeze,
    freezeInZorvRAM,
    thawAllInZorvRAM,
    blockInZorvWall,
    adminForceKill,
    revealInFinder,
    revealInZorvFinder,
    copyPath,
    openFolderInTerminal,
    copyCommandLine,
    copyPID,
    jumpToParent,
    toggleGuard,
};

// One line of the menu: a divider, or an item with its text, icon, state and role. `callsCompletion`
// marks the items after which the embedder's completion runs; `path` is the item path for the
// commands that act on a path.
struct ProcessMenuEntry {
    bool isDivider = false;
    ProcessMenuCommand command = ProcessMenuCommand::forceKill;
    std::string title;
    std::string icon;
    bool enabled = true;
    bool destructive = false;
    bool callsCompletion = false;
    std::string path;
    bool operator==(const ProcessMenuEntry&) const = default;
};

// What the menu reads besides the process: the view model's answers for it, the sibling apps'
// availability (tested anew for each showing) and the interface language.
struct ProcessMenuContext {
    ZorvLanguage language = ZorvLanguage::en;
    bool isGuarded = false;
    bool isAutoFreezeEnabled = false;
    bool isFrozenByZorvRAM = false;
    bool isZorvRAMAvailable = false;
    bool isZorvWallAvailable = false;
    bool isZorvFinderInstalled = false;
};

// The menu's lines for one process, top to bottom. Critical system processes get the same items:
// protection is applied when the action runs.
std::vector<ProcessMenuEntry> buildProcessMenu(const ProcessEntry& process, const ProcessMenuContext& context);

} // namespace zorv::app
