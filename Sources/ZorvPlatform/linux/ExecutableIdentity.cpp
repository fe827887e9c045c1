#include "ZorvPlatform/ExecutableIdentity.hpp"

#include "ZorvPlatform/Processes.hpp"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace zorv::platform {
namespace {

// What one executable link leads to, read through one descriptor opened on the link: the path the
// kernel names for that descriptor and the file behind it are of the same file, whatever the process
// does meanwhile. None, with errno set, when the link cannot be followed. `folder` is the descriptor a
// relative `link` is taken from (AT_FDCWD for a whole path).
std::optional<RunningExecutable> throughLink(const std::string& link, int folder = AT_FDCWD) {
    const int descriptor = ::openat(folder, link.c_str(), O_PATH | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat info {};
    char named[4096];
    const std::string own = "/proc/self/fd/" + std::to_string(descriptor);
    const bool statted = ::fstat(descriptor, &info) == 0;
    const ssize_t length = statted ? ::readlink(own.c_str(), named, sizeof named) : -1;
    const int error = errno;
    ::close(descriptor);
    if (!statted || length <= 0 || static_cast<std::size_t>(length) >= sizeof named) {
        errno = statted ? ENAMETOOLONG : error;
        return std::nullopt;
    }
    RunningExecutable executable;
    std::string_view path(named, static_cast<std::size_t>(length));
    constexpr std::string_view deletedMark = " (deleted)";
    if (path.ends_with(deletedMark)) {
        path.remove_suffix(deletedMark.size());
        executable.deleted = true;
    }
    executable.path = std::string(path);
    executable.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    executable.fileOwner = static_cast<std::uint32_t>(info.st_uid);
    executable.writableByOthers = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return executable;
}

// The link of a thread of the process that still runs; none when no thread's can be read.
std::optional<RunningExecutable> throughLiveThread(std::int32_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    const int descriptor = ::open(tasks.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    // The open folder counts two links and one for each thread: where the first thread is the only one
    // (a kernel thread always is), there is no other thread to ask and nothing to list.
    struct stat folder {};
    DIR* listing = ::fstat(descriptor, &folder) == 0 && folder.st_nlink < 4 ? nullptr : ::fdopendir(descriptor);
    if (listing == nullptr) {
        ::close(descriptor);
        return std::nullopt;
    }
    std::optional<RunningExecutable> found;
    while (!found) {
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) {
            break;
        }
        const std::string_view name = entry->d_name;
        if (name.empty() || name.front() < '0' || name.front() > '9' || name == std::to_string(pid)) {
            continue;
        }
        // Through the task folder opened above: the threads listed are those of the process it was
        // opened for, even when the id has gone to another process since.
        found = throughLink(std::string(name) + "/exe", descriptor);
    }
    ::closedir(listing);
    return found;
}

} // namespace

std::optional<RunningExecutable> runningExecutable(std::int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    if (auto executable = throughLink("/proc/" + std::to_string(pid) + "/exe")) {
        return executable;
    }
    // Only a link that is gone is looked for in the threads: one that is closed to this program is
    // closed in every thread.
    if (errno != ENOENT) {
        return std::nullopt;
    }
    return throughLiveThread(pid);
}

bool isFileAtItsPath(const RunningExecutable& executable) {
    const auto here = files::identityOf(executable.path);
    if (!here) {
        return false;
    }
    if (!executable.deleted) {
        return *here == executable.identity;
    }
    return executable.fileOwner == 0 && !executable.writableByOthers && here->device == executable.identity.device;
}

bool processRunsExecutable(std::int32_t pid, const std::string& path) {
    const auto executable = runningExecutable(pid);
    const auto file = files::identityOf(path);
    return executable && file && executable->identity == *file;
}

std::optional<files::FileIdentity> processExecutableIdentity(std::int32_t pid, std::uint64_t expectedStartTime) {
    const auto executable = runningExecutable(pid);
    // Read after the link, so an id handed to a new process meanwhile is caught.
    if (!executable || (expectedStartTime != 0 && processStartTime(pid) != expectedStartTime)) {
        return std::nullopt;
    }
    return executable->identity;
}

} // namespace zorv::platform
