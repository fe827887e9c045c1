#pragma once

#include <optional>
#include <string>

// Whether a program can open windows here.
namespace zorv::platform::displayServer {

// None when the X display named by DISPLAY accepts a connection; otherwise why not, in a sentence
// fit for the user ("DISPLAY is not set", "cannot connect to the X display :5").
std::optional<std::string> unreachableReason();

} // namespace zorv::platform::displayServer
