/*
 * Reads kernel files and lists kernel folders again and again through descriptors held open
 * between calls, so a later call needs no new open. The path is opened on first use, and the
 * descriptor is kept only when it lies on procfs or sysfs. When a kept descriptor fails, it is
 * closed and the path is opened once more within the same call. A lock in each object guards its
 * descriptor and its buffer, so calls from several threads take turns.
 */
#include "ZorvPlatform/KeptKernelFile.hpp"

#include "ZorvPlatform/linux/ProcListing.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/magic.h>
#include <string_view>
#include <sys/vfs.h>
#include <unistd.h>

namespace zorv::platform {
namespace {

// Whether the open file lives on /proc or /sys, whose files are made at each read from offset 0.
bool isMadeAtEachRead(int fd) {
    struct statfs system {};
    // A failed query counts as an ordinary file, which is then closed after the read and opened
    // anew next time.
    if (::fstatfs(fd, &system) != 0) {
        return false;
    }
    return system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC;
}

// Reads the file open as `fd` from its start to its end into `buffer`, without moving its offset.
bool readToEnd(int fd, std::string& buffer) {
    constexpr std::size_t firstRead = 4096;
    std::size_t used = 0;
    buffer.clear();
    while (true) {
        // Grows only when full: 4096 bytes at first, then doubled to 8192, 16384 and so on.
        if (buffer.size() == used) {
            buffer.resize(used + std::max(used, firstRead));
        }
        const ssize_t got = ::pread(fd, buffer.data() + used, buffer.size() - used, static_cast<off_t>(used));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        // A short read is not taken as the end; only a read of zero bytes is.
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    buffer.resize(used);
    return true;
}

} // namespace

KeptKernelFile::KeptKernelFile(std::filesystem::path path, Making making) : path_(std::move(path)), making_(making) {}

KeptKernelFile::~KeptKernelFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::optional<std::string> KeptKernelFile::read() {
    std::lock_guard guard(lock_);
    const auto readFrom = [this](int fd, bool again) {
        if (making_ == Making::recordByRecord) {
            return readToEnd(fd, buffer_);
        }
        return again ? procfs::rereadOpenProcFile(fd, buffer_) : procfs::readOpenProcFile(fd, buffer_);
    };
    if (fd_ >= 0) {
        if (readFrom(fd_, true)) {
            return buffer_;
        }
        ::close(fd_);
        // Marked as closed before the reopening, because the early returns below would otherwise
        // leave a stale number for the destructor to close again.
        fd_ = -1;
    }
    int fd = -1;
    do {
        fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return std::nullopt;
    }
    if (!readFrom(fd, false)) {
        ::close(fd);
        return std::nullopt;
    }
    if (isMadeAtEachRead(fd)) {
        fd_ = fd;
    } else {
        ::close(fd);
    }
    return buffer_;
}

bool KeptKernelFile::isKeptOpen() const {
    std::lock_guard guard(lock_);
    return fd_ >= 0;
}

namespace {

constexpr std::size_t listingBlockSize = 16 * 1024;

} // namespace

KeptKernelFolder::KeptKernelFolder(std::filesystem::path path) : path_(std::move(path)) {}

KeptKernelFolder::~KeptKernelFolder() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool KeptKernelFolder::listFrom(int fd, bool kernelFolder, std::vector<std::filesystem::path>& found) {
    if (!block_) {
        // Allocated at the first listing and reused by later ones; listings run under the lock, so
        // they never share it at once.
        block_ = std::make_unique_for_overwrite<char[]>(listingBlockSize);
    }
    return procfs::forEachEntryName(fd, block_.get(), listingBlockSize, kernelFolder, [&](const char* name) {
        const std::string_view entry = name;
        if (entry != "." && entry != "..") {
            found.push_back(path_ / entry);
        }
        return true;
    });
}

std::vector<std::filesystem::path> KeptKernelFolder::entryPaths() {
    std::lock_guard guard(lock_);
    std::vector<std::filesystem::path> found;
    if (fd_ >= 0) {
        // The previous listing left the folder's offset at its end, so it must be rewound first.
        if (::lseek(fd_, 0, SEEK_SET) == 0 && listFrom(fd_, true, found)) {
            return found;
        }
        // A listing that broke off may have added some names, which would appear twice after the
        // second attempt.
        found.clear();
        ::close(fd_);
        fd_ = -1;
    }
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return found;
    }
    const bool kernelFolder = isMadeAtEachRead(fd);
    if (!listFrom(fd, kernelFolder, found)) {
        found.clear();
        ::close(fd);
        return found;
    }
    if (kernelFolder) {
        fd_ = fd;
    } else {
        ::close(fd);
    }
    return found;
}

bool KeptKernelFolder::isKeptOpen() const {
    std::lock_guard guard(lock_);
    return fd_ >= 0;
}

} // namespace zorv::platform
