#pragma once

#include <optional>
#include <string>

namespace zorv::platform {

// The name of a signal as this system numbers it, such as "SIGSEGV"; none for an unknown number.
// For reading numbers that the system's own tools print.
std::optional<std::string> signalName(int number);

} // namespace zorv::platform
