#pragma once

#include "ZorvKillApp/Views/ScreenSupport/ScreenMenuEntry.hpp"
#include "ZorvKillCore/Models/StartupItem.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <vector>

class QMenu;
class QWidget;

namespace zorv::app {

class KillStudioViewModel;

enum class StartupMenuCommand {
    toggle,
    killInstance,
    launchNow,
    inspect,
    revealFile,
    copyFilePath,
    revealExecutable,
    copyExecutablePath,
    moveToTrash,
};
using StartupMenuEntry = ScreenMenuEntry<StartupMenuCommand>;

// The context menu of a startup row, in order, built from the item as it is now.
std::vector<StartupMenuEntry> startupContextMenu(const StartupItem& item, ZorvLanguage language);

// Hands one chosen entry to the view model. The kill entry ends the whole tree and reloads the list
// 0.3 s later, whatever became of the kill.
void runStartupMenuCommand(KillStudioViewModel& viewModel, const StartupItem& item, StartupMenuCommand command);

// The menu as a secondary click opens it; the caller owns it.
QMenu* makeStartupContextMenu(KillStudioViewModel& viewModel, const StartupItem& item, QWidget* parent);

} // namespace zorv::app
