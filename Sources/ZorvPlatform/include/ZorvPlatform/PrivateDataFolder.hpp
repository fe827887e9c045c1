#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zorv::platform {

// A folder of this program's user's own data (the state file, the usage history), opened once
// without following a symbolic link; every file in it is reached relative to that opening, so a link
// or a renamed folder planted later cannot redirect a read or a write. Files in it are never opened
// through a link, never block (a FIFO or a device is no file of ours), belong to the effective user
// and are written private (0600). Holds one descriptor, released when the object goes.
class PrivateDataFolder {
public:
    enum class Problem {
        none,
        missing,            // only when opening without creating
        notAFolder,         // a symbolic link, a file or anything else that is not a plain folder
        ownedByAnotherUser, // refused: another account could change what we read and write
        writableByOthers,   // ours, but its mode could not be narrowed to 0700
        failed,             // the system refused (see `error`)
    };

    struct Opening;

    // Opens `folder` for reading: it must be a plain folder (its last component no symbolic link)
    // owned by the effective user. Nothing is created or changed.
    static Opening openForReading(const std::filesystem::path& folder);

    // Opens `folder` for writing, first creating it and any missing parent with mode 0700. It must be
    // a plain folder owned by the effective user; a wider mode than 0700 is narrowed to 0700.
    static Opening openForWriting(const std::filesystem::path& folder);

    enum class ReadStatus {
        ok,
        missing,
        notARegularFile, // a symbolic link, FIFO, socket, device or folder in the file's place
        ownedByAnotherUser,
        tooLarge,
        failed,
    };

    struct Reading {
        ReadStatus status = ReadStatus::failed;
        std::string contents; // the whole file when `status` is ok
        std::error_code error;
    };

    // Reads the file `name` in this folder whole when it is a regular file owned by the effective user
    // of at most `maxBytes` bytes. A FIFO or device is never opened.
    Reading read(std::string_view name, std::size_t maxBytes) const;

    // Whether anything (a link included, not followed) is named `name` in this folder.
    bool contains(std::string_view name) const;

    // Replaces the file `name` with `data`, mode 0600: the data is written to an unnamed file, flushed
    // to disk, given a temporary name and renamed over `name`, so readers see the old or the new file
    // and a killed writer leaves at most one hidden ".<name>.tmp-…" file behind (see
    // `removeTemporaryFiles`). Returns an empty code on success.
    std::error_code replace(std::string_view name, std::string_view data) const;

    // Renames `from` to `to` within this folder, never replacing an existing `to`. A symbolic link is
    // renamed itself. Returns an empty code on success.
    std::error_code renameWithoutReplacing(std::string_view from, std::string_view to) const;

    // Removes the hidden temporary files that writes of `name` left behind (".<name>.*", regular files
    // of the effective user only). Only safe while every writer of `name` is kept out, under its lock.
    void removeTemporaryFiles(std::string_view name) const;

    const std::filesystem::path& path() const { return path_; }

    PrivateDataFolder(PrivateDataFolder&& other) noexcept;
    PrivateDataFolder& operator=(PrivateDataFolder&& other) noexcept;
    PrivateDataFolder(const PrivateDataFolder&) = delete;
    PrivateDataFolder& operator=(const PrivateDataFolder&) = delete;
    ~PrivateDataFolder();

private:
    friend class FileLock;
    PrivateDataFolder(int descriptor, std::filesystem::path path) : descriptor_(descriptor), path_(std::move(path)) {}
    static Opening open(const std::filesystem::path& folder, bool forWriting);

    int descriptor_ = -1;
    std::filesystem::path path_;
};

struct PrivateDataFolder::Opening {
    std::optional<PrivateDataFolder> folder;
    Problem problem = Problem::none;
    std::error_code error;
};

// One line of English for a problem, for messages ("is a symbolic link or not a folder", ...).
std::string describe(PrivateDataFolder::Problem problem);
std::string describe(PrivateDataFolder::ReadStatus status);

} // namespace zorv::platform
