/*
 * Converts the RAM app's status, with the offload progress nested in it, to and from JSON, and
 * derives a few totals from it. Each struct has a to_json and from_json pair that must name the
 * same keys, and the outer pair hands the optional progress on as one nested value. encoded and
 * decode wrap these conversions for text. The derived methods only read the stored fields and
 * cache nothing, so they follow any change to the struct at once.
 */
#include "ZorvKit/System/ZorvRAMLiveStatus.hpp"

#include "ZorvKit/System/ZorvLiveStatusFreshness.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvSaturatingMath.hpp"

#include <algorithm>
#include <cmath>

namespace zorv {

// Works on its own copy of the fields and returns it, so the caller's struct stays as it was. Only
// the step total and the fraction are adjusted; stepIndex is not held to totalSteps.
ZorvRAMOffloadLiveProgress ZorvRAMOffloadLiveProgress::make(ZorvRAMOffloadLiveProgress fields) {
    // Raises 0 or a negative total to 1, so a division by the total is defined. The explicit type
    // is needed because the literal 1 is an int and std::max wants both arguments of one type.
    fields.totalSteps = std::max<std::int64_t>(fields.totalSteps, 1);
    // NaN is tested first because std::clamp only compares, and each comparison with NaN is false,
    // so it would come back unchanged. Otherwise 1.4 becomes 1 and -0.2 becomes 0.
    fields.fractionCompleted =
        std::isnan(fields.fractionCompleted) ? 0 : std::clamp(fields.fractionCompleted, 0.0, 1.0);
    return fields;
}

void to_json(nlohmann::json& json, const ZorvRAMOffloadLiveProgress& progress) {
    // Starts from an empty object, so nothing the caller's value held before is left among the
    // keys.
    json = nlohmann::json::object();
    json["timestamp"] = json::write(progress.timestamp);
    json["isRunning"] = progress.isRunning;
    json["isCompletedSummary"] = progress.isCompletedSummary;
    json["stepIndex"] = progress.stepIndex;
    json["totalSteps"] = progress.totalSteps;
    json["fractionCompleted"] = progress.fractionCompleted;
    // Both languages travel together, so the reader can pick one by its own interface language
    // without asking the sender.
    json["phaseTitleEN"] = progress.phaseTitleEN;
    json["phaseTitleTR"] = progress.phaseTitleTR;
    json["detailEN"] = progress.detailEN;
    json["detailTR"] = progress.detailTR;
    json["allocatedBytes"] = progress.allocatedBytes;
    json["targetBytes"] = progress.targetBytes;
    json["frozenAppNames"] = progress.frozenAppNames;
    json["livePressure"] = progress.livePressure;
}

void from_json(const nlohmann::json& json, ZorvRAMOffloadLiveProgress& progress) {
    using json::required;
    progress.timestamp = required<Date>(json, "timestamp");
    progress.isRunning = required<bool>(json, "isRunning");
    progress.isCompletedSummary = required<bool>(json, "isCompletedSummary");
    progress.stepIndex = required<std::int64_t>(json, "stepIndex");
    // Taken as stored, without make(), so code that divides by totalSteps must be ready for 0 and
    // code that draws the fraction for values outside 0 to 1.
    progress.totalSteps = required<std::int64_t>(json, "totalSteps");
    progress.fractionCompleted = required<double>(json, "fractionCompleted");
    progress.phaseTitleEN = required<std::string>(json, "phaseTitleEN");
    progress.phaseTitleTR = required<std::string>(json, "phaseTitleTR");
    progress.detailEN = required<std::string>(json, "detailEN");
    progress.detailTR = required<std::string>(json, "detailTR");
    progress.allocatedBytes = required<std::int64_t>(json, "allocatedBytes");
    progress.targetBytes = required<std::int64_t>(json, "targetBytes");
    progress.frozenAppNames = required<std::vector<std::string>>(json, "frozenAppNames");
    progress.livePressure = required<std::string>(json, "livePressure");
}

// Field names here are a format shared with another program: renaming a struct member is harmless,
// but changing a key string breaks the exchange.
void to_json(nlohmann::json& json, const ZorvRAMLiveStatus& status) {
    json = nlohmann::json::object();
    json["timestamp"] = json::write(status.timestamp);
    json["senderPID"] = status.senderPID;
    json["physicalTotalBytes"] = status.physicalTotalBytes;
    json["physicalUsedBytes"] = status.physicalUsedBytes;
    json["compressedBytes"] = status.compressedBytes;
    json["usedPercent"] = status.usedPercent;
    json["swapTotalBytes"] = status.swapTotalBytes;
    json["swapUsedBytes"] = status.swapUsedBytes;
    json["swapFileCount"] = status.swapFileCount;
    json["swapEncrypted"] = status.swapEncrypted;
    json["pressureLevel"] = status.pressureLevel;
    json["healthScore"] = status.healthScore;
    // Counts and name lists are separate values and nothing here ties them together; a count of 2
    // beside a single name is written as it is.
    json["activeDiskPoolCount"] = status.activeDiskPoolCount;
    json["diskPoolVirtualBytes"] = status.diskPoolVirtualBytes;
    json["diskPoolActualDiskBytes"] = status.diskPoolActualDiskBytes;
    json["diskPoolNames"] = status.diskPoolNames;
    json["mountedSparseDiskCount"] = status.mountedSparseDiskCount;
    json["sparseDiskVirtualBytes"] = status.sparseDiskVirtualBytes;
    json["sparseDiskActualBytes"] = status.sparseDiskActualBytes;
    json["sparseDiskNames"] = status.sparseDiskNames;
    json["mountedRAMDiskCount"] = status.mountedRAMDiskCount;
    json["ramDiskTotalBytes"] = status.ramDiskTotalBytes;
    json["ramDiskNames"] = status.ramDiskNames;
    json["frozenAppCount"] = status.frozenAppCount;
    json["frozenPIDs"] = status.frozenPIDs;
    json["reclaimedFromFrozenBytes"] = status.reclaimedFromFrozenBytes;
    // The only optional member of the status. Its own fields are written by the progress overload
    // of to_json above.
    json::writeOptional(json, "offloadProgress", status.offloadProgress);
}

void from_json(const nlohmann::json& json, ZorvRAMLiveStatus& status) {
    using json::required;
    using Names = std::vector<std::string>;
    // Fields are assigned one after another into the caller's struct, so an exception partway
    // through would leave the earlier ones already replaced.
    status.timestamp = required<Date>(json, "timestamp");
    status.senderPID = required<std::int32_t>(json, "senderPID");
    status.physicalTotalBytes = required<std::int64_t>(json, "physicalTotalBytes");
    status.physicalUsedBytes = required<std::int64_t>(json, "physicalUsedBytes");
    status.compressedBytes = required<std::int64_t>(json, "compressedBytes");
    status.usedPercent = required<double>(json, "usedPercent");
    status.swapTotalBytes = required<std::int64_t>(json, "swapTotalBytes");
    status.swapUsedBytes = required<std::int64_t>(json, "swapUsedBytes");
    status.swapFileCount = required<std::int64_t>(json, "swapFileCount");
    status.swapEncrypted = required<bool>(json, "swapEncrypted");
    status.pressureLevel = required<std::string>(json, "pressureLevel");
    status.healthScore = required<std::int64_t>(json, "healthScore");
    status.activeDiskPoolCount = required<std::int64_t>(json, "activeDiskPoolCount");
    status.diskPoolVirtualBytes = required<std::int64_t>(json, "diskPoolVirtualBytes");
    status.diskPoolActualDiskBytes = required<std::int64_t>(json, "diskPoolActualDiskBytes");
    // Read independently of the count above, so do not index this list up to activeDiskPoolCount;
    // use its own size.
    status.diskPoolNames = required<Names>(json, "diskPoolNames");
    status.mountedSparseDiskCount = required<std::int64_t>(json, "mountedSparseDiskCount");
    status.sparseDiskVirtualBytes = required<std::int64_t>(json, "sparseDiskVirtualBytes");
    status.sparseDiskActualBytes = required<std::int64_t>(json, "sparseDiskActualBytes");
    status.sparseDiskNames = required<Names>(json, "sparseDiskNames");
    status.mountedRAMDiskCount = required<std::int64_t>(json, "mountedRAMDiskCount");
    status.ramDiskTotalBytes = required<std::int64_t>(json, "ramDiskTotalBytes");
    status.ramDiskNames = required<Names>(json, "ramDiskNames");
    status.frozenAppCount = required<std::int64_t>(json, "frozenAppCount");
    // Process IDs are 32-bit like senderPID, while the counts and byte sizes around them are
    // 64-bit.
    status.frozenPIDs = required<std::vector<std::int32_t>>(json, "frozenPIDs");
    status.reclaimedFromFrozenBytes = required<std::int64_t>(json, "reclaimedFromFrozenBytes");
    status.offloadProgress = json::optional<ZorvRAMOffloadLiveProgress>(json, "offloadProgress");
}

// Judges the status by its own timestamp and sender. The nested offload progress carries a
// separate timestamp, which plays no part here.
bool ZorvRAMLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
    return isLiveStatusFresh(timestamp, senderPID, now, maxAgeSeconds);
}

bool ZorvRAMLiveStatus::hasVirtualDiskExpansion() const {
    // Looks at counts, not bytes, and includes RAM disks, which the two totals below leave out.
    // With one mounted RAM disk and nothing else this is true while both totals can be 0.
    return activeDiskPoolCount > 0 || mountedSparseDiskCount > 0 || mountedRAMDiskCount > 0;
}

std::int64_t ZorvRAMLiveStatus::totalVirtualPoolCapacityBytes() const {
    // The addends come from another program's text, and a plain signed sum beyond the 64-bit range
    // would be undefined behaviour. Ordinary values simply add: pools of 100 GB and sparse disks
    // of 50 GB give 150 GB, whatever ramDiskTotalBytes says.
    return saturatingAdd(diskPoolVirtualBytes, sparseDiskVirtualBytes);
}

std::int64_t ZorvRAMLiveStatus::totalVirtualDiskActualBytes() const {
    // Covers the same two kinds of disk as the capacity total, so the two can be compared; add a
    // kind to one and the other needs it too.
    return saturatingAdd(diskPoolActualDiskBytes, sparseDiskActualBytes);
}

std::optional<std::string> ZorvRAMLiveStatus::encoded() const {
    // Builds the JSON value first through to_json, found by argument-dependent lookup, and then
    // turns it into text.
    return json::encode(nlohmann::json(*this));
}

std::optional<ZorvRAMLiveStatus> ZorvRAMLiveStatus::decode(std::string_view text) {
    // An empty optional is a possible answer, so check it before reading fields; a decoded status
    // may still be stale, which isFresh decides.
    return json::decode<ZorvRAMLiveStatus>(text);
}

} // namespace zorv
