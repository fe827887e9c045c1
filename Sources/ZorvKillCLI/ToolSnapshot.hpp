#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"

#include <optional>
#include <string>

namespace zorv::cli {

// Every command samples the same way: a new detector, a new snapshot service and one pass with the
// runaway threshold at 95 %.
ProcessSnapshot takeFreshSnapshot();

// The same for a command that shows only the troubled processes: those and the processes below them
// are read in full (without disk figures); the others carry their table figures and count in the total.
ProcessSnapshot takeFreshTroubledSnapshot();

// One pass for acting on the processes a target names: identities, names, owners and critical marks,
// without health or usage figures (see `ProcessSnapshotService::actSnapshot`).
ProcessSnapshot takeActSnapshot();

// "zorvkill: could not read the process table: too many open files" for a table that could not be
// read (`errorNumber` as `ProcessSnapshot::readError` gives it); none for 0. A command that meets it
// says so and fails rather than answer as if nothing ran.
std::optional<std::string> unreadTableMessage(int errorNumber);

} // namespace zorv::cli
