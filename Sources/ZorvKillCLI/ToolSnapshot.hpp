#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"

namespace zorv::cli {

// Every command samples the same way: a new detector, a new snapshot service and one pass with the
// runaway threshold at 95 %.
ProcessSnapshot takeFreshSnapshot();

// The same for a command that shows no disk figures: they stay 0.
ProcessSnapshot takeFreshSnapshotWithoutDiskCounters();

} // namespace zorv::cli
