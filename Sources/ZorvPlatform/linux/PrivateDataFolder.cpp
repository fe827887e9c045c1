#include "ZorvPlatform/PrivateDataFolder.hpp"
#include "ZorvPlatform/linux/Descriptors.hpp"

#include "ZorvPlatform/Files.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zorv::platform {
namespace {

constexpr mode_t privateFolderMode = 0700;
constexpr mode_t privateFileMode = 0600;

using descriptors::lastError;
using descriptors::writeAll;

// Flags for every open of a file in the folder: never through a link, never waiting on a FIFO, never
// taking a terminal, never inherited by a child.
constexpr int safeOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

int openRetrying(int folder, const char* name, int flags, mode_t mode = 0) {
    int fd = -1;
    do {
        fd = ::openat(folder, name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A name no other writer of this process or another one picks at the same moment.
std::string temporaryName(std::string_view name) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return "." + std::string(name) + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(static_cast<unsigned long long>(ticks) % 1000000007ULL);
}

// Gives the unnamed file `fd` the name `temp` in `folder`. Linking an open unnamed file by its
// descriptor alone needs a privilege; through the process's own descriptor folder it does not.
bool linkUnnamedFile(int fd, int folder, const std::string& temp) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    return ::linkat(fd, "", folder, temp.c_str(), AT_EMPTY_PATH) == 0;
}

// Makes the open file private and puts `data` in it, on the disk.
std::error_code fillAndFlush(int fd, std::string_view data) {
    // The mode asked at creation is narrowed by the umask; it is never wider than 0600 either way.
    if (::fchmod(fd, privateFileMode) != 0) {
        return lastError();
    }
    if (auto cause = writeAll(fd, data); cause) {
        return cause;
    }
    if (::fsync(fd) != 0) {
        return lastError();
    }
    return {};
}

// The unnamed route: the data goes to a file without a name, which gets its temporary name only once
// complete, so a writer killed on the way leaves nothing behind. Sets `unavailable` (and gives none)
// when the file system or the process cannot do it, so the named route is taken instead.
std::optional<std::string> writeUnnamed(int folder, std::string_view name, std::string_view data,
                                        std::error_code& error, bool& unavailable) {
    int fd = openRetrying(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, privateFileMode);
    if (fd < 0) {
        unavailable = true;
        return std::nullopt;
    }
    if (auto cause = fillAndFlush(fd, data); cause) {
        error = cause;
        ::close(fd);
        return std::nullopt;
    }
    std::optional<std::string> temp;
    for (int attempt = 0; attempt < 100 && !temp; ++attempt) {
        auto candidate = temporaryName(name);
        if (linkUnnamedFile(fd, folder, candidate)) {
            temp = std::move(candidate);
        } else if (errno != EEXIST) {
            unavailable = true;
            break;
        }
    }
    if (!temp && !unavailable) {
        error = std::make_error_code(std::errc::file_exists);
    }
    if (::close(fd) != 0 && temp) {
        error = lastError();
        ::unlinkat(folder, temp->c_str(), 0);
        return std::nullopt;
    }
    return temp;
}

// The named route, for file systems without unnamed files: a writer killed on the way leaves the
// hidden file behind, which the next writer under the lock sweeps.
std::optional<std::string> writeNamed(int folder, std::string_view name, std::string_view data,
                                      std::error_code& error) {
    int fd = -1;
    std::string temp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporaryName(name);
        fd = openRetrying(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | safeOpenFlags, privateFileMode);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        error = lastError();
        return std::nullopt;
    }
    auto cause = fillAndFlush(fd, data);
    if (::close(fd) != 0 && !cause) {
        cause = lastError();
    }
    if (cause) {
        error = cause;
        ::unlinkat(folder, temp.c_str(), 0);
        return std::nullopt;
    }
    return temp;
}

// Writes `data` to a fresh private file of the folder and leaves it under a temporary name; that name
// on success.
std::optional<std::string> writeTemporary(int folder, std::string_view name, std::string_view data,
                                          std::error_code& error) {
    bool unavailable = false;
    auto temp = writeUnnamed(folder, name, data, error, unavailable);
    if (temp || !unavailable) {
        return temp;
    }
    return writeNamed(folder, name, data, error);
}

} // namespace

PrivateDataFolder::Opening PrivateDataFolder::openForReading(const std::filesystem::path& folder) {
    return open(folder, false);
}

PrivateDataFolder::Opening PrivateDataFolder::openForWriting(const std::filesystem::path& folder) {
    return open(folder, true);
}

PrivateDataFolder::Opening PrivateDataFolder::open(const std::filesystem::path& folder, bool forWriting) {
    Opening opening;
    const auto path = folder.empty() ? std::filesystem::path(".") : folder;
    if (forWriting) {
        if (path.has_parent_path() && path.parent_path() != path) {
            if (auto error = files::createFolders(path.parent_path(), std::filesystem::perms::owner_all); error) {
                opening.problem = Problem::failed;
                opening.error = error;
                return opening;
            }
        }
        if (::mkdir(path.c_str(), privateFolderMode) != 0 && errno != EEXIST) {
            opening.problem = errno == ENOTDIR ? Problem::notAFolder : Problem::failed;
            opening.error = lastError();
            return opening;
        }
    }
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        opening.error = lastError();
        // A link in the folder's place fails as "too many levels of links" (or, for a link to
        // something that is no folder, "not a folder").
        opening.problem = errno == ENOENT                        ? Problem::missing
                          : (errno == ELOOP || errno == ENOTDIR) ? Problem::notAFolder
                                                                 : Problem::failed;
        return opening;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        opening.problem = Problem::failed;
        opening.error = lastError();
        ::close(fd);
        return opening;
    }
    if (info.st_uid != ::geteuid()) {
        opening.problem = Problem::ownedByAnotherUser;
        ::close(fd);
        return opening;
    }
    if (forWriting && (info.st_mode & 077) != 0 && ::fchmod(fd, privateFolderMode) != 0) {
        opening.problem = Problem::writableByOthers;
        opening.error = lastError();
        ::close(fd);
        return opening;
    }
    opening.folder = PrivateDataFolder(fd, path);
    return opening;
}

PrivateDataFolder::Reading PrivateDataFolder::read(std::string_view name, std::size_t maxBytes) const {
    Reading reading;
    const std::string file(name);
    // Looked at before opening, so a FIFO or device is never opened at all; checked again on the
    // descriptor, in case the entry changed in between.
    struct stat info {};
    if (::fstatat(descriptor_, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        reading.status = errno == ENOENT ? ReadStatus::missing : ReadStatus::failed;
        reading.error = lastError();
        return reading;
    }
    if (!S_ISREG(info.st_mode)) {
        reading.status = ReadStatus::notARegularFile;
        return reading;
    }
    int fd = openRetrying(descriptor_, file.c_str(), O_RDONLY | safeOpenFlags);
    if (fd < 0) {
        reading.status =
            errno == ENOENT ? ReadStatus::missing : (errno == ELOOP ? ReadStatus::notARegularFile : ReadStatus::failed);
        reading.error = lastError();
        return reading;
    }
    auto finish = [&](ReadStatus status) {
        reading.status = status;
        ::close(fd);
        if (status != ReadStatus::ok) {
            reading.contents.clear();
        }
        return reading;
    };
    if (::fstat(fd, &info) != 0) {
        reading.error = lastError();
        return finish(ReadStatus::failed);
    }
    if (!S_ISREG(info.st_mode)) {
        return finish(ReadStatus::notARegularFile);
    }
    if (info.st_uid != ::geteuid()) {
        return finish(ReadStatus::ownedByAnotherUser);
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        return finish(ReadStatus::tooLarge);
    }
    // The size can grow after the check above; the cap holds for what is read too.
    const std::size_t limit = maxBytes == std::numeric_limits<std::size_t>::max() ? maxBytes : maxBytes + 1;
    if (auto error = descriptors::readUpTo(fd, reading.contents, limit); error) {
        reading.error = error;
        return finish(ReadStatus::failed);
    }
    if (reading.contents.size() > maxBytes) {
        return finish(ReadStatus::tooLarge);
    }
    return finish(ReadStatus::ok);
}

bool PrivateDataFolder::contains(std::string_view name) const {
    struct stat info {};
    return ::fstatat(descriptor_, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::error_code PrivateDataFolder::replace(std::string_view name, std::string_view data) const {
    std::error_code error;
    auto temp = writeTemporary(descriptor_, name, data, error);
    if (!temp) {
        return error;
    }
    if (::renameat(descriptor_, temp->c_str(), descriptor_, std::string(name).c_str()) != 0) {
        error = lastError();
        ::unlinkat(descriptor_, temp->c_str(), 0);
        return error;
    }
    return {};
}

std::error_code PrivateDataFolder::renameWithoutReplacing(std::string_view from, std::string_view to) const {
    if (::renameat2(descriptor_, std::string(from).c_str(), descriptor_, std::string(to).c_str(), RENAME_NOREPLACE) ==
        0) {
        return {};
    }
    return lastError();
}

void PrivateDataFolder::removeTemporaryFiles(std::string_view name) const {
    const std::string prefix = "." + std::string(name) + ".";
    int listing = openRetrying(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return;
    }
    DIR* entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(entries)) {
        std::string_view entryName = entry->d_name;
        if (entryName.size() > prefix.size() && entryName.starts_with(prefix)) {
            stale.emplace_back(entryName);
        }
    }
    ::closedir(entries);
    for (const auto& entry : stale) {
        struct stat info {};
        if (::fstatat(descriptor_, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid()) {
            ::unlinkat(descriptor_, entry.c_str(), 0);
        }
    }
}

PrivateDataFolder::PrivateDataFolder(PrivateDataFolder&& other) noexcept
    : descriptor_(other.descriptor_), path_(std::move(other.path_)) {
    other.descriptor_ = -1;
}

PrivateDataFolder& PrivateDataFolder::operator=(PrivateDataFolder&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = other.descriptor_;
        path_ = std::move(other.path_);
        other.descriptor_ = -1;
    }
    return *this;
}

PrivateDataFolder::~PrivateDataFolder() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::string describe(PrivateDataFolder::Problem problem) {
    switch (problem) {
    case PrivateDataFolder::Problem::none:
        return "is usable";
    case PrivateDataFolder::Problem::missing:
        return "does not exist";
    case PrivateDataFolder::Problem::notAFolder:
        return "is a symbolic link or not a folder";
    case PrivateDataFolder::Problem::ownedByAnotherUser:
        return "belongs to another user";
    case PrivateDataFolder::Problem::writableByOthers:
        return "is writable by other users and could not be made private";
    case PrivateDataFolder::Problem::failed:
        return "cannot be opened";
    }
    return "cannot be opened";
}

std::string describe(PrivateDataFolder::ReadStatus status) {
    switch (status) {
    case PrivateDataFolder::ReadStatus::ok:
        return "is readable";
    case PrivateDataFolder::ReadStatus::missing:
        return "does not exist";
    case PrivateDataFolder::ReadStatus::notARegularFile:
        return "is not a regular file (a symbolic link, pipe, device or folder)";
    case PrivateDataFolder::ReadStatus::ownedByAnotherUser:
        return "belongs to another user";
    case PrivateDataFolder::ReadStatus::tooLarge:
        return "is too large";
    case PrivateDataFolder::ReadStatus::failed:
        return "cannot be read";
    }
    return "cannot be read";
}

} // namespace zorv::platform
