#pragma once

namespace zorv::app {

class KillStudioViewModel;

// The shell's controls that open the app's instruments or reach a sibling app, in one place: the
// window's header, the command menu, the tray popover and the quick-kill panel all call these.
namespace studioOperations {

void toggleQuickKillHUD(KillStudioViewModel& viewModel);
void toggleCrosshairTargeting(KillStudioViewModel& viewModel);
void restoreActiveFocusSession(KillStudioViewModel& viewModel);
void runSmartRAMOffload(KillStudioViewModel& viewModel);

} // namespace studioOperations
} // namespace zorv::app
