#pragma once

#include "ZorvPlatform/ToolRunner.hpp"

#include <filesystem>
#include <optional>
#include <string>

// The crash dumps the machine keeps for crashed programs, through its crash-dump lister.
namespace zorv::platform::crashdumps {

// The lister's short listing as JSON, one object per crash. None when `lister` is not an executable
// file, cannot be started through `runTool`, or fails (it also fails when it has no records).
std::optional<std::string> listRecords(const std::filesystem::path& lister, const ToolRunner& runTool);

} // namespace zorv::platform::crashdumps
