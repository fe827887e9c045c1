#pragma once

#include "ZorvKillApp/Services/KillStudioSystemDesktop.hpp"

class QWidget;

namespace zorv::app {

// The save and open panels and the clipboard of the desktop the app runs on: Qt's file dialogs over
// `parent` (modal on the GUI thread, where the view model asks for them) and the system clipboard.
KillStudioSystemDesktop::Panels qtDesktopPanels(QWidget* parent);

} // namespace zorv::app
