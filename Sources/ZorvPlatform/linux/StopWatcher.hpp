#pragma once

#include "ZorvPlatform/ProcessControl.hpp"

#include <memory>

namespace zorv::platform {

// Starts a watcher process of its own session for `StopWatch`; none when no process could be started.
std::shared_ptr<StopWatch> startStopWatcher();

} // namespace zorv::platform
