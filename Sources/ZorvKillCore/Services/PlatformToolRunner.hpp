#pragma once

#include "ZorvKillCore/Services/SystemToolRunner.hpp"
#include "ZorvPlatform/ToolRunner.hpp"

namespace zorv {

// The platform readers' view of a listing-tool runner: the same tool, arguments and output. An empty
// runner stays empty, so the readers know no tool can be run.
platform::ToolRunner platformToolRunner(SystemToolRunner runTool);

} // namespace zorv
