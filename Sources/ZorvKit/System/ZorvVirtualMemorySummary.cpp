/*
 * Derives totals, percents and short display texts from the figures of one memory reading,
 * changing none of them. The totals build on one another: capacity and used space are each summed
 * in one method, and the percents and texts call those. A change to what counts as used or
 * allocated therefore reaches virtualUsedPercent, virtualSpaceUsageText and
 * compactVirtualUsedToken together.
 */
#include "ZorvKit/System/ZorvVirtualMemorySummary.hpp"

#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvSaturatingMath.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>

namespace zorv {
namespace {

// part ÷ whole × 100, the division first, held to 0…100; 0 for a whole below one byte.
double percent(std::int64_t part, std::int64_t whole) {
    if (whole < 1) {
        return 0;
    }
    // 3 of 8 gives 37.5. Multiplying the integers by 100 first could overflow for large byte
    // counts.
    const double value = static_cast<double>(part) / static_cast<double>(whole) * 100;
    if (!(value > 0)) {
        return 0;
    }
    return value >= 100 ? 100 : value;
}

} // namespace

// Swap that is set up but idle counts here, unlike in isAnyVirtualMemoryActive: with a total of 4
// GB and none used, this is true while that needs an active pool or disk.
bool ZorvVirtualMemorySummary::isSwapActive() const {
    return swapUsedBytes > 0 || swapTotalBytes > 0;
}

bool ZorvVirtualMemorySummary::isZorvRAMVirtualExpansionActive() const {
    return activeDiskPoolCount > 0 || mountedSparseDiskCount > 0 || mountedRAMDiskCount > 0;
}

bool ZorvVirtualMemorySummary::isAnyVirtualMemoryActive() const {
    return isZorvRAMVirtualExpansionActive() || swapUsedBytes > 0;
}

std::int64_t ZorvVirtualMemorySummary::totalZorvRAMVirtualCapacityBytes() const {
    // Each addition saturates by itself, so a partial sum cannot wrap around before the last term
    // is added.
    return saturatingAdd(saturatingAdd(diskPoolVirtualBytes, sparseDiskVirtualBytes), ramDiskTotalBytes);
}

std::int64_t ZorvVirtualMemorySummary::totalVirtualAllocatedBytes() const {
    // The larger swap figure is taken so that used swap is covered even when the reported total is
    // smaller, such as a total of 0 with 2 GB used.
    return saturatingAdd(std::max(swapTotalBytes, swapUsedBytes), totalZorvRAMVirtualCapacityBytes());
}

std::int64_t ZorvVirtualMemorySummary::totalVirtualUsedBytes() const {
    // Pools and sparse disks count with the space they take on disk, not their virtual size. A 10
    // GB pool holding 2 GB plus a 4 GB RAM disk gives 6 GB used of 14 GB allocated, about 43 %.
    return saturatingAdd(saturatingAdd(swapUsedBytes, diskPoolActualDiskBytes),
                         saturatingAdd(sparseDiskActualBytes, ramDiskTotalBytes));
}

std::int64_t ZorvVirtualMemorySummary::totalEffectiveMemoryCapacityBytes() const {
    return saturatingAdd(physicalTotalBytes, totalVirtualAllocatedBytes());
}

std::int64_t ZorvVirtualMemorySummary::totalEffectiveUsedBytes() const {
    return saturatingAdd(physicalUsedBytes, totalVirtualUsedBytes());
}

double ZorvVirtualMemorySummary::physicalUsedPercent() const {
    return percent(physicalUsedBytes, physicalTotalBytes);
}

double ZorvVirtualMemorySummary::swapUsedPercent() const {
    return percent(swapUsedBytes, swapTotalBytes);
}

double ZorvVirtualMemorySummary::virtualUsedPercent() const {
    return percent(totalVirtualUsedBytes(), totalVirtualAllocatedBytes());
}

std::string ZorvVirtualMemorySummary::virtualSpaceUsageText() const {
    const auto allocated = totalVirtualAllocatedBytes();
    if (allocated < 1) {
        return "0 B";
    }
    return ZorvByteFormatter::format(totalVirtualUsedBytes()) + " / " + ZorvByteFormatter::format(allocated);
}

std::string ZorvVirtualMemorySummary::compactBadgeText() const {
    std::vector<std::string> parts;
    if (activeDiskPoolCount >= 1) {
        parts.push_back("Pool " + ZorvByteFormatter::format(diskPoolVirtualBytes));
    }
    if (mountedSparseDiskCount >= 1) {
        parts.push_back("vDisk " + ZorvByteFormatter::format(sparseDiskVirtualBytes));
    }
    if (mountedRAMDiskCount >= 1) {
        parts.push_back("RAMDisk " + ZorvByteFormatter::format(ramDiskTotalBytes));
    }
    if (swapUsedBytes >= 1) {
        parts.push_back("Swap " + ZorvByteFormatter::format(swapUsedBytes));
    } else if (swapTotalBytes >= 1 && parts.empty()) {
        parts.push_back("Swap 0 B / " + ZorvByteFormatter::format(swapTotalBytes));
    }
    std::string text;
    for (const auto& part : parts) {
        text += (text.empty() ? "" : " + ") + part;
    }
    return text;
}

std::string ZorvVirtualMemorySummary::compactVirtualUsedToken() const {
    const auto used = totalVirtualUsedBytes();
    if (used > 0) {
        // Units are decimal: 250,000,000,000 bytes give "250G", 1,500,000,000 give "1.5G" and
        // 250,000,000 give "250M".
        const double gigabytes = static_cast<double>(used) / 1e9;
        if (gigabytes >= 100) {
            return text::fixedPoint(gigabytes, 0) + "G";
        }
        if (gigabytes >= 1) {
            return text::fixedPoint(gigabytes, 1) + "G";
        }
        return text::fixedPoint(static_cast<double>(used) / 1e6, 0) + "M";
    }
    // Reached only with nothing used, so the token shows capacity instead: 8,000,000,000 bytes
    // give "8.0G" and 16,000,000,000 give "16G".
    const auto capacity = totalVirtualAllocatedBytes();
    if (capacity < 1) {
        return "0G";
    }
    const double gigabytes = static_cast<double>(capacity) / 1e9;
    return text::fixedPoint(gigabytes, gigabytes >= 10 ? 0 : 1) + "G";
}

} // namespace zorv
