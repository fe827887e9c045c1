/*
 * Turns a signal number into its full name, SIGTERM for 15, or none where the C library knows no
 * name.
 */
#include "ZorvPlatform/SignalNames.hpp"

#include <string.h>

namespace zorv::platform {

std::optional<std::string> signalName(int number) {
    if (number <= 0) {
        return std::nullopt;
    }
    const char* abbreviation = ::sigabbrev_np(number);
    if (abbreviation == nullptr) {
        return std::nullopt;
    }
    return std::string("SIG") + abbreviation;
}

} // namespace zorv::platform
