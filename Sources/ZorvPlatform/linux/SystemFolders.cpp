#include "ZorvPlatform/SystemFolders.hpp"

#include "ZorvPlatform/PathResolution.hpp"

#include <algorithm>
#include <set>
#include <system_error>

namespace zorv::platform::host {

std::vector<std::string> systemFolders() {
    std::set<std::string> named = {"/",       "/bin",  "/boot", "/dev",  "/etc", "/lib", "/lib32", "/lib64",
                                   "/libx32", "/proc", "/run",  "/sbin", "/sys", "/usr", "/var"};
    // Every /lib* folder the system has, whatever its architecture calls it.
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/", error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code notFolder;
        if (name.starts_with("lib") && entry->is_directory(notFolder)) {
            named.insert("/" + name);
        }
    }
    std::set<std::string> folders = named;
    for (const auto& folder : named) {
        if (auto resolved = files::resolvedPath(folder)) {
            folders.insert(*resolved);
        }
    }
    return {folders.begin(), folders.end()};
}

bool isSystemFolder(const std::string& resolvedPath) {
    const auto folders = systemFolders();
    return std::binary_search(folders.begin(), folders.end(), resolvedPath);
}

std::filesystem::path neutralWorkingFolder() {
    return "/";
}

} // namespace zorv::platform::host
