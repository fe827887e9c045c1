#pragma once

#include "ZorvPlatform/ProcessControl.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace zorv::platform {

// Starts a watcher process of its own session for `StopWatch`; none when no process could be started.
// `descriptorLimit`: the soft limit on open descriptors the watcher sets for itself (this program's
// usual one, where a hold has raised it for a while).
std::shared_ptr<StopWatch> startStopWatcher(std::optional<std::uint64_t> descriptorLimit = std::nullopt);

} // namespace zorv::platform
