#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/RewrittenFile.hpp"
#include "ZorvPlatform/linux/Descriptors.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorv::platform::files {
namespace {

using descriptors::lastError;
using descriptors::writeAll;

// Puts the written temporary file `written` in the place of the file at `path` by exchanging the two
// names, then removes the old file under the temporary name. A file renamed over another is written to
// the disk at once by some file systems (ext4 does, so that a crash does not leave the new name empty);
// one that is rewritten at every refresh and need not outlive a crash would cost a disk write each
// time. Readers find a whole file at `path` throughout. None when the names could not be exchanged
// (no file at `path` yet, or a file system that cannot): the caller renames as usual.
std::optional<std::error_code> exchangeIn(const std::string& written, const std::filesystem::path& path) {
    if (::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
        return std::nullopt;
    }
    if (::unlink(written.c_str()) == 0) {
        return std::error_code();
    }
    // A folder stood at `path` (rename refuses to replace one): it goes back, and the new file away.
    auto error = lastError();
    if (::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(written.c_str());
    }
    return error;
}

// Writes `data` to a new temporary file beside `path`, gives it `mode` and renames it over `path`.
std::error_code replaceWithMode(const std::filesystem::path& path, const std::filesystem::path& folder,
                                std::string_view data, mode_t mode, Durability durability) {
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return lastError();
    }
    auto fail = [&](std::error_code error) {
        ::close(fd);
        ::unlink(pattern.c_str());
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
        ::unlink(pattern.c_str());
        return error;
    }
    if (durability == Durability::unsynced) {
        if (auto exchanged = exchangeIn(pattern, path)) {
            return *exchanged;
        }
    }
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        auto error = lastError();
        ::unlink(pattern.c_str());
        return error;
    }
    return {};
}

// The mode of the file at `path`, when there is one.
std::optional<mode_t> existingMode(const std::filesystem::path& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) != 0) {
        return std::nullopt;
    }
    return existing.st_mode & 07777;
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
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
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string contents;
    const auto error = descriptors::readUpTo(fd, contents);
    ::close(fd);
    if (error) {
        return std::nullopt;
    }
    return contents;
}

bool isOwnedRegularFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid();
}

std::optional<std::string> readOwnedRegularFile(const std::filesystem::path& path) {
    // O_NONBLOCK keeps a planted FIFO from blocking the open; the checks below refuse it anyway.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        ::close(fd);
        return std::nullopt;
    }
    std::string contents;
    const auto error = descriptors::readUpTo(fd, contents);
    ::close(fd);
    if (error) {
        return std::nullopt;
    }
    return contents;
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
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string contents;
    const auto error = descriptors::readUpTo(fd, contents, maxBytes);
    ::close(fd);
    if (error) {
        return std::nullopt;
    }
    return contents;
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
    // mkstemp makes the file 0600; a replaced file keeps the mode it had, a new one in a private folder
    // stays 0600 and elsewhere gets 0666 less umask.
    using std::filesystem::perms;
    const bool privateFolder = (folderMode & (perms::group_all | perms::others_all)) == perms::none;
    mode_t mode = 0;
    if (auto existing = existingMode(path)) {
        mode = *existing;
    } else if (privateFolder) {
        mode = 0600;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    return replaceWithMode(path, folder, data, mode, durability);
}

RewrittenFile rewriteInPreparedFolder(const std::filesystem::path& path, std::string_view data,
                                      std::optional<unsigned> knownMode, Durability durability) {
    const mode_t mode = knownMode ? static_cast<mode_t>(*knownMode & 07777) : existingMode(path).value_or(0600);
    return {replaceWithMode(path, folderOf(path), data, mode, durability), static_cast<unsigned>(mode)};
}

std::error_code preparePrivateFolder(const std::filesystem::path& folder) {
    struct stat status {};
    // A folder that is there already is only looked at; one that is not is made first.
    if (::lstat(folder.c_str(), &status) != 0) {
        if (auto error = createFolders(folder, std::filesystem::perms::owner_all); error) {
            return error;
        }
        if (::lstat(folder.c_str(), &status) != 0) {
            return lastError();
        }
    }
    if (S_ISLNK(status.st_mode)) {
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    if (!S_ISDIR(status.st_mode)) {
        return std::make_error_code(std::errc::not_a_directory);
    }
    if (status.st_uid != ::geteuid()) {
        return std::make_error_code(std::errc::permission_denied);
    }
    if ((status.st_mode & 077) != 0 && ::chmod(folder.c_str(), status.st_mode & 0700) != 0) {
        return lastError();
    }
    return {};
}

std::error_code appendToPrivateFile(const std::filesystem::path& path, std::string_view data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return lastError();
    }
    auto finish = [fd](std::error_code error) {
        if (::close(fd) != 0 && !error) {
            error = lastError();
        }
        return error;
    };
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return finish(lastError());
    }
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        return finish(std::make_error_code(std::errc::permission_denied));
    }
    if ((status.st_mode & 077) != 0 && ::fchmod(fd, status.st_mode & 0600) != 0) {
        return finish(lastError());
    }
    return finish(writeAll(fd, data));
}

} // namespace zorv::platform::files
