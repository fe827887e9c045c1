#pragma once

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

// Reading /proc relative to an open /proc folder. Folders whose entries are numbers (the processes,
// one process's descriptors) are listed in large blocks: a pass over every descriptor of every process
// lists thousands of folders, so each costs one system call where it can and allocates nothing.
namespace zorv::platform::procfs {

// "<pid>/<file>" in `path`, for a path relative to an open /proc folder.
template <std::size_t Size> const char* entryPath(char (&path)[Size], std::int32_t pid, std::string_view file) {
    static_assert(Size > 16);
    char* end = std::to_chars(path, path + 16, pid).ptr;
    *end++ = '/';
    const std::size_t room = Size - 1 - static_cast<std::size_t>(end - path);
    end = std::copy_n(file.data(), std::min(file.size(), room), end);
    *end = '\0';
    return path;
}

// Reads the small /proc file open as `fd` into `buffer`, without closing it; false when it cannot be read.
inline bool readOpenProcFile(int fd, std::string& buffer) {
    // The first read goes to the stack and only what came is copied: sizing `buffer` for it first would
    // clear a page's worth of it for a stat line of two hundred bytes, three times for each process.
    char first[4096];
    ssize_t count = 0;
    do {
        count = ::read(fd, first, sizeof first);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        return false;
    }
    buffer.assign(first, static_cast<std::size_t>(count));
    // These files are made whole on the first read when the buffer has room for them, so a read that
    // leaves room over is the end; only a full one needs more rounds.
    if (static_cast<std::size_t>(count) < sizeof first) {
        return true;
    }
    std::size_t used = buffer.size();
    while (true) {
        buffer.resize(used * 2);
        count = ::read(fd, buffer.data() + used, buffer.size() - used);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        used += static_cast<std::size_t>(count);
        if (used < buffer.size()) {
            break;
        }
    }
    buffer.resize(used);
    return true;
}

// Reads the small /proc file open as `fd` again from its start, however far it was read before; false
// when it cannot be read or reads empty (a process file whose process has gone).
inline bool rereadOpenProcFile(int fd, std::string& buffer) {
    char first[4096];
    ssize_t count = 0;
    do {
        count = ::pread(fd, first, sizeof first, 0);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        return false;
    }
    if (static_cast<std::size_t>(count) < sizeof first) {
        buffer.assign(first, static_cast<std::size_t>(count));
        return true;
    }
    return ::lseek(fd, 0, SEEK_SET) == 0 && readOpenProcFile(fd, buffer);
}

// Reads a small /proc file relative to `folder` into `buffer`; false when it cannot be opened or read.
// `buffer` is reused between calls so a pass allocates little.
inline bool readProcFile(int folder, const char* relativePath, std::string& buffer) {
    const int fd = ::openat(folder, relativePath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool read = readOpenProcFile(fd, buffer);
    ::close(fd);
    return read;
}

// Closes the open descriptors among `fds` (those of 0 or above), a run of neighbours per system call,
// and empties it.
inline void closeDescriptors(std::vector<int>& fds) {
    std::erase_if(fds, [](int fd) { return fd < 0; });
    std::sort(fds.begin(), fds.end());
    for (std::size_t first = 0; first < fds.size();) {
        std::size_t last = first;
        while (last + 1 < fds.size() && fds[last + 1] == fds[last] + 1) {
            ++last;
        }
        if (::close_range(static_cast<unsigned>(fds[first]), static_cast<unsigned>(fds[last]), 0) != 0) {
            for (std::size_t index = first; index <= last; ++index) {
                ::close(fds[index]);
            }
        }
        first = last + 1;
    }
    fds.clear();
}

// Reads small /proc files as `readProcFile` does, but closes their descriptors a run at a time rather
// than one by one: a pass that reads thousands of such files saves a system call for nearly each. The
// descriptors stay open until `closeAll`, the batch fills up, or the reader ends; only descriptors this
// reader opened are ever closed. Not for use by several threads at once.
class BatchedProcReader {
public:
    BatchedProcReader() { open_.reserve(batchSize); }
    ~BatchedProcReader() { closeAll(); }
    BatchedProcReader(const BatchedProcReader&) = delete;
    BatchedProcReader& operator=(const BatchedProcReader&) = delete;

    // With `owner`, also the file's owner, which for a file in a process's /proc folder is the folder's
    // own (the process's user, or root when it may not be inspected): one look-up of that folder fewer.
    bool read(int folder, const char* relativePath, std::string& buffer, uid_t* owner = nullptr) {
        int fd = ::openat(folder, relativePath, O_RDONLY | O_CLOEXEC);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE) && !open_.empty()) {
            closeAll(); // out of descriptors: give back the ones held, then try once more
            fd = ::openat(folder, relativePath, O_RDONLY | O_CLOEXEC);
        }
        if (fd < 0) {
            return false;
        }
        open_.push_back(fd);
        struct stat file {};
        if (owner != nullptr) {
            if (::fstat(fd, &file) != 0) {
                return false;
            }
            *owner = file.st_uid;
        }
        const bool read = readOpenProcFile(fd, buffer);
        if (open_.size() >= batchSize) {
            closeAll();
        }
        return read;
    }

    void closeAll() { closeDescriptors(open_); }

private:
    // Few enough that a program's first descriptor table (64 entries) holds them beside its own.
    static constexpr std::size_t batchSize = 32;
    std::vector<int> open_;
};

// The short command name the kernel keeps for a process (its comm file without the line feed); empty
// when the process is gone.
inline std::string taskName(int procFolder, std::int32_t pid) {
    char path[32];
    std::string name;
    if (!readProcFile(procFolder, entryPath(path, pid, "comm"), name)) {
        return {};
    }
    if (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

// Calls `each(name)` for every entry of the open folder `folder` (the names "." and ".." too), in the
// kernel's order, reading the entries through `block` (`blockSize` bytes); an `each` that returns false
// ends the listing. A folder of /proc or /sys (`kernelFolder`) is filled until the next entry no longer
// fits, so a block with room for several more entries left over was the whole rest: no call is needed
// to hear so. False when the folder cannot be read.
template <typename Each>
bool forEachEntryName(int folder, char* block, std::size_t blockSize, bool kernelFolder, Each&& each) {
    constexpr std::size_t roomForMore = 1024;
    struct Entry {
        std::uint64_t inode;
        std::int64_t offset;
        unsigned short length;
        unsigned char type;
        char name[1];
    };
    while (true) {
        const long got = ::syscall(SYS_getdents64, folder, block, blockSize);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        for (long offset = 0; offset < got;) {
            const auto* entry = reinterpret_cast<const Entry*>(block + offset);
            offset += entry->length;
            if (!each(static_cast<const char*>(entry->name))) {
                return true;
            }
        }
        if (kernelFolder && static_cast<std::size_t>(got) + roomForMore <= blockSize) {
            return true;
        }
    }
}

class NumberedListing {
public:
    // The block is left uninitialised: the kernel writes only as much of it as a listing needs, so a
    // run over small folders touches a page or two of it, not all sixteen.
    NumberedListing() : buffer_(std::make_unique_for_overwrite<char[]>(blockSize)) {}

    // Calls `each(number, name)` for every entry of the open /proc folder whose name is a decimal
    // number, in the kernel's order; an `each` that returns a bool ends the listing by returning false.
    // False when the folder cannot be read.
    template <typename Each> bool forEach(int folder, Each&& each) {
        return forEachEntryName(folder, buffer_.get(), blockSize, true, [&](const char* name) {
            const char* end = name;
            while (*end != '\0') {
                ++end;
            }
            std::int32_t number = 0;
            auto [last, error] = std::from_chars(name, end, number);
            if (error != std::errc{} || last != end || name == end || number < 0) {
                return true;
            }
            if constexpr (std::is_same_v<std::invoke_result_t<Each&, std::int32_t, const char*>, bool>) {
                return static_cast<bool>(each(number, name));
            } else {
                each(number, name);
                return true;
            }
        });
    }

private:
    static constexpr std::size_t blockSize = 64 * 1024;

    std::unique_ptr<char[]> buffer_;
};

// The ids of the processes in /proc (open as `procFolder`), ascending; none when it cannot be read.
inline std::vector<std::int32_t> processIDs(int procFolder, NumberedListing& listing) {
    std::vector<std::int32_t> pids;
    const int folder = ::openat(procFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return pids;
    }
    if (!listing.forEach(folder, [&](std::int32_t pid, const char*) {
            if (pid > 0) {
                pids.push_back(pid);
            }
        })) {
        pids.clear();
    }
    ::close(folder);
    std::sort(pids.begin(), pids.end());
    return pids;
}

} // namespace zorv::platform::procfs
