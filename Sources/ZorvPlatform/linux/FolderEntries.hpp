#pragma once

#include <dirent.h>
#include <filesystem>
#include <string_view>
#include <vector>

namespace zorv::platform::folders {

// The paths of a folder's entries (without "." and ".."), in the folder's own order; empty when it
// cannot be listed. For the small kernel folders read at every refresh: one open, the listing and a
// close, without the descriptor-flag calls a directory iterator makes.
inline std::vector<std::filesystem::path> entryPaths(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return found;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            found.push_back(folder / name);
        }
    }
    ::closedir(listing);
    return found;
}

} // namespace zorv::platform::folders
