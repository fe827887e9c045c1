#pragma once

#include <string>

namespace zorv::app {

// A path as the screens show it: inside the home folder it starts with "~" in place of the home
// folder's path; any other path is shown whole. Only a whole leading folder is replaced, so a
// neighbour such as "/home/adam" of the home "/home/ada" stays as it is. Tooltips, copies and reveals
// keep using the full path.
std::string displayedPath(const std::string& path, const std::string& home);

// The current user's home folder, as the file manager has it.
std::string currentHomePath();

} // namespace zorv::app
