#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorv {

// One reading of the machine's memory: physical memory, the compressor, swap, the pressure level,
// and the virtual-memory expansion the sibling RAM app manages (disk pools, sparse disks, RAM
// disks, frozen apps). Built by the telemetry bus; never written to a file. A RAM disk counts with
// its whole size both as capacity and as used space.
struct ZorvVirtualMemorySummary {
    std::int64_t physicalTotalBytes = 0;
    std::int64_t physicalUsedBytes = 0;
    std::int64_t compressedBytes = 0;
    std::int64_t swapTotalBytes = 0;
    std::int64_t swapUsedBytes = 0;
    std::int64_t swapFileCount = 0; // as the RAM app reports it; 0 without it
    bool swapEncrypted = false;
    std::string pressureLevel;     // "normal", "warning", "critical", or the RAM app's own word
    bool isZorvRAMRunning = false; // a fresh RAM-app status went into this summary
    std::int64_t activeDiskPoolCount = 0;
    std::int64_t diskPoolVirtualBytes = 0;
    std::int64_t diskPoolActualDiskBytes = 0;
    std::vector<std::string> diskPoolNames;
    std::int64_t mountedSparseDiskCount = 0;
    std::int64_t sparseDiskVirtualBytes = 0;
    std::int64_t sparseDiskActualBytes = 0;
    std::vector<std::string> sparseDiskNames;
    std::int64_t mountedRAMDiskCount = 0;
    std::int64_t ramDiskTotalBytes = 0;
    std::vector<std::string> ramDiskNames;
    std::int64_t frozenAppCount = 0;
    std::vector<std::int32_t> frozenPIDs;
    std::int64_t reclaimedFromFrozenBytes = 0;

    bool operator==(const ZorvVirtualMemorySummary&) const = default;

    // Sums saturate at the ends of the 64-bit range; percents are held to 0…100 and are 0 when
    // their whole is below one byte.
    bool isSwapActive() const;
    bool isZorvRAMVirtualExpansionActive() const;
    bool isAnyVirtualMemoryActive() const;
    std::int64_t totalZorvRAMVirtualCapacityBytes() const;
    // The larger of swap total and swap used, plus pools, sparse disks and RAM disks.
    std::int64_t totalVirtualAllocatedBytes() const;
    std::int64_t totalVirtualUsedBytes() const;
    std::int64_t totalEffectiveMemoryCapacityBytes() const;
    std::int64_t totalEffectiveUsedBytes() const;
    double physicalUsedPercent() const;
    double swapUsedPercent() const;
    double virtualUsedPercent() const;

    // "used / allocated" in byte texts, or "0 B" with nothing allocated.
    std::string virtualSpaceUsageText() const;
    // The active kinds joined by " + ": "Pool …", "vDisk …", "RAMDisk …", then "Swap …" (or, alone,
    // "Swap 0 B / <total>"); empty when nothing is active.
    std::string compactBadgeText() const;
    // A few characters for tight spots: the used space in G or M, else the capacity in G.
    std::string compactVirtualUsedToken() const;
};

} // namespace zorv
