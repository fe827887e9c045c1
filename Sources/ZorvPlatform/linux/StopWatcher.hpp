#pragma once

#include "ZorvPlatform/ProcessControl.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace zorv::platform {

// Starts a watcher process of its own session for `StopWatch`; none when no process could be started.
// The watcher runs with the descriptor limit this program started with (see `childstart`).
std::shared_ptr<StopWatch> startStopWatcher();

} // namespace zorv::platform
