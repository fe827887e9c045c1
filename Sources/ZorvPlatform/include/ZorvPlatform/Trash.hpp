#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace zorv::platform {

// The outcome of moving one item to the Trash.
struct TrashOutcome {
    bool moved = false;
    std::string errorDescription; // the system's reason when the item was not moved

    bool operator==(const TrashOutcome&) const = default;
};

// The user's Trash: items moved there can be restored from the file manager.
class Trash {
public:
    virtual ~Trash() = default;

    // Moves a file or folder (a symbolic link itself, not its target) to the Trash.
    virtual TrashOutcome moveToTrash(const std::filesystem::path& item) = 0;
};

// The freedesktop Trash: $XDG_DATA_HOME/Trash for the home file system, a top-level trash folder on
// other volumes.
std::shared_ptr<Trash> makeTrash();

} // namespace zorv::platform
