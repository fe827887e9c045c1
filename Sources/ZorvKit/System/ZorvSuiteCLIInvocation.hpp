#pragma once

#include "ZorvKit/System/ZorvSuiteApp.hpp"

#include <string>
#include <vector>

namespace zorv {

// One planned run of a sibling's tool: whose tool, and its arguments without the executable.
struct ZorvSuiteCLIInvocation {
    ZorvSuiteApp targetApp = ZorvSuiteApp::zorvKill;
    std::vector<std::string> arguments;

    bool operator==(const ZorvSuiteCLIInvocation&) const = default;
};

} // namespace zorv
