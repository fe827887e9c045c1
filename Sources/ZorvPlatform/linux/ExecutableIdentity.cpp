#include "ZorvPlatform/ExecutableIdentity.hpp"

#include "ZorvPlatform/Processes.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <string_view>

namespace zorv::platform {
namespace {

std::optional<FileIdentity> identityAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The executable of the first thread whose link can still be read: the leader's reads as nothing once
// it has exited, while the process lives on in its other threads.
std::optional<FileIdentity> liveThreadExecutable(const std::string& processFolder) {
    const std::string taskFolder = processFolder + "/task";
    DIR* directory = ::opendir(taskFolder.c_str());
    if (directory == nullptr) {
        return std::nullopt;
    }
    std::optional<FileIdentity> found;
    while (!found) {
        const dirent* entry = ::readdir(directory);
        if (entry == nullptr) {
            break;
        }
        const std::string_view name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos) {
            continue;
        }
        found = identityAt(taskFolder + "/" + std::string(name) + "/exe");
    }
    ::closedir(directory);
    return found;
}

} // namespace

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    return identityAt(path);
}

std::optional<FileIdentity> processExecutableIdentity(std::int32_t pid, std::uint64_t expectedStartTime) {
    if (pid < 1) {
        return std::nullopt;
    }
    const std::string folder = "/proc/" + std::to_string(pid);
    auto identity = identityAt(folder + "/exe");
    if (!identity) {
        identity = liveThreadExecutable(folder);
    }
    // Read after the link, so an id handed to a new process meanwhile is caught.
    if (identity && expectedStartTime != 0 && processStartTime(pid) != expectedStartTime) {
        return std::nullopt;
    }
    return identity;
}

} // namespace zorv::platform
