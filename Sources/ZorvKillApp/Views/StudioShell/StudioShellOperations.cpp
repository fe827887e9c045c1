/*
 * Each function hands its call straight to the view model it is given and keeps no state, so what
 * an action checks, changes or reports is decided there.
 */
#include "ZorvKillApp/Views/StudioShell/StudioShellOperations.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

namespace zorv::app::studioOperations {

void toggleQuickKillHUD(KillStudioViewModel& viewModel) {
    viewModel.toggleQuickKillHUD();
}

void toggleCrosshairTargeting(KillStudioViewModel& viewModel) {
    viewModel.toggleCrosshairTargeting();
}

void restoreActiveFocusSession(KillStudioViewModel& viewModel) {
    viewModel.restoreActiveFocusSession();
}

void runSmartRAMOffload(KillStudioViewModel& viewModel) {
    viewModel.runZorvRAMSmartOffload();
}

} // namespace zorv::app::studioOperations
