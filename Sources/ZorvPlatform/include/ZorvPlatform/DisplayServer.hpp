#pragma once

#include <optional>
#include <string>

// Whether a program can open windows here.
namespace zorv::platform::displayServer {

// None when the X display named by DISPLAY accepts a connection; otherwise why not, in a sentence
// fit for the user ("DISPLAY is not set", "cannot connect to the X display :5").
std::optional<std::string> unreachableReason();

// Whether a compositing manager runs on the display's default screen (it owns the selection
// _NET_WM_CM_S<screen>), so windows can be see-through; false without a display.
bool hasCompositingManager();

} // namespace zorv::platform::displayServer
