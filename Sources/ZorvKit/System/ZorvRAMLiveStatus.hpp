#pragma once

#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// How far the RAM app's offload has come, as it reports it inside its live status.
struct ZorvRAMOffloadLiveProgress {
    Date timestamp;
    bool isRunning = false;
    bool isCompletedSummary = false;
    std::int64_t stepIndex = 0; // counted from 1
    std::int64_t totalSteps = 1;
    double fractionCompleted = 0; // 0 to 1
    std::string phaseTitleEN;
    std::string phaseTitleTR;
    std::string detailEN;
    std::string detailTR;
    std::int64_t allocatedBytes = 0;
    std::int64_t targetBytes = 0; // 0 when the offload has no target
    std::vector<std::string> frozenAppNames;
    std::string livePressure; // "warning" and "critical" mean something; any other word is normal

    bool operator==(const ZorvRAMOffloadLiveProgress&) const = default;

    // Applies the building rules: at least one step, and the fraction held to 0…1 (NaN reads as 0).
    // Reading from JSON takes the values as stored instead.
    static ZorvRAMOffloadLiveProgress make(ZorvRAMOffloadLiveProgress fields);
};

// What the sibling RAM app publishes about memory, swap, its disk pools, sparse disks and RAM
// disks, and the apps it holds frozen. This program only reads it.
struct ZorvRAMLiveStatus {
    Date timestamp;
    std::int32_t senderPID = 0;
    std::int64_t physicalTotalBytes = 0;
    std::int64_t physicalUsedBytes = 0;
    std::int64_t compressedBytes = 0;
    double usedPercent = 0;
    std::int64_t swapTotalBytes = 0;
    std::int64_t swapUsedBytes = 0;
    std::int64_t swapFileCount = 0;
    bool swapEncrypted = false;
    std::string pressureLevel;
    std::int64_t healthScore = 0;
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
    std::optional<ZorvRAMOffloadLiveProgress> offloadProgress;

    bool operator==(const ZorvRAMLiveStatus&) const = default;

    bool isFresh(Date now, double maxAgeSeconds) const;

    // A disk pool, a sparse disk or a RAM disk is active.
    bool hasVirtualDiskExpansion() const;
    // Pools and sparse disks; RAM disks are not virtual capacity.
    std::int64_t totalVirtualPoolCapacityBytes() const;
    std::int64_t totalVirtualDiskActualBytes() const;

    std::optional<std::string> encoded() const;
    static std::optional<ZorvRAMLiveStatus> decode(std::string_view text);
};

void to_json(nlohmann::json& json, const ZorvRAMOffloadLiveProgress& progress);
void from_json(const nlohmann::json& json, ZorvRAMOffloadLiveProgress& progress);
void to_json(nlohmann::json& json, const ZorvRAMLiveStatus& status);
void from_json(const nlohmann::json& json, ZorvRAMLiveStatus& status);

} // namespace zorv
