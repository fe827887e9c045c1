#include "ZorvPlatform/FileLock.hpp"

#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/PrivateDataFolder.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zorv::platform {

// flock locks belong to the open file description, so two objects in one process that open the lock
// file separately exclude each other just as two processes do.
std::optional<FileLock> FileLock::acquire(const std::filesystem::path& lockFile) {
    if (lockFile.has_parent_path()) {
        if (files::createFolders(lockFile.parent_path(), std::filesystem::perms::owner_all)) {
            return std::nullopt;
        }
    }
    std::string ignored;
    return acquireAt(AT_FDCWD, lockFile.c_str(), ignored);
}

std::optional<FileLock> FileLock::acquire(const PrivateDataFolder& folder, std::string_view name,
                                          std::string& problem) {
    return acquireAt(folder.descriptor_, std::string(name).c_str(), problem);
}

std::optional<FileLock> FileLock::acquireAt(int folder, const char* name, std::string& problem) {
    // Never through a link (a planted one would make us create or lock a file elsewhere), and never
    // waiting on a FIFO put in the lock file's place.
    int descriptor = -1;
    do {
        descriptor = ::openat(folder, name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        problem = errno == ELOOP ? "is a symbolic link" : std::error_code(errno, std::generic_category()).message();
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        problem = "is not a regular file of this user";
        ::close(descriptor);
        return std::nullopt;
    }
    int result = 0;
    do {
        result = ::flock(descriptor, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        problem = std::error_code(errno, std::generic_category()).message();
        ::close(descriptor);
        return std::nullopt;
    }
    return FileLock(descriptor);
}

FileLock::FileLock(FileLock&& other) noexcept : descriptor_(other.descriptor_) {
    other.descriptor_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

FileLock::~FileLock() {
    release();
}

void FileLock::release() {
    if (descriptor_ >= 0) {
        // Closing the only descriptor of the description drops the lock.
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

} // namespace zorv::platform
