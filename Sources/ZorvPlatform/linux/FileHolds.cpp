#include "ZorvPlatform/FileHolds.hpp"

#include "ZorvPlatform/linux/ProcFiles.hpp"
#include "ZorvPlatform/linux/ProcListing.hpp"
#include "ZorvPlatform/linux/ProcLocks.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string_view>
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

// A link's target into `buffer` (NUL-terminated), or none when it cannot be read (errno tells why).
template <size_t Size> std::optional<std::string_view> linkTarget(int folder, const char* name, char (&buffer)[Size]) {
    const ssize_t length = ::readlinkat(folder, name, buffer, Size);
    if (length < 0) {
        return std::nullopt; // errno says why
    }
    if (length == 0 || static_cast<size_t>(length) >= Size) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    buffer[length] = '\0';
    return std::string_view(buffer, static_cast<size_t>(length));
}

// What a scan looks for: the names a hold may carry, and the identity that proves it.
class Scan {
public:
    Scan(std::string path, bool isFolder, FileID target, bool anyName)
        : path_(std::move(path)), isFolder_(isFolder), target_(target), anyName_(anyName) {
        prefix_ = path_;
        if (!prefix_.ends_with('/')) {
            prefix_ += '/';
        }
    }

    bool isFolder() const { return isFolder_; }
    const std::string& path() const { return path_; }
    FileID target() const { return target_; }

    // Whether a descriptor's target (NUL-terminated) names the scanned item (or, for a folder, an item
    // directly in it), checked against what is really open there, as the process's names may come from
    // another mount namespace. A deleted file's name no longer leads to it, so it is no hold.
    bool holds(int descriptors, const char* descriptor, std::string_view target) const {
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
        return isCandidateName(target) && ::lstat(target.data(), &named) == 0 &&
               FileID{named.st_dev, named.st_ino} == FileID{open.st_dev, open.st_ino};
    }

private:
    bool isCandidateName(std::string_view target) const {
        if (target == path_) {
            return true;
        }
        if (!isFolder_) {
            return false;
        }
        return target.size() > prefix_.size() && target.starts_with(prefix_) &&
               target.find('/', prefix_.size()) == std::string_view::npos;
    }

    std::string path_;
    std::string prefix_; // the folder's path with one "/" behind it
    bool isFolder_;
    FileID target_;
    bool anyName_; // a file with more than one name: every open file is compared by identity
};

// The system's file locks, read when the first holder is found. Every /proc file the scan reads about
// the holders goes through one buffer, `scratch`, which holds nothing between reads.
class LockTable {
public:
    LockTable(int procFolder, std::string& scratch) : procFolder_(procFolder), scratch_(scratch) {}

    char letter(std::int32_t pid, const struct stat& open) {
        if (!locks_) {
            locks_ = procfs::parseLocks(procfs::readProcFile(procFolder_, "locks", scratch_) ? scratch_ : "");
        }
        return procfs::lockLetter(*locks_, pid, major(open.st_dev), minor(open.st_dev), open.st_ino);
    }

private:
    int procFolder_;
    std::string& scratch_;
    std::optional<std::vector<procfs::FileLock>> locks_;
};

// lsof's descriptor column: the number, the access mode and the lock letter.
std::string descriptorText(int procFolder, int descriptors, std::int32_t pid, std::int32_t number, LockTable& locks,
                           std::string& scratch) {
    const std::string name = std::to_string(number);
    std::string text = name;
    char path[64];
    if (procfs::readProcFile(procFolder, procfs::entryPath(path, pid, "fdinfo/" + name), scratch)) {
        if (char mode = procfs::accessLetter(scratch)) {
            text += mode;
        }
    }
    struct stat open {};
    if (::fstatat(descriptors, name.c_str(), &open, 0) == 0) {
        if (char lock = locks.letter(pid, open)) {
            text += lock;
        }
    }
    return text;
}

// Whether the kernel gives the number of a process's open descriptors as the size of its descriptor
// folder (Linux 6.2 and later): this process has /proc open, so its own count is never 0 there.
bool countsDescriptors(int procFolder) {
    struct stat own {};
    return ::fstatat(procFolder, "self/fd", &own, 0) == 0 && own.st_size > 0;
}

// Whether the process has no descriptor open, where the kernel counts them: asked of one whose working
// folder is the root, as the kernel's own threads (a third or more of all processes) have, none of them
// with descriptors; one call instead of opening and listing the folder.
bool holdsNoDescriptors(int procFolder, std::int32_t pid) {
    char path[64];
    struct stat descriptors {};
    return ::fstatat(procFolder, procfs::entryPath(path, pid, "fd"), &descriptors, 0) == 0 && descriptors.st_size == 0;
}

// One process's holds. Most processes hold nothing, so until a hold is found only the descriptor
// folder is opened and each descriptor's link read, all relative to /proc. The kernel shows all of a
// process's links (working folder and descriptors) or none of them, so after one refusal the others
// are not asked for.
void collectHolds(int procFolder, std::int32_t pid, const Scan& scan, bool descriptorsCounted,
                  procfs::NumberedListing& listing, LockTable& locks, std::string& scratch,
                  std::vector<FileHold>& found) {
    char path[64];
    char target[4096];
    bool inWorkingFolder = false;
    bool worksInRoot = false;
    if (scan.isFolder()) {
        const auto workingFolderName = linkTarget(procFolder, procfs::entryPath(path, pid, "cwd"), target);
        if (!workingFolderName && errno == EACCES) {
            return;
        }
        worksInRoot = workingFolderName == "/";
        struct stat workingFolder {};
        inWorkingFolder = workingFolderName == scan.path() && ::fstatat(procFolder, path, &workingFolder, 0) == 0 &&
                          idOf(workingFolder) == scan.target();
    }
    std::vector<std::pair<std::int32_t, std::string>> descriptors;
    const int descriptorFolder =
        worksInRoot && descriptorsCounted && holdsNoDescriptors(procFolder, pid)
            ? -1
            : ::openat(procFolder, procfs::entryPath(path, pid, "fd"), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptorFolder >= 0) {
        listing.forEach(descriptorFolder, [&](std::int32_t number, const char* name) {
            auto link = linkTarget(descriptorFolder, name, target);
            if (!link) {
                return errno != EACCES;
            }
            if (scan.holds(descriptorFolder, name, *link)) {
                descriptors.emplace_back(number, scan.isFolder() ? std::string(*link) : scan.path());
            }
            return true;
        });
    }
    // The holder's parent and name come from its stat line, as the snapshot reads them.
    if ((inWorkingFolder || !descriptors.empty()) &&
        procfs::readProcFile(procFolder, procfs::entryPath(path, pid, "stat"), scratch)) {
        const auto stat = procfs::parseStat(scratch);
        const std::int32_t parent = stat ? stat->ppid : 0;
        const std::string command = stat ? stat->comm : std::string();
        if (inWorkingFolder) {
            found.push_back({pid, parent, command, "cwd", scan.path()});
        }
        std::sort(descriptors.begin(), descriptors.end());
        for (auto& [number, held] : descriptors) {
            found.push_back({pid, parent, command,
                             descriptorText(procFolder, descriptorFolder, pid, number, locks, scratch),
                             std::move(held)});
        }
    }
    if (descriptorFolder >= 0) {
        ::close(descriptorFolder);
    }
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
    std::string scratch;
    LockTable locks(procFolder, scratch);
    procfs::NumberedListing listing;
    const bool descriptorsCounted = countsDescriptors(procFolder);
    for (const std::int32_t pid : procfs::processIDs(procFolder, listing)) {
        collectHolds(procFolder, pid, scan, descriptorsCounted, listing, locks, scratch, found);
    }
    ::close(procFolder);
    return found;
}

} // namespace zorv::platform::holds
