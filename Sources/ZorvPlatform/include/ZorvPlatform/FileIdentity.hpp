#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

// What a file is, apart from the names that lead to it.
namespace zorv::platform::files {

// A file's device and inode: the same on every path that reaches it (links, bind mounts, other mount
// namespaces), and different for any other file whatever it is called.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of what `path` leads to in this program's mount namespace, every link followed; none
// when it leads to nothing.
std::optional<FileIdentity> identityOf(const std::string& path);

// An item opened once, by a path already resolved (see `files::resolvedPath`), without following a
// link in its place: everything asked of it afterwards (its identity, its kind, what is in a folder)
// comes from this one descriptor, so a link or another item swapped in under the name later changes
// nothing. Holds the descriptor (opened O_PATH: no data can be read through it) until it goes.
class OpenedItem {
public:
    // The item `resolvedPath` (absolute) names now; none when it names nothing, or when a link stands
    // anywhere on the way (the path is no longer the one resolved), with `why` set to the reason.
    static std::optional<OpenedItem> open(const std::string& resolvedPath, std::error_code* why = nullptr);

    OpenedItem(OpenedItem&& other) noexcept;
    OpenedItem& operator=(OpenedItem&& other) noexcept;
    OpenedItem(const OpenedItem&) = delete;
    OpenedItem& operator=(const OpenedItem&) = delete;
    ~OpenedItem();

    // The path it was opened by, for messages.
    const std::string& path() const { return path_; }
    FileIdentity identity() const { return identity_; }
    bool isFolder() const { return isFolder_; }
    // A character or block device.
    bool isDevice() const { return isDevice_; }
    // The descriptor itself, which stays this item's; usable as the folder of `openat` and the like.
    int descriptor() const { return descriptor_; }

private:
    OpenedItem(int descriptor, std::string path, FileIdentity identity, bool isFolder, bool isDevice);

    int descriptor_ = -1;
    std::string path_;
    FileIdentity identity_;
    bool isFolder_ = false;
    bool isDevice_ = false;
};

} // namespace zorv::platform::files
