#pragma once

#include "ZorvKillCLI/ZorvKillCLI.hpp"

namespace zorv::cli {

// Prints, one line each on standard error, what the stores of this run could not do with their files
// (a state file kept aside, records left out, a change not saved). The exit status stays the
// command's own.
void printStateFileNotices(Console& console);

} // namespace zorv::cli
