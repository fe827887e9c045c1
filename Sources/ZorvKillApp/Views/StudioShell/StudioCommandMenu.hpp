#pragma once

#include "ZorvKit/UI/ZorvMenuElement.hpp"

namespace zorv::app {

class KillStudioViewModel;

// The studio window's command menu "ZorvKill": kill the selected process or its tree (asking first
// when the view model's rule says so), refresh, and the crosshair and quick-kill panel (whose hot keys
// the titles name). Titles follow the view model's language each time the menu opens.
ZorvCustomMenu studioCommandMenu(KillStudioViewModel& viewModel);

// The refresh command: one refresh, then what the open tab shows besides the processes (startup
// items without the deep scan, listening ports, or the usage report).
void runStudioRefreshCommand(KillStudioViewModel& viewModel);

} // namespace zorv::app
