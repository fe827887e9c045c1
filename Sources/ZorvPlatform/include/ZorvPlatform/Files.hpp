#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// Whole-file reads and atomic writes. Every write goes to a temporary file in the target's folder,
// is flushed to disk and renamed over the target, so readers see the old or the new file, never half.
namespace zorv::platform::files {

// The standardised form of a path: made absolute against the current folder (kept as given when
// that folder cannot be read), with "." and ".." components and a trailing separator removed.
// Symbolic links are left as they are.
std::filesystem::path standardizedPath(const std::filesystem::path& path);

// Reads the whole file; none when it is missing, unreadable or no regular file (a pipe in its place is
// never waited on).
std::optional<std::string> read(const std::filesystem::path& path);

// Why a whole-file read gave nothing: the system's error for an opening or read that failed, or a file
// that opened but is no regular file.
struct ReadFailure {
    std::error_code error;
    bool notRegularFile = false; // a pipe, socket, device or folder stands in the file's place

    // As a clause after the file's name: "is not a regular file (a pipe, socket, device or folder)",
    // "does not exist", "cannot be read: permission denied".
    std::string description() const;
};

// The same, saying in `why` what kept it from being read.
std::optional<std::string> read(const std::filesystem::path& path, ReadFailure& why);

// Whether the entry itself (a symbolic link is not followed) is a regular file owned by this
// program's user.
bool isOwnedRegularFile(const std::filesystem::path& path);

// Reads the whole file only when it is a regular file owned by this program's user, opened without
// following a symbolic link; none otherwise. For files in shared folders that another account could
// have planted.
std::optional<std::string> readOwnedRegularFile(const std::filesystem::path& path);

// A secret's file: read whole only when it is a regular file of this program's user that no other
// user may read, opened without following a symbolic link.
struct PrivateFileRead {
    std::optional<std::string> contents;
    bool readableByOthers = false; // the file is there but group or others may read it: refused
};
PrivateFileRead readPrivateFile(const std::filesystem::path& path);

// At most `maxBytes` bytes from the start of a regular file (of any owner), opened without following
// a symbolic link in its last component and without waiting on a FIFO; none for a link, FIFO, device
// or folder, or a file that cannot be read. For reports other programs leave in shared folders.
std::optional<std::string> readRegularFilePrefix(const std::filesystem::path& path, std::size_t maxBytes);

// Whether a replaced file's new text reaches the disk before the file is renamed over the old one.
enum class Durability {
    synced,   // settings, logs, records: after a crash the file holds the old text or the new, never none
    unsynced, // a live file written again every few seconds: a reader still never sees half a file, but
              // a crash of the machine may leave it empty, which its next write mends
};

// Creates the parent folders (with `folderMode` for folders it makes) and replaces `path` with `data`.
// A replaced file keeps its mode; a new one is 0600 when `folderMode` is private to the user (no group
// or other bits), else 0666 less the umask. Returns an empty error code on success.
std::error_code writeAtomically(const std::filesystem::path& path, std::string_view data,
                                std::filesystem::perms folderMode = std::filesystem::perms::owner_all |
                                                                    std::filesystem::perms::group_read |
                                                                    std::filesystem::perms::group_exec |
                                                                    std::filesystem::perms::others_read |
                                                                    std::filesystem::perms::others_exec,
                                Durability durability = Durability::synced);

// Creates a folder and its parents; folders it makes get `mode`. Returns an empty code on success.
std::error_code createFolders(const std::filesystem::path& folder, std::filesystem::perms mode);

// Makes `folder` (and missing parents) 0700 and checks it is ours alone: a plain folder, not a link,
// owned by the effective user; a wider mode is narrowed to 0700. Another owner's folder or a link is
// refused (EACCES, ELOOP) and left as it is. For folders holding a user's logs, status and commands.
std::error_code preparePrivateFolder(const std::filesystem::path& folder);

// Takes the file `name` out of `folder`, a folder of the effective user's that no one else may
// write in, and gives what it held: claimed under a hidden name, then opened there without
// following a link, checked to be a regular file of this program's user and read through that one
// opening, then removed. A link, or a file of another kind or owner, is put back as it was (unless
// a new file has come to `name` since) and none is given; none too when there is nothing to take or
// the folder is refused.
std::optional<std::string> takeOwnedRegularFile(const std::filesystem::path& folder, const std::string& name);

} // namespace zorv::platform::files
