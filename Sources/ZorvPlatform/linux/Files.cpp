#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/PrivateFolder.hpp"
#include "ZorvPlatform/RewrittenFile.hpp"
#include "ZorvPlatform/linux/Descriptors.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <stdio.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zorv::platform::files {
namespace {

using descriptors::KeptDescriptor;
using descriptors::lastError;
using descriptors::writeAll;

// Opens the folder `folder`, relative to the open folder `at` (AT_FDCWD: the current one); the
// descriptor, or -1 with errno set.
int openFolder(const std::filesystem::path& folder, int flags, int at = AT_FDCWD) {
    int fd = -1;
    do {
        fd = ::openat(at, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// What the file `name` (relative to the open folder `at`) holds, up to `limit` bytes, read through the
// one opening that was checked: opened read-only with `flags` besides and without waiting on a pipe,
// and only a regular file (with `owner`, one of that user's). None when it cannot be opened or read or
// is refused.
std::optional<std::string> readRegularFileAt(int at, const char* name, int flags, std::optional<uid_t> owner,
                                             std::size_t limit = std::numeric_limits<std::size_t>::max(),
                                             ReadFailure* why = nullptr) {
    ReadFailure unused;
    ReadFailure& failure = why != nullptr ? *why : unused;
    failure = {};
    int fd = -1;
    do {
        fd = ::openat(at, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        failure.error = lastError();
        return std::nullopt;
    }
    const KeptDescriptor file(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        failure.error = lastError();
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        failure.notRegularFile = true;
        return std::nullopt;
    }
    if (owner && status.st_uid != *owner) {
        failure.error = std::make_error_code(std::errc::permission_denied);
        return std::nullopt;
    }
    std::string contents;
    if (const auto error = descriptors::readUpTo(fd, contents, limit)) {
        failure.error = error;
        return std::nullopt;
    }
    return contents;
}

// A fresh random hidden name beside `name` (".name.XXXXXX"), followed by `ending`; none when the
// system gives no random bytes.
std::optional<std::string> hiddenNameBeside(const std::string& name, const char* ending = "") {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        return std::nullopt;
    }
    std::string hidden = "." + name + ".";
    for (unsigned char byte : random) {
        hidden += letters[byte % (sizeof letters - 1)];
    }
    return hidden + ending;
}

// Creates a hidden file beside `name` in the open folder `folder` under a fresh random name, which it
// puts in `temp`; the descriptor, or -1 with errno set.
int createTemporary(int folder, const std::string& name, std::string& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto hidden = hiddenNameBeside(name);
        if (!hidden) {
            return -1;
        }
        temp = std::move(*hidden);
        const int fd = ::openat(folder, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Puts the written temporary file `written` in the place of `name` in the open folder `folder` by
// exchanging the two names, then removes the old file under the temporary name. A file renamed over
// another is written to the disk at once by some file systems (ext4 does, so that a crash does not leave
// the new name empty); one that is rewritten at every refresh and need not outlive a crash would cost a
// disk write each time. Readers find a whole file under `name` throughout. None when the names could not
// be exchanged (no file there yet, or a file system that cannot): the caller renames as usual.
std::optional<std::error_code> exchangeIn(int folder, const std::string& written, const std::string& name) {
    if (::renameat2(folder, written.c_str(), folder, name.c_str(), RENAME_EXCHANGE) != 0) {
        return std::nullopt;
    }
    if (::unlinkat(folder, written.c_str(), 0) == 0) {
        return std::error_code();
    }
    // A folder stood there (rename refuses to replace one): it goes back, and the new file away.
    auto error = lastError();
    if (::renameat2(folder, written.c_str(), folder, name.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlinkat(folder, written.c_str(), 0);
    }
    return error;
}

// Writes `data` to a new temporary file beside `name` in the open folder `folder`, gives it `mode` and
// renames it over `name`.
std::error_code replaceIn(int folder, const std::string& name, std::string_view data, mode_t mode,
                          Durability durability) {
    std::string temp;
    const int fd = createTemporary(folder, name, temp);
    if (fd < 0) {
        return lastError();
    }
    auto fail = [&](std::error_code error) {
        ::close(fd);
        ::unlinkat(folder, temp.c_str(), 0);
        return error;
    };
    if (::fchmod(fd, mode) != 0) {
        return fail(lastError());
    }
    if (auto error = writeAll(fd, data); error) {
        return fail(error);
    }
    if (durability == Durability::synced && ::fsync(fd) != 0) {
        return fail(lastError());
    }
    if (::close(fd) != 0) {
        auto error = lastError();
        ::unlinkat(folder, temp.c_str(), 0);
        return error;
    }
    if (durability == Durability::unsynced) {
        if (auto exchanged = exchangeIn(folder, temp, name)) {
            return *exchanged;
        }
    }
    if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
        auto error = lastError();
        ::unlinkat(folder, temp.c_str(), 0);
        return error;
    }
    return {};
}

// The mode of the file `name` in the open folder `folder` (of what it links to, for a link), when there
// is one.
std::optional<mode_t> existingMode(int folder, const std::string& name) {
    struct stat existing {};
    if (::fstatat(folder, name.c_str(), &existing, 0) != 0) {
        return std::nullopt;
    }
    return existing.st_mode & 07777;
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// `fd`, an opening of a folder, when the folder is the effective user's, its mode narrowed to 0700;
// none, with `error` set, when it is another's or cannot be narrowed.
KeptDescriptor checkedPrivate(int fd, std::error_code& error) {
    KeptDescriptor opened(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        error = lastError();
    } else if (status.st_uid != ::geteuid()) {
        error = std::make_error_code(std::errc::permission_denied);
    } else if ((status.st_mode & 077) != 0 && ::fchmod(fd, status.st_mode & 0700) != 0) {
        error = lastError();
    }
    return error ? KeptDescriptor(-1) : std::move(opened);
}

// The error of a refused opening of a folder entry with O_NOFOLLOW: a link in the folder's place is
// told apart from a file only for the message, by `isLink`.
template <class IsLink> std::error_code refusedOpening(IsLink isLink) {
    std::error_code error = lastError();
    if (error == std::errc::not_a_directory && isLink()) {
        error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    return error;
}

// Opens `folder` as a private one, making it (and missing parents, 0700) first when it is not there:
// a plain folder, not a link, owned by the effective user, its mode narrowed to 0700, all checked on
// the one opening it gives (none, with `error` set, when the folder is refused).
KeptDescriptor openPrivateFolder(const std::filesystem::path& folder, std::error_code& error) {
    int fd = openFolder(folder, O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        if (auto made = createFolders(folder, std::filesystem::perms::owner_all); made) {
            error = made;
            return KeptDescriptor(-1);
        }
        fd = openFolder(folder, O_NOFOLLOW);
    }
    if (fd < 0) {
        error = refusedOpening([&folder] {
            struct stat link {};
            return ::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        });
        return KeptDescriptor(-1);
    }
    return checkedPrivate(fd, error);
}

// The same for the folder `name` inside the open folder `parent`: made 0700 there when missing, and
// opened relative to `parent`, so it is the folder in the one that was checked.
KeptDescriptor openPrivateFolderIn(const KeptDescriptor& parent, const std::string& name, std::error_code& error) {
    int fd = openFolder(name, O_NOFOLLOW, parent.fd());
    if (fd < 0 && errno == ENOENT) {
        if (::mkdirat(parent.fd(), name.c_str(), 0700) != 0 && errno != EEXIST) {
            error = lastError();
            return KeptDescriptor(-1);
        }
        fd = openFolder(name, O_NOFOLLOW, parent.fd());
    }
    if (fd < 0) {
        error = refusedOpening([&] {
            struct stat link {};
            return ::fstatat(parent.fd(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
        });
        return KeptDescriptor(-1);
    }
    return checkedPrivate(fd, error);
}

// Replaces `name` in the open folder `opened` as `rewriteInPrivateFolder` does.
RewrittenFile rewriteIn(const KeptDescriptor& opened, const std::string& name, std::string_view data,
                        std::optional<unsigned> knownMode, Durability durability) {
    const mode_t mode =
        knownMode ? static_cast<mode_t>(*knownMode & 07777) : existingMode(opened.fd(), name).value_or(0600);
    return {replaceIn(opened.fd(), name, data, mode, durability), static_cast<unsigned>(mode)};
}

} // namespace

std::filesystem::path standardizedPath(const std::filesystem::path& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    auto text = (error ? path : absolute).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

std::optional<std::string> read(const std::filesystem::path& path) {
    return readRegularFileAt(AT_FDCWD, path.c_str(), 0, std::nullopt);
}

std::optional<std::string> read(const std::filesystem::path& path, ReadFailure& why) {
    return readRegularFileAt(AT_FDCWD, path.c_str(), 0, std::nullopt, std::numeric_limits<std::size_t>::max(), &why);
}

std::string ReadFailure::description() const {
    if (notRegularFile) {
        return "is not a regular file (a pipe, socket, device or folder)";
    }
    if (error == std::errc::no_such_file_or_directory) {
        return "does not exist";
    }
    std::string reason = error.message();
    if (!reason.empty() && reason.front() >= 'A' && reason.front() <= 'Z') {
        reason.front() = static_cast<char>(reason.front() - 'A' + 'a');
    }
    return "cannot be read: " + reason;
}

bool isOwnedRegularFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid();
}

std::optional<std::string> readOwnedRegularFile(const std::filesystem::path& path) {
    return readRegularFileAt(AT_FDCWD, path.c_str(), O_NOFOLLOW, ::getuid());
}

PrivateFileRead readPrivateFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return {};
    }
    struct stat info {};
    PrivateFileRead result;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid()) {
        result.readableByOthers = (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
        std::string contents;
        if (!result.readableByOthers && !descriptors::readUpTo(fd, contents)) {
            result.contents = std::move(contents);
        }
    }
    ::close(fd);
    return result;
}

std::optional<std::string> readRegularFilePrefix(const std::filesystem::path& path, std::size_t maxBytes) {
    return readRegularFileAt(AT_FDCWD, path.c_str(), O_NOFOLLOW, std::nullopt, maxBytes);
}

std::error_code createFolders(const std::filesystem::path& folder, std::filesystem::perms mode) {
    if (folder.empty()) {
        return {};
    }
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return {};
    }
    if (auto parentError = createFolders(folder.parent_path(), mode); parentError) {
        return parentError;
    }
    if (::mkdir(folder.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
        return lastError();
    }
    return {};
}

std::error_code writeAtomically(const std::filesystem::path& path, std::string_view data,
                                std::filesystem::perms folderMode, Durability durability) {
    const auto folder = folderOf(path);
    if (auto error = createFolders(folder, folderMode); error) {
        return error;
    }
    const KeptDescriptor opened(openFolder(folder, 0));
    if (opened.fd() < 0) {
        return lastError();
    }
    const std::string name = path.filename().string();
    // A new file is made 0600; a replaced file keeps the mode it had, a new one in a private folder
    // stays 0600 and elsewhere gets 0666 less umask.
    using std::filesystem::perms;
    const bool privateFolder = (folderMode & (perms::group_all | perms::others_all)) == perms::none;
    mode_t mode = 0;
    if (auto existing = existingMode(opened.fd(), name)) {
        mode = *existing;
    } else if (privateFolder) {
        mode = 0600;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    return replaceIn(opened.fd(), name, data, mode, durability);
}

RewrittenFile rewriteInPrivateFolder(const std::filesystem::path& folder, const std::string& name,
                                     std::string_view data, std::optional<unsigned> knownMode, Durability durability) {
    std::error_code error;
    const KeptDescriptor opened = openPrivateFolder(folder, error);
    if (error) {
        return {error, 0};
    }
    return rewriteIn(opened, name, data, knownMode, durability);
}

RewrittenFile rewriteInPrivateSubfolder(const std::filesystem::path& folder, const std::string& subfolder,
                                        const std::string& name, std::string_view data,
                                        std::optional<unsigned> knownMode, Durability durability) {
    std::error_code error;
    const KeptDescriptor root = openPrivateFolder(folder, error);
    if (error) {
        return {error, 0};
    }
    const KeptDescriptor opened = openPrivateFolderIn(root, subfolder, error);
    if (error) {
        return {error, 0};
    }
    return rewriteIn(opened, name, data, knownMode, durability);
}

std::error_code preparePrivateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    openPrivateFolder(folder, error);
    return error;
}

std::optional<std::string> takeOwnedRegularFile(const std::filesystem::path& folder, const std::string& name) {
    const KeptDescriptor opened(openFolder(folder, O_NOFOLLOW));
    struct stat status {};
    if (opened.fd() < 0 || ::fstat(opened.fd(), &status) != 0 || status.st_uid != ::geteuid() ||
        (status.st_mode & 022) != 0) {
        return std::nullopt;
    }
    // Claimed under a hidden name first: a file written after this lands at `name` for the next reader.
    const auto claimed = hiddenNameBeside(name, ".claimed");
    if (!claimed || ::renameat2(opened.fd(), name.c_str(), opened.fd(), claimed->c_str(), RENAME_NOREPLACE) != 0) {
        return std::nullopt;
    }
    if (auto contents = readRegularFileAt(opened.fd(), claimed->c_str(), O_NOFOLLOW, ::getuid())) {
        ::unlinkat(opened.fd(), claimed->c_str(), 0);
        return contents;
    }
    // Not ours to take: it goes back where it was, unless a new file has come there since.
    if (::renameat2(opened.fd(), claimed->c_str(), opened.fd(), name.c_str(), RENAME_NOREPLACE) != 0) {
        ::unlinkat(opened.fd(), claimed->c_str(), 0);
    }
    return std::nullopt;
}

std::optional<OpenPrivateFolder> OpenPrivateFolder::open(const std::filesystem::path& folder, std::error_code& error) {
    KeptDescriptor opened = openPrivateFolder(folder, error);
    if (error) {
        return std::nullopt;
    }
    return OpenPrivateFolder(opened.release());
}

OpenPrivateFolder::~OpenPrivateFolder() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

OpenPrivateFolder::OpenPrivateFolder(OpenPrivateFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

std::error_code OpenPrivateFolder::append(const std::string& name, std::string_view data) const {
    const KeptDescriptor file(
        ::openat(fd_, name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (file.fd() < 0) {
        return lastError();
    }
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0) {
        return lastError();
    }
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        return std::make_error_code(std::errc::permission_denied);
    }
    if ((status.st_mode & 077) != 0 && ::fchmod(file.fd(), status.st_mode & 0600) != 0) {
        return lastError();
    }
    return writeAll(file.fd(), data);
}

std::optional<std::string> OpenPrivateFolder::read(const std::string& name) const {
    return readRegularFileAt(fd_, name.c_str(), O_NOFOLLOW, ::geteuid());
}

std::optional<std::string> OpenPrivateFolder::read(const std::string& name, ReadFailure& why) const {
    return readRegularFileAt(fd_, name.c_str(), O_NOFOLLOW, ::geteuid(), std::numeric_limits<std::size_t>::max(), &why);
}

std::optional<std::uintmax_t> OpenPrivateFolder::sizeOf(const std::string& name) const {
    struct stat status {};
    if (::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uintmax_t>(status.st_size);
}

bool OpenPrivateFolder::holds(const std::string& name) const {
    struct stat status {};
    return ::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

std::error_code OpenPrivateFolder::rename(const std::string& from, const std::string& to) const {
    return ::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0 ? std::error_code() : lastError();
}

std::error_code OpenPrivateFolder::remove(const std::string& name) const {
    return ::unlinkat(fd_, name.c_str(), 0) == 0 || errno == ENOENT ? std::error_code() : lastError();
}

} // namespace zorv::platform::files
