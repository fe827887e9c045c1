#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace zorv::platform {

struct VolumeCapacity {
    std::int64_t totalBytes = 0;
    std::int64_t availableBytes = 0; // what an ordinary user may still write

    bool operator==(const VolumeCapacity&) const = default;
};

// Mounted file systems.
class Volumes {
public:
    virtual ~Volumes() = default;

    // Whether a file system is mounted exactly at `path` (a folder that merely exists is not).
    virtual bool isMountPoint(const std::filesystem::path& path) = 0;

    // The size of the file system holding `path`; none when it cannot be asked.
    virtual std::optional<VolumeCapacity> capacity(const std::filesystem::path& path) = 0;

    static std::shared_ptr<Volumes> system();
};

} // namespace zorv::platform
