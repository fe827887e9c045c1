#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The folders the operating system itself lives in: ending the processes that use one of them
// would take the machine down with them.
namespace zorv::platform::host {

// The root, the system's own top-level folders (programs, libraries, settings, boot files, kernel and
// device views, run-time and variable data), each as named and, where it is a link, as it resolves
// (so a merged /usr layout lists both /lib and the folder it leads to). Sorted, each once.
std::vector<std::string> systemFolders();

// Whether `resolvedPath` (absolute, without links; see `files::resolvedPath`) is one of them. What
// lies inside a system folder is not a system folder itself.
bool isSystemFolder(const std::string& resolvedPath);

// The working folder the programs give the helper tools they run, so that a helper never holds the
// folder its caller works in: the root, which is never unlocked.
std::filesystem::path neutralWorkingFolder();

} // namespace zorv::platform::host
