/*
 * Turns the kill app's status record into JSON text and back, and judges whether a received one
 * still counts. Encoding goes through to_json into a JSON value and from there to text; decoding
 * ends in from_json. Writer and reader name the same keys, so a key added to one must be added to
 * the other.
 */
#include "ZorvKit/System/ZorvKillLiveStatus.hpp"

#include "ZorvKit/System/ZorvLiveStatusFreshness.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

namespace zorv {

void to_json(nlohmann::json& json, const ZorvKillLiveStatus& status) {
    // Starting from a fresh object drops whatever the target held; with an array there, the keyed
    // writes below would throw.
    json = nlohmann::json::object();
    json["timestamp"] = json::write(status.timestamp);
    json["senderPID"] = status.senderPID;
    json["totalProcessCount"] = status.totalProcessCount;
    json["unresponsiveCount"] = status.unresponsiveCount;
    json["problematicCount"] = status.problematicCount;
    json["unresponsiveAppNames"] = status.unresponsiveAppNames;
    json["memoryLeakCount"] = status.memoryLeakCount;
    json["autoFrozenPIDs"] = status.autoFrozenPIDs;
    json::writeOptional(json, "activeFocusProfileName", status.activeFocusProfileName);
    json["reclaimedFocusBytes"] = status.reclaimedFocusBytes;
    json["listeningPortCount"] = status.listeningPortCount;
}

void from_json(const nlohmann::json& json, ZorvKillLiveStatus& status) {
    using json::required;
    status.timestamp = required<Date>(json, "timestamp");
    status.senderPID = required<std::int32_t>(json, "senderPID");
    status.totalProcessCount = required<std::int64_t>(json, "totalProcessCount");
    status.unresponsiveCount = required<std::int64_t>(json, "unresponsiveCount");
    status.problematicCount = required<std::int64_t>(json, "problematicCount");
    status.unresponsiveAppNames = required<std::vector<std::string>>(json, "unresponsiveAppNames");
    status.memoryLeakCount = required<std::int64_t>(json, "memoryLeakCount");
    status.autoFrozenPIDs = required<std::vector<std::int32_t>>(json, "autoFrozenPIDs");
    // The one key read as optional: a record sent outside a focus session must still decode.
    status.activeFocusProfileName = json::optional<std::string>(json, "activeFocusProfileName");
    status.reclaimedFocusBytes = required<std::int64_t>(json, "reclaimedFocusBytes");
    status.listeningPortCount = required<std::int64_t>(json, "listeningPortCount");
}

// Age alone does not decide: a record 2 seconds old under a 10-second limit is still stale once
// the sending process is gone.
bool ZorvKillLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
    return isLiveStatusFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<std::string> ZorvKillLiveStatus::encoded() const {
    return json::encode(nlohmann::json(*this));
}

std::optional<ZorvKillLiveStatus> ZorvKillLiveStatus::decode(std::string_view text) {
    return json::decode<ZorvKillLiveStatus>(text);
}

} // namespace zorv
