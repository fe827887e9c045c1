#include "ZorvPlatform/FileHolds.hpp"

#include "ZorvPlatform/linux/ProcLocks.hpp"

#include <algorithm>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace zorv::platform::holds {
namespace {

struct FileID {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileID&) const = default;
};

std::optional<FileID> idOf(const struct stat& info) {
    return FileID{info.st_dev, info.st_ino};
}

// A descriptor's or link's target, or none when it cannot be read.
std::optional<std::string> linkTarget(int folder, const char* name) {
    char buffer[4096];
    const ssize_t length = ::readlinkat(folder, name, buffer, sizeof(buffer));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer)) {
        return std::nullopt;
    }
    return std::string(buffer, static_cast<size_t>(length));
}

// What a scan looks for: the names a hold may carry, and the identity that proves it.
class Scan {
public:
    Scan(std::string path, bool isFolder, FileID target, bool anyName)
        : path_(std::move(path)), isFolder_(isFolder), target_(target), anyName_(anyName) {}

    bool isFolder() const { return isFolder_; }
    const std::string& path() const { return path_; }

    // Whether a descriptor's target names the scanned item (or, for a folder, an item directly in it),
    // checked against what is really open there, as the process's names may come from another mount
    // namespace. A deleted file's name no longer leads to it, so it is no hold.
    bool holds(int descriptors, const char* descriptor, const std::string& target) const {
        if (!target.starts_with('/')) {
            return false; // sockets, pipes and other files without a name
        }
        if (!anyName_ && !isCandidateName(target)) {
            return false;
        }
        struct stat open {};
        if (::fstatat(descriptors, descriptor, &open, 0) != 0) {
            return false;
        }
        if (!isFolder_) {
            return FileID{open.st_dev, open.st_ino} == target_;
        }
        struct stat named {};
        return isCandidateName(target) && ::lstat(target.c_str(), &named) == 0 &&
               FileID{named.st_dev, named.st_ino} == FileID{open.st_dev, open.st_ino};
    }

private:
    bool isCandidateName(const std::string& target) const {
        if (target == path_) {
            return true;
        }
        if (!isFolder_) {
            return false;
        }
        const std::string prefix = path_ == "/" ? "/" : path_ + "/";
        return target.size() > prefix.size() && target.starts_with(prefix) &&
               target.find('/', prefix.size()) == std::string::npos;
    }

    std::string path_;
    bool isFolder_;
    FileID target_;
    bool anyName_; // a file with more than one name: every open file is compared by identity
};

std::optional<std::int32_t> numberIn(const char* text) {
    const char* end = text + std::char_traits<char>::length(text);
    std::int32_t value = 0;
    auto [last, error] = std::from_chars(text, end, value);
    if (error != std::errc{} || last != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

std::string readSmallFile(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(fd, buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return text;
}

// The parent's id from a process's stat line ("pid (name) state ppid …"; the name may hold anything).
std::int32_t parentOf(int processFolder) {
    const std::string stat = readSmallFile(processFolder, "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) {
        return 0;
    }
    const auto start = close + 4; // ") S "
    const auto end = stat.find(' ', start);
    std::int32_t parent = 0;
    std::from_chars(stat.data() + start, stat.data() + (end == std::string::npos ? stat.size() : end), parent);
    return parent;
}

class LockTable {
public:
    char letter(std::int32_t pid, const struct stat& open) {
        if (!locks_) {
            locks_ = procfs::parseLocks(readSmallFile(AT_FDCWD, "/proc/locks"));
        }
        return procfs::lockLetter(*locks_, pid, major(open.st_dev), minor(open.st_dev), open.st_ino);
    }

private:
    std::optional<std::vector<procfs::FileLock>> locks_;
};

// lsof's descriptor column: the number, the access mode and the lock letter.
std::string descriptorText(int processFolder, int descriptors, std::int32_t pid, std::int32_t number,
                           LockTable& locks) {
    const std::string name = std::to_string(number);
    std::string text = name;
    if (char mode = procfs::accessLetter(readSmallFile(processFolder, ("fdinfo/" + name).c_str()))) {
        text += mode;
    }
    struct stat open {};
    if (::fstatat(descriptors, name.c_str(), &open, 0) == 0) {
        if (char lock = locks.letter(pid, open)) {
            text += lock;
        }
    }
    return text;
}

void collectHolds(int procFolder, std::int32_t pid, const Scan& scan, LockTable& locks, std::vector<FileHold>& found) {
    const int processFolder = ::openat(procFolder, std::to_string(pid).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (processFolder < 0) {
        return;
    }
    bool inWorkingFolder = false;
    if (scan.isFolder()) {
        struct stat workingFolder {};
        struct stat scanned {};
        inWorkingFolder = linkTarget(processFolder, "cwd") == scan.path() &&
                          ::fstatat(processFolder, "cwd", &workingFolder, 0) == 0 &&
                          ::stat(scan.path().c_str(), &scanned) == 0 && idOf(workingFolder) == idOf(scanned);
    }
    std::vector<std::pair<std::int32_t, std::string>> descriptors;
    const int descriptorFolder = ::openat(processFolder, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = descriptorFolder >= 0 ? ::fdopendir(descriptorFolder) : nullptr;
    if (listing == nullptr && descriptorFolder >= 0) {
        ::close(descriptorFolder);
    }
    const int descriptorsFD = listing != nullptr ? ::dirfd(listing) : -1;
    while (listing != nullptr) {
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) {
            break;
        }
        auto number = numberIn(entry->d_name);
        auto target = number ? linkTarget(descriptorsFD, entry->d_name) : std::nullopt;
        if (target && scan.holds(descriptorsFD, entry->d_name, *target)) {
            descriptors.emplace_back(*number, scan.isFolder() ? *target : scan.path());
        }
    }
    if (inWorkingFolder || !descriptors.empty()) {
        const std::int32_t parent = parentOf(processFolder);
        std::string command = readSmallFile(processFolder, "comm");
        if (!command.empty() && command.back() == '\n') {
            command.pop_back();
        }
        if (inWorkingFolder) {
            found.push_back({pid, parent, command, "cwd", scan.path()});
        }
        std::sort(descriptors.begin(), descriptors.end());
        for (auto& [number, path] : descriptors) {
            found.push_back({pid, parent, command, descriptorText(processFolder, descriptorsFD, pid, number, locks),
                             std::move(path)});
        }
    }
    if (listing != nullptr) {
        ::closedir(listing);
    }
    ::close(processFolder);
}

std::vector<std::int32_t> processIDs(int procFolder) {
    std::vector<std::int32_t> pids;
    const int listingFD = ::openat(procFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listingFD >= 0 ? ::fdopendir(listingFD) : nullptr;
    if (listing == nullptr) {
        if (listingFD >= 0) {
            ::close(listingFD);
        }
        return pids;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (auto pid = numberIn(entry->d_name); pid && *pid > 0) {
            pids.push_back(*pid);
        }
    }
    ::closedir(listing);
    std::sort(pids.begin(), pids.end());
    return pids;
}

} // namespace

std::vector<FileHold> holdsOn(const std::string& resolvedPath, bool isFolder) {
    struct stat target {};
    if (!resolvedPath.starts_with('/') || ::stat(resolvedPath.c_str(), &target) != 0) {
        return {};
    }
    // A file with several names may be open under any of them.
    const bool anyName = !isFolder && target.st_nlink > 1;
    const Scan scan(resolvedPath, isFolder, FileID{target.st_dev, target.st_ino}, anyName);
    const int procFolder = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFolder < 0) {
        return {};
    }
    std::vector<FileHold> found;
    LockTable locks;
    for (const std::int32_t pid : processIDs(procFolder)) {
        collectHolds(procFolder, pid, scan, locks, found);
    }
    ::close(procFolder);
    return found;
}

} // namespace zorv::platform::holds
