#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"

namespace zorv::cli {

// Every command samples the same way: a new detector, a new snapshot service and one pass with the
// runaway threshold at 95 %.
ProcessSnapshot takeFreshSnapshot();

} // namespace zorv::cli
