#pragma once

#include <filesystem>

// Where the system tools the programs run are installed.
namespace zorv::platform::tools {

// The open-files lister ("/usr/bin/lsof" on Debian).
std::filesystem::path lsofExecutable();

} // namespace zorv::platform::tools
