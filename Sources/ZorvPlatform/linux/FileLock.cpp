#include "ZorvPlatform/FileLock.hpp"

#include "ZorvPlatform/Files.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zorv::platform {

// flock locks belong to the open file description, so two objects in one process that open the lock
// file separately exclude each other just as two processes do.
std::optional<FileLock> FileLock::acquire(const std::filesystem::path& lockFile) {
    if (lockFile.has_parent_path()) {
        auto defaultMode = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                           std::filesystem::perms::others_exec;
        if (files::createFolders(lockFile.parent_path(), defaultMode)) {
            return std::nullopt;
        }
    }
    int descriptor = -1;
    do {
        descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return std::nullopt;
    }
    int result = 0;
    do {
        result = ::flock(descriptor, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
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
