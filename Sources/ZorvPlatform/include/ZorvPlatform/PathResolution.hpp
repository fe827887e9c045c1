#pragma once

#include <optional>
#include <string>
#include <system_error>

// Paths as the kernel walks them.
namespace zorv::platform::files {

// The absolute path of the item `path` reaches, found the way the kernel finds it: component by
// component from the current folder (or the root), each symbolic link followed where it stands, so
// "link/.." is the folder above the link's target, not the folder holding the link. No ".", ".." or
// link is left in the answer. None when the path is empty or leads to nothing (a missing item, a
// dangling link, a folder we may not search).
std::optional<std::string> resolvedPath(const std::string& path);

// Why `path` leads to nothing (see `resolvedPath`): no such item (ENOENT), a part that is no folder
// (ENOTDIR), a folder we may not search (EACCES), a loop of links (ELOOP), …; an empty code when it
// reaches an item after all.
std::error_code whyUnresolved(const std::string& path);

} // namespace zorv::platform::files
