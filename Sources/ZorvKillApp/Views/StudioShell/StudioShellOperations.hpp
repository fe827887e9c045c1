#pragma once

namespace zorv::app {

class KillStudioViewModel;

// The shell's controls that reach operations living outside the view model's current surface: the
// quick-kill panel, the window-targeting crosshair, the end of a focus session and the RAM app's
// offload. Every control of the window, the tray popover and the quick-kill panel calls these, so the
// route of each is decided in this one place.
namespace studioOperations {

// Asks for the quick-kill panel to appear or go away: the same request as the global hot key.
void toggleQuickKillHUD(KillStudioViewModel& viewModel);
// Asks for the window-targeting crosshair to go up or down: the same request as the global hot key.
void toggleCrosshairTargeting(KillStudioViewModel& viewModel);
// Whether the two below have a receiver in this build; a control without one is not shown.
bool canRestoreFocusSession();
bool canRunSmartRAMOffload();
void restoreActiveFocusSession(KillStudioViewModel& viewModel);
void runSmartRAMOffload(KillStudioViewModel& viewModel);

} // namespace studioOperations
} // namespace zorv::app
