#pragma once

#include "ZorvKillCLI/ZorvKillCLI.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/ProcessActionBatch.hpp"

// The acting process commands over a snapshot already taken; the handlers take a fresh one. Tests
// hand in snapshots that hold only processes they started.
namespace zorv::cli {

// Through `actions`; without it, through a batch over the default state file whose tree kills name
// the processes they find without asking the desktop.
int killFrozenIn(Console& console, bool jsonMode, const ProcessSnapshot& snapshot, const ProcessActionBatch& actions);
int killFrozenIn(Console& console, bool jsonMode, const ProcessSnapshot& snapshot);

int processActionIn(Console& console, const std::string& target, KillAction action, bool jsonMode,
                    const ProcessSnapshot& snapshot, const ProcessActionBatch& actions);
int processActionIn(Console& console, const std::string& target, KillAction action, bool jsonMode,
                    const ProcessSnapshot& snapshot);

} // namespace zorv::cli
