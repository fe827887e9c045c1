#pragma once

#include <filesystem>
#include <optional>

namespace zorv::platform {

// An exclusive advisory lock on a lock file, shared by every program (and every object within one
// program) that locks the same file. It only keeps out those that ask for it too; it guards nothing
// against a writer that does not. The lock is held from a successful `acquire` until the object goes.
class FileLock {
public:
    // Waits until the lock is free and takes it, first making the lock file and its folder when they
    // are missing. None when the lock file cannot be made, opened or locked.
    static std::optional<FileLock> acquire(const std::filesystem::path& lockFile);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int descriptor) : descriptor_(descriptor) {}
    void release();

    int descriptor_ = -1;
};

} // namespace zorv::platform
