#pragma once

#include <filesystem>

namespace zorv::platform {

// Whether `path` names a regular file with any execute bit set. The readers of listing tools ask
// this before they run a tool, and the startup scan when it looks a bare command up; unlike
// `isExecutableFile` it does not ask whether this program itself may run the file.
bool hasExecutePermission(const std::filesystem::path& path);

} // namespace zorv::platform
