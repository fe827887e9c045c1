/*
 * Gathers physical memory, compressed memory, swap and memory pressure into one set of figures
 * from files under a proc root and a sys root. The text parsers work on plain strings, while the
 * encryption check follows device-mapper layers through sysfs. The reader class ties them
 * together: one read takes the memory figures from meminfo and hands them to the other, which adds
 * the rest. A source that cannot be read leaves its figures at their defaults instead of failing
 * the whole read. Files read at every pass are kept open between calls.
 */
#include "ZorvPlatform/linux/KernelMemoryFiles.hpp"

#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/InputText.hpp"
#include "ZorvPlatform/KeptKernelFile.hpp"
#include "ZorvPlatform/linux/MountInfo.hpp"
#include "ZorvPlatform/linux/ProcFiles.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace zorv::platform::kernelmemory {
namespace {

using inputtext::fields;
using inputtext::forEachLine;
using procfs::number;

constexpr double pressureThresholdPercent = 10;
// The named device is depth 0, so depths 0 to 8 are examined; the limit also ends the recursion if
// the layers ever formed a loop.
constexpr int deviceLayersLimit = 8;

// None for text that is not a number and for a negative one, which is how the header line of the
// swap list drops out.
std::optional<std::int64_t> kibibytes(std::string_view text) {
    auto value = number<std::int64_t>(text);
    if (!value || *value < 0) {
        return std::nullopt;
    }
    return inputtext::kibibytesToBytes(*value);
}

// Stays at the largest 64-bit value instead of overflowing, which would be undefined for signed
// numbers.
std::int64_t add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::int64_t>::max() : sum;
}

std::string trimmedLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// Walks down from a device to the ones beneath it and answers true once each branch has reached a
// dm-crypt device. A name with a slash is refused, since it would lead to another folder than the
// device's own. Whatever cannot be read counts as not encrypted.
bool encryptedAt(const std::filesystem::path& sysRoot, const std::string& name, int depth) {
    if (depth > deviceLayersLimit || name.empty() || name.find('/') != std::string::npos) {
        return false;
    }
    const auto device = sysRoot / "class" / "block" / name;
    if (auto uuid = files::read(device / "dm" / "uuid"); uuid && uuid->starts_with("CRYPT-")) {
        return true;
    }
    if (!files::read(device / "dm" / "name")) {
        return false; // not a device-mapper device: a plain disk or partition
    }
    std::error_code error;
    std::filesystem::directory_iterator slaves(device / "slaves", error);
    if (error) {
        return false;
    }
    // Stays false when the folder lists no underlying device, so a layer with nothing beneath it
    // does not pass as encrypted.
    bool any = false;
    for (const auto& slave : slaves) {
        if (!encryptedAt(sysRoot, slave.path().filename().string(), depth + 1)) {
            return false;
        }
        any = true;
    }
    return any;
}

// The block device under /sys/class/block that holds a swap area.
std::optional<std::string> deviceOf(const std::filesystem::path& sysRoot, const SwapArea& area) {
    const std::filesystem::path path(area.path);
    std::error_code error;
    if (area.type == "file") {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            return std::nullopt;
        }
        // A swap file lies on the device of its file system. For device number 8:2 the link
        // "dev/block/8:2" points to that device's folder, whose last part is the name wanted.
        const auto link =
            sysRoot / "dev" / "block" / (std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev)));
        auto target = std::filesystem::read_symlink(link, error);
        return error ? std::nullopt : std::optional(target.filename().string());
    }
    // "/dev/mapper/<name>" is matched to its dm-N device by the name sysfs gives it.
    if (path.parent_path() == "/dev/mapper") {
        std::filesystem::directory_iterator devices(sysRoot / "class" / "block", error);
        if (!error) {
            for (const auto& device : devices) {
                auto name = files::read(device.path() / "dm" / "name");
                if (name && trimmedLine(*name) == path.filename().string()) {
                    return device.path().filename().string();
                }
            }
        }
    }
    // Follows links, so a path under /dev/disk that points to sda2 gives "sda2". A mapper path
    // that matched no device above also ends up here.
    auto resolved = std::filesystem::weakly_canonical(path, error);
    return (error ? path : resolved).filename().string();
}

} // namespace

// A line such as "/dev/sda2 partition 1024 512 -2" gives a size of 1048576 and a use of 524288
// bytes; fields after the fourth are ignored.
std::vector<SwapArea> parseSwaps(std::string_view text) {
    std::vector<SwapArea> areas;
    forEachLine(text, [&](std::string_view line) {
        auto parts = fields(line);
        if (parts.size() < 4) {
            return;
        }
        auto size = kibibytes(parts[2]);
        auto used = kibibytes(parts[3]);
        if (!size || !used) {
            return; // the header line, or damage
        }
        areas.push_back({mountinfo::unescapeOctal(parts[0]), std::string(parts[1]), *size, *used});
    });
    return areas;
}

// Takes "avg10" from the "some" and "full" lines; with "some avg10=12.00" and "full avg10=3.00"
// the answer is "warning".
std::string pressureLevelFromPSI(std::string_view text) {
    std::optional<double> some;
    std::optional<double> full;
    forEachLine(text, [&](std::string_view line) {
        auto parts = fields(line);
        if (parts.size() < 2 || !parts[1].starts_with("avg10=")) {
            return;
        }
        auto value = number<double>(parts[1].substr(6));
        if (parts[0] == "some") {
            some = value;
        } else if (parts[0] == "full") {
            full = value;
        }
    });
    // Tested before "some": time in which all tasks stall also counts as time in which some do, so
    // the other order would hide "critical".
    if (full && *full >= pressureThresholdPercent) {
        return "critical";
    }
    if (some && *some >= pressureThresholdPercent) {
        return "warning";
    }
    return "normal";
}

// Looks at the first line only: "4096 1000 8192 0" gives 8192, and fewer than three fields or a
// negative number gives none.
std::optional<std::int64_t> parseZramMemoryUsed(std::string_view text) {
    auto parts = fields(text.substr(0, text.find('\n')));
    if (parts.size() < 3) {
        return std::nullopt;
    }
    auto value = number<std::int64_t>(parts[2]);
    if (!value || *value < 0) {
        return std::nullopt;
    }
    return value;
}

bool isEncryptedBlockDevice(const std::filesystem::path& sysRoot, const std::string& deviceName) {
    return encryptedAt(sysRoot, deviceName, 0);
}

namespace {

// Holds the kept files across reads. The swap and pressure files and the folder of block devices
// guard themselves, while the map of zram files needs the lock of this class.
class FileKernelMemory final : public KernelMemory {
public:
    FileKernelMemory(std::filesystem::path procRoot, std::filesystem::path sysRoot)
        : procRoot_(std::move(procRoot)), sysRoot_(std::move(sysRoot)),
          swaps_(procRoot_ / "swaps", KeptKernelFile::Making::recordByRecord),
          pressure_(procRoot_ / "pressure" / "memory"), blockDevices_(sysRoot_ / "class" / "block") {}

    KernelMemoryFigures read() override {
        procfs::MemInfoFields memory;
        if (auto text = files::read(procRoot_ / "meminfo")) {
            memory = procfs::parseMemInfo(*text);
        }
        // A missing meminfo is passed on as fields without values, so swap, zram and pressure are
        // still read.
        return read(procfs::memoryFigures(memory));
    }

    KernelMemoryFigures read(const host::MemoryFigures& memory) override {
        KernelMemoryFigures figures;
        figures.physicalTotal = memory.totalBytes;
        figures.physicalUsed = memory.usedBytes.value_or(0);
        figures.compressed = add(memory.zswapBytes.value_or(0), zramMemoryUsed());

        if (auto text = swaps_.read()) {
            // Encrypted only when there is swap and every area of it is: no swap has no cipher.
            const auto areas = parseSwaps(*text);
            figures.swapEncrypted = !areas.empty();
            for (const auto& area : areas) {
                figures.swapTotal = add(figures.swapTotal, area.sizeBytes);
                figures.swapUsed = add(figures.swapUsed, area.usedBytes);
                auto device = deviceOf(sysRoot_, area);
                // An area whose device cannot be determined counts as unencrypted, and a single
                // such area settles the answer for all swap.
                if (!device || !isEncryptedBlockDevice(sysRoot_, *device)) {
                    figures.swapEncrypted = false;
                }
            }
        }
        if (auto text = pressure_.read()) {
            figures.pressureLevel = pressureLevelFromPSI(*text);
        }
        return figures;
    }

private:
    std::int64_t zramMemoryUsed() {
        std::int64_t total = 0;
        // Held for the whole pass, because the map is emptied entry by entry and then replaced; a
        // second pass in between would find files missing.
        std::lock_guard guard(zramLock_);
        std::map<std::filesystem::path, std::unique_ptr<KeptKernelFile>> listed;
        for (const auto& device : blockDevices_.entryPaths()) {
            if (!device.filename().string().starts_with("zram")) {
                continue;
            }
            // A device's file is kept while the device is listed; one that went is closed with it.
            auto found = zramFiles_.extract(device);
            auto& file = listed[device];
            file = found ? std::move(found.mapped()) : std::make_unique<KeptKernelFile>(device / "mm_stat");
            if (auto text = file->read()) {
                total = add(total, parseZramMemoryUsed(*text).value_or(0));
            }
        }
        // Entries not moved to the new map belong to devices no longer listed; they are destroyed
        // here, which closes their files.
        zramFiles_ = std::move(listed);
        return total;
    }

    // The two roots must stay declared before the kept files: members are initialised in
    // declaration order, and the paths below are built from these.
    std::filesystem::path procRoot_;
    std::filesystem::path sysRoot_;
    // Read at every pass of the app.
    KeptKernelFile swaps_;
    KeptKernelFile pressure_;
    KeptKernelFolder blockDevices_;
    std::mutex zramLock_; // guards zramFiles_
    std::map<std::filesystem::path, std::unique_ptr<KeptKernelFile>> zramFiles_;
};

} // namespace

std::shared_ptr<KernelMemory> makeKernelMemoryReader(std::filesystem::path procRoot, std::filesystem::path sysRoot) {
    return std::make_shared<FileKernelMemory>(std::move(procRoot), std::move(sysRoot));
}

} // namespace zorv::platform::kernelmemory

namespace zorv::platform {

// The reader is made at the first call and shared by all later ones, so its open files serve the
// whole process. Initialising a local static is thread-safe.
std::shared_ptr<KernelMemory> KernelMemory::system() {
    static const auto reader = kernelmemory::makeKernelMemoryReader();
    return reader;
}

} // namespace zorv::platform
