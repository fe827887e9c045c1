#pragma once

#include "ZorvKillApp/Views/ProcessContextMenu/ProcessMenuModel.hpp"

#include <functional>

class QMenu;
class QWidget;

namespace zorv {
class ZorvSuiteAppEnvironment;
}

namespace zorv::app {

class KillStudioViewModel;

// The view model's and the suite's answers the menu needs for one process, read at the moment the
// menu is built.
ProcessMenuContext processMenuContext(const KillStudioViewModel& viewModel, const ProcessEntry& process,
                                      const ZorvSuiteAppEnvironment& suite);

// Whether the view model carries the command yet; the menu leaves out what it cannot hand over.
bool isProcessMenuCommandRoutable(ProcessMenuCommand command);

// Hands one chosen item to the view model, then runs `onActionCompleted` for the items that call it.
// Kills go through `requestAction` (so the confirmation setting applies), pause, resume and priority
// straight to `performAction` with the guard list in force.
void runProcessMenuEntry(KillStudioViewModel& viewModel, const ProcessEntry& process, const ProcessMenuEntry& entry,
                         const std::function<void()>& onActionCompleted = {});

// A context menu for `process`, built from the current state; its actions call the view model. The
// caller owns the menu (it is parented to `parent` when one is given).
QMenu* makeProcessContextMenu(KillStudioViewModel& viewModel, const ProcessEntry& process, QWidget* parent,
                              std::function<void()> onActionCompleted = {});

} // namespace zorv::app
