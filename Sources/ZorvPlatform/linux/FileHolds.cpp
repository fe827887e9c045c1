#include "ZorvPlatform/FileHolds.hpp"

#include "ZorvPlatform/linux/ProcFiles.hpp"
#include "ZorvPlatform/linux/ProcListing.hpp"
#include "ZorvPlatform/linux/ProcLocks.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <unordered_map>

namespace zorv::platform::holds {
namespace {

// A file's identity: the same on every path that reaches it, through bind mounts and in every mount
// namespace, and whatever name a holder's namespace gives it.
struct FileID {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileID&) const = default;
};

struct FileIDHash {
    std::size_t operator()(const FileID& id) const {
        return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.inode) * 0x9E3779B97F4A7C15ULL ^
                                          static_cast<std::uint64_t>(id.device));
    }
};

// Keeps in `shortage` the first failure that says descriptors or memory ran short (the scan then cannot
// tell that nothing holds the item); any other failure is a process or item that has gone.
void noteShortage(int& shortage, int errorNumber) {
    if (shortage == 0 && (errorNumber == EMFILE || errorNumber == ENFILE || errorNumber == ENOMEM)) {
        shortage = errorNumber;
    }
}

// The identity of what `name` (relative to `folder`) leads to, `flags` as statx takes them; none when
// it cannot be asked (errno says why). Attributes a network file system keeps are taken as cached, so
// a server that does not answer holds up nothing.
std::optional<FileID> identityAt(int folder, const char* name, int flags) {
    struct statx info {};
    if (::statx(folder, name, flags | AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT, STATX_INO, &info) != 0) {
        return std::nullopt;
    }
    return FileID{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
}

// What a scan looks for: the item's identity and, for a folder, the identities of the items directly
// in it with their names. Holds are matched by identity alone, never by the name a process's
// descriptor shows, which may come from a bind mount or another mount namespace.
class Scan {
public:
    Scan(const files::OpenedItem& item, int& shortage)
        : path_(item.path()), isFolder_(item.isFolder()),
          target_(FileID{static_cast<dev_t>(item.identity().device), static_cast<ino_t>(item.identity().inode)}),
          ownPID_(::getpid()), ownDescriptor_(item.descriptor()) {
        prefix_ = path_;
        if (!prefix_.ends_with('/')) {
            prefix_ += '/';
        }
        if (isFolder_) {
            listEntries(item.descriptor(), shortage);
        }
    }

    bool isFolder() const { return isFolder_; }
    // The descriptor this program holds the scanned item by, which is no hold.
    bool isOwnDescriptor(std::int32_t pid, std::int32_t number) const {
        return pid == ownPID_ && number == ownDescriptor_;
    }
    const std::string& path() const { return path_; }
    FileID target() const { return target_; }

    // The path of the scanned item, or for a folder of the item directly in it, that `open` is; none
    // when it is neither.
    std::optional<std::string> heldPath(const FileID& open) const {
        if (open == target_) {
            return path_;
        }
        if (!isFolder_) {
            return std::nullopt;
        }
        const auto entry = entries_.find(open);
        if (entry == entries_.end()) {
            return std::nullopt;
        }
        return prefix_ + entry->second;
    }

private:
    // The folder's entries by identity (a link as itself, a mount point as what is mounted there); the
    // first name wins for an item with two names in it. The folder is the opened one, read through its
    // own descriptor.
    void listEntries(int opened, int& shortage) {
        const int folder = ::openat(opened, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            noteShortage(shortage, errno);
            return;
        }
        DIR* listing = ::fdopendir(folder);
        if (listing == nullptr) {
            noteShortage(shortage, errno);
            ::close(folder);
            return;
        }
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            if (auto id = identityAt(::dirfd(listing), entry->d_name, AT_SYMLINK_NOFOLLOW)) {
                entries_.emplace(*id, std::string(name));
            }
        }
        ::closedir(listing);
    }

    std::string path_;
    std::string prefix_; // the folder's path with one "/" behind it
    bool isFolder_;
    FileID target_;
    std::int32_t ownPID_;
    int ownDescriptor_;
    std::unordered_map<FileID, std::string, FileIDHash> entries_;
};

// The system's file locks, read when the first holder is found. Every /proc file the scan reads about
// the holders goes through one buffer, `scratch`, which holds nothing between reads.
class LockTable {
public:
    LockTable(int procFolder, std::string& scratch) : procFolder_(procFolder), scratch_(scratch) {}

    char letter(std::int32_t pid, const FileID& open) {
        if (!locks_) {
            locks_ = procfs::parseLocks(procfs::readProcFile(procFolder_, "locks", scratch_) ? scratch_ : "");
        }
        return procfs::lockLetter(*locks_, pid, major(open.device), minor(open.device), open.inode);
    }

private:
    int procFolder_;
    std::string& scratch_;
    std::optional<std::vector<procfs::FileLock>> locks_;
};

// lsof's descriptor column: the number, the access mode and the lock letter.
std::string descriptorText(int procFolder, std::int32_t pid, std::int32_t number, const FileID& open, LockTable& locks,
                           std::string& scratch) {
    const std::string name = std::to_string(number);
    std::string text = name;
    char path[64];
    if (procfs::readProcFile(procFolder, procfs::entryPath(path, pid, "fdinfo/" + name), scratch)) {
        if (char mode = procfs::accessLetter(scratch)) {
            text += mode;
        }
    }
    if (char lock = locks.letter(pid, open)) {
        text += lock;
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

// One process's holds; a shortage that kept any of them from being read goes into `shortage`. Most processes hold
// nothing, so until a hold is found only the descriptor folder is opened and each descriptor's identity asked for, all
// relative to /proc. The kernel shows all of a process's links (working folder and descriptors) or none of them, so
// after one refusal the others are not asked for.
void collectHolds(int procFolder, std::int32_t pid, const Scan& scan, const std::optional<FileID>& root,
                  bool descriptorsCounted, procfs::NumberedListing& listing, LockTable& locks, std::string& scratch,
                  std::vector<FileHold>& found, int& shortage) {
    char path[64];
    bool inWorkingFolder = false;
    bool worksInRoot = false;
    if (scan.isFolder()) {
        const auto workingFolder = identityAt(procFolder, procfs::entryPath(path, pid, "cwd"), 0);
        if (!workingFolder && errno == EACCES) {
            return;
        }
        if (!workingFolder) {
            noteShortage(shortage, errno);
        }
        worksInRoot = workingFolder && workingFolder == root;
        inWorkingFolder = workingFolder == scan.target();
    }
    struct Held {
        std::int32_t number;
        FileID open;
        std::string path;
    };
    std::vector<Held> descriptors;
    const bool noDescriptors = worksInRoot && descriptorsCounted && holdsNoDescriptors(procFolder, pid);
    const int descriptorFolder =
        noDescriptors ? -1
                      : ::openat(procFolder, procfs::entryPath(path, pid, "fd"), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptorFolder < 0) {
        if (!noDescriptors) {
            noteShortage(shortage, errno);
        }
    } else {
        const bool listed = listing.forEach(descriptorFolder, [&](std::int32_t number, const char* name) {
            if (scan.isOwnDescriptor(pid, number)) {
                return true;
            }
            const auto open = identityAt(descriptorFolder, name, 0);
            if (!open) {
                noteShortage(shortage, errno);
                return errno != EACCES;
            }
            if (auto held = scan.heldPath(*open)) {
                descriptors.push_back({number, *open, std::move(*held)});
            }
            return true;
        });
        if (!listed) {
            noteShortage(shortage, errno);
        }
        ::close(descriptorFolder);
    }
    // The holder's parent and name come from its stat line, as the snapshot reads them.
    if (!inWorkingFolder && descriptors.empty()) {
        return;
    }
    if (!procfs::readProcFile(procFolder, procfs::entryPath(path, pid, "stat"), scratch)) {
        noteShortage(shortage, errno);
        return;
    }
    const auto stat = procfs::parseStat(scratch);
    const std::int32_t parent = stat ? stat->ppid : 0;
    const std::string command = stat ? stat->comm : std::string();
    if (inWorkingFolder) {
        found.push_back({pid, parent, command, "cwd", scan.path()});
    }
    std::sort(descriptors.begin(), descriptors.end(), [](const Held& a, const Held& b) { return a.number < b.number; });
    for (auto& held : descriptors) {
        found.push_back({pid, parent, command, descriptorText(procFolder, pid, held.number, held.open, locks, scratch),
                         std::move(held.path)});
    }
}

} // namespace

HoldsScan holdsOn(const files::OpenedItem& item) {
    HoldsScan result;
    const Scan scan(item, result.shortage);
    const int procFolder = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFolder < 0) {
        noteShortage(result.shortage, errno);
        return result;
    }
    std::string scratch;
    LockTable locks(procFolder, scratch);
    procfs::NumberedListing listing;
    const bool descriptorsCounted = countsDescriptors(procFolder);
    const auto root = identityAt(AT_FDCWD, "/", 0);
    const auto pids = procfs::processIDs(procFolder, listing);
    if (pids.empty()) {
        // This process is listed in any /proc that could be read.
        noteShortage(result.shortage, errno);
    }
    for (const std::int32_t pid : pids) {
        collectHolds(procFolder, pid, scan, root, descriptorsCounted, listing, locks, scratch, result.holds,
                     result.shortage);
    }
    ::close(procFolder);
    return result;
}

} // namespace zorv::platform::holds
