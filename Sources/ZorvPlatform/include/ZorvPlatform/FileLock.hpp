#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorv::platform {

class PrivateDataFolder;

// An exclusive advisory lock on a lock file, shared by every program (and every object within one
// program) that locks the same file. It only keeps out those that ask for it too; it guards nothing
// against a writer that does not. The lock is held from a successful `acquire` until the object goes.
class FileLock {
public:
    // Waits until the lock is free and takes it, first making the lock file (0600) and its folder (0700)
    // when they are missing. None when the lock file cannot be made, opened or locked, or when it is
    // not a regular file of the effective user (a link is not followed, a FIFO not waited on).
    static std::optional<FileLock> acquire(const std::filesystem::path& lockFile);

    // The same for the lock file `name` in an opened private folder. On failure, none and `problem`
    // says why in a few English words ("is a symbolic link", "Permission denied", ...). With a
    // `patience`, it waits no longer than that for another holder to let go ("is held by another
    // program").
    static std::optional<FileLock> acquire(const PrivateDataFolder& folder, std::string_view name, std::string& problem,
                                           std::optional<std::chrono::milliseconds> patience = std::nullopt);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int descriptor) : descriptor_(descriptor) {}
    static std::optional<FileLock> acquireAt(int folder, const char* name, std::string& problem,
                                             std::optional<std::chrono::milliseconds> patience);
    void release();

    int descriptor_ = -1;
};

} // namespace zorv::platform
