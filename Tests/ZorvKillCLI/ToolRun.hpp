#pragma once

#include "ZorvKit/System/ZorvProcessRunner.hpp"

#include <string>
#include <vector>

namespace zorv::testing {

// Runs the built zorvkill program with the test's isolated HOME and XDG folders.
inline ZorvProcessResult runTool(const std::vector<std::string>& arguments) {
    return ZorvProcessRunner::run(ZORVKILL_BINARY, arguments, std::nullopt, std::nullopt, true);
}

} // namespace zorv::testing
