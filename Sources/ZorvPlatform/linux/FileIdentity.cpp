/*
 * Identifies files by device and inode number and holds an opened item by an O_PATH descriptor.
 * OpenedItem::open opens the path, refuses links, and takes identity and kind from the descriptor,
 * so they describe the same file even if the path is replaced later. The object owns that
 * descriptor: moves hand it over and the destructor closes it.
 */
#include "ZorvPlatform/FileIdentity.hpp"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace zorv::platform::files {
namespace {

FileIdentity identityFrom(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The item itself, no link followed on the way: the path was resolved, so a link on it now was put
// there since. A kernel without openat2 (or a sandbox that forbids it) has the last name checked
// alone.
int openWithoutLinks(const std::string& path) {
    open_how how{};
    how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long opened = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    // Other errors, such as ELOOP for a link on the way, are final: falling through to open would
    // follow links in the earlier folders.
    if (opened >= 0 || (errno != ENOSYS && errno != EPERM)) {
        return static_cast<int>(opened);
    }
    return ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

// Follows links, unlike OpenedItem::open, so a link gives its target's identity.
std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return identityFrom(info);
}

std::optional<OpenedItem> OpenedItem::open(const std::string& resolvedPath, std::error_code* why) {
    auto fail = [why](int error) -> std::optional<OpenedItem> {
        if (why != nullptr) {
            *why = std::error_code(error, std::generic_category());
        }
        return std::nullopt;
    };
    if (!resolvedPath.starts_with('/')) {
        return fail(EINVAL);
    }
    const int descriptor = openWithoutLinks(resolvedPath);
    if (descriptor < 0) {
        return fail(errno);
    }
    struct stat info {};
    // O_PATH with O_NOFOLLOW opens a link in the last place as itself instead of failing, so it is
    // refused here. errno is saved before close can change it.
    if (::fstat(descriptor, &info) != 0 || S_ISLNK(info.st_mode)) {
        const int error = S_ISLNK(info.st_mode) ? ELOOP : errno;
        ::close(descriptor);
        return fail(error);
    }
    return OpenedItem(descriptor, resolvedPath, identityFrom(info), S_ISDIR(info.st_mode),
                      S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode));
}

OpenedItem::OpenedItem(int descriptor, std::string path, FileIdentity identity, bool isFolder, bool isDevice)
    : descriptor_(descriptor), path_(std::move(path)), identity_(identity), isFolder_(isFolder), isDevice_(isDevice) {}

// -1 marks an object that owns nothing; without it both destructors would close the same number,
// which may by then belong to another file.
OpenedItem::OpenedItem(OpenedItem&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)), identity_(other.identity_),
      isFolder_(other.isFolder_), isDevice_(other.isDevice_) {}

OpenedItem& OpenedItem::operator=(OpenedItem&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
        identity_ = other.identity_;
        isFolder_ = other.isFolder_;
        isDevice_ = other.isDevice_;
    }
    return *this;
}

OpenedItem::~OpenedItem() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

} // namespace zorv::platform::files
