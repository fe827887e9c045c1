/*
 * Answers the process's own name by delegating to the host module.
 */
#include "ZorvPlatform/OwnProcess.hpp"
#include "ZorvPlatform/Host.hpp"

namespace zorv::platform::ownProcess {

std::string name() {
    return host::ownProcessName();
}

} // namespace zorv::platform::ownProcess
