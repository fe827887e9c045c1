#include "ZorvPlatform/FileLock.hpp"

#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/PrivateDataFolder.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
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
    return acquireAt(AT_FDCWD, lockFile.c_str(), ignored, std::nullopt);
}

std::optional<FileLock> FileLock::acquire(const PrivateDataFolder& folder, std::string_view name, std::string& problem,
                                          std::optional<std::chrono::milliseconds> patience) {
    return acquireAt(folder.descriptor_, std::string(name).c_str(), problem, patience);
}

namespace {

// Takes the lock on the open lock file, waiting for it without end or, with a `patience`, for that
// long at most (EWOULDBLOCK when it is still held then). 0 or the error number.
int lockExclusively(int descriptor, std::optional<std::chrono::milliseconds> patience) {
    if (!patience) {
        int result = 0;
        do {
            result = ::flock(descriptor, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        return result == 0 ? 0 : errno;
    }
    // flock has no time-out of its own: ask without waiting, a little apart, until the time is up.
    const auto deadline = std::chrono::steady_clock::now() + *patience;
    while (true) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            return 0;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return errno;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return EWOULDBLOCK;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

std::optional<FileLock> FileLock::acquireAt(int folder, const char* name, std::string& problem,
                                            std::optional<std::chrono::milliseconds> patience) {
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
    if (const int error = lockExclusively(descriptor, patience); error != 0) {
        problem = error == EWOULDBLOCK && patience
                      ? "is held by another program (waited " + std::to_string(patience->count()) + " ms)"
                      : std::error_code(error, std::generic_category()).message();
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
