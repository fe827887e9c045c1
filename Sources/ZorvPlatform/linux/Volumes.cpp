/*
 * Answers whether a folder is a mount point and how much space its file system has. Mount points
 * are looked up in the kernel's mount table, with a comparison of device numbers when that cannot
 * be read. The one shared object holds no state, so each question reads the system afresh.
 */
#include "ZorvPlatform/Volumes.hpp"

#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/linux/MountInfo.hpp"

#include <algorithm>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace zorv::platform {
namespace {

std::int64_t bytes(unsigned long long blocks, unsigned long long blockSize) {
    unsigned long long product = 0;
    // Sizes too large for the signed result are capped at its maximum: 2^51 blocks of 4096 bytes
    // make 2^63, one too many.
    if (__builtin_mul_overflow(blocks, blockSize, &product) ||
        product > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(product);
}

class LinuxVolumes final : public Volumes {
public:
    bool isMountPoint(const std::filesystem::path& path) override {
        std::error_code error;
        const auto resolved = std::filesystem::canonical(path, error);
        if (error || !std::filesystem::is_directory(resolved, error)) {
            return false;
        }
        if (auto table = files::read("/proc/self/mountinfo")) {
            const auto points = mountinfo::parseMountPoints(*table);
            // The table also shows a bind mount within one file system, which has its parent's
            // device number.
            return std::find(points.begin(), points.end(), resolved.string()) != points.end();
        }
        // Without the mount table: a mount point lies on another device than its parent, or is the
        // root itself.
        struct stat own {
        }, parent{};
        if (::stat(resolved.c_str(), &own) != 0 || ::stat(resolved.parent_path().c_str(), &parent) != 0) {
            return false;
        }
        // The parent path of "/" is "/" itself, so equal inodes on one device mark the root.
        return own.st_dev != parent.st_dev || own.st_ino == parent.st_ino;
    }

    std::optional<VolumeCapacity> capacity(const std::filesystem::path& path) override {
        struct statvfs figures {};
        if (::statvfs(path.c_str(), &figures) != 0) {
            return std::nullopt;
        }
        return VolumeCapacity{bytes(figures.f_blocks, figures.f_frsize), bytes(figures.f_bavail, figures.f_frsize)};
    }
};

} // namespace

std::shared_ptr<Volumes> Volumes::system() {
    static const auto volumes = std::make_shared<LinuxVolumes>();
    return volumes;
}

} // namespace zorv::platform
