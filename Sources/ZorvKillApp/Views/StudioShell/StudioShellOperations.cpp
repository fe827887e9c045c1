#include "ZorvKillApp/Views/StudioShell/StudioShellOperations.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

namespace zorv::app::studioOperations {

void toggleQuickKillHUD(KillStudioViewModel& viewModel) {
    emit viewModel.quickKillHUDToggleRequested();
}

void toggleCrosshairTargeting(KillStudioViewModel& viewModel) {
    emit viewModel.crosshairToggleRequested();
}

// Ending a focus session and the RAM app's smart offload are operations of the view model's
// automation and suite parts; until they are there, their controls stay hidden.
bool canRestoreFocusSession() {
    return false;
}

bool canRunSmartRAMOffload() {
    return false;
}

void restoreActiveFocusSession(KillStudioViewModel&) {}

void runSmartRAMOffload(KillStudioViewModel&) {}

} // namespace zorv::app::studioOperations
