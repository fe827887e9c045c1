#pragma once

#include "ZorvPlatform/KernelMemory.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the kernel's memory figures are read on Linux:
// - physical memory from /proc/meminfo: total = MemTotal, used = MemTotal - MemAvailable (held
//   between 0 and the total; 0 when MemAvailable is missing);
// - the memory compressor is what compressed pages take in RAM: the zswap pool (meminfo's Zswap)
//   plus every zram device's mem_used_total (/sys/class/block/zram*/mm_stat);
// - swap from /proc/swaps, summed over its areas; it counts as encrypted when every area lies on
//   a dm-crypt device (directly or through device-mapper layers such as LVM), which also holds when
//   there is no area at all; an unreadable /proc/swaps gives no swap and encrypted swap;
// - memory pressure from /proc/pressure/memory, see `pressureLevelFromPSI`.
namespace zorv::platform::kernelmemory {

struct SwapArea {
    std::string path; // unescaped
    std::string type; // "partition" or "file"
    std::int64_t sizeBytes = 0;
    std::int64_t usedBytes = 0;

    bool operator==(const SwapArea&) const = default;
};

// The areas of /proc/swaps (sizes in KiB there, bytes here); lines that do not parse are skipped.
std::vector<SwapArea> parseSwaps(std::string_view text);

// The pressure word for /proc/pressure/memory: "critical" when the share of the last 10 s in which
// every runnable task waited for memory ("full avg10") reaches 10 %, "warning" when the share in
// which at least one task waited ("some avg10") reaches 10 %, else "normal" (also for text that
// does not parse).
std::string pressureLevelFromPSI(std::string_view text);

// The RAM a zram device uses for its compressed pages: the third field of its mm_stat.
std::optional<std::int64_t> parseZramMemoryUsed(std::string_view text);

// Whether the block device named `deviceName` (as under /sys/class/block) is a dm-crypt device,
// or a device-mapper device all of whose underlying devices are.
bool isEncryptedBlockDevice(const std::filesystem::path& sysRoot, const std::string& deviceName);

// The figures read from the files under `procRoot` and `sysRoot` (the real "/proc" and "/sys",
// or a saved copy of the files above).
std::shared_ptr<KernelMemory> makeKernelMemoryReader(std::filesystem::path procRoot = "/proc",
                                                     std::filesystem::path sysRoot = "/sys");

} // namespace zorv::platform::kernelmemory
