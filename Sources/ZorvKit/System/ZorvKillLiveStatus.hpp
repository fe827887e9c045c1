#pragma once

#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// What the ZorvKill app tells the suite about itself on every refresh: the figures of its latest
// process snapshot, its leak alerts, what auto-freeze holds and the running focus session.
struct ZorvKillLiveStatus {
    Date timestamp;             // when the snapshot was taken
    std::int32_t senderPID = 0; // the app's process
    std::int64_t totalProcessCount = 0;
    std::int64_t unresponsiveCount = 0;
    std::int64_t problematicCount = 0;
    std::vector<std::string> unresponsiveAppNames; // at most six, in snapshot order
    std::int64_t memoryLeakCount = 0;
    std::vector<std::int32_t> autoFrozenPIDs;
    std::optional<std::string> activeFocusProfileName; // none while no focus session runs
    std::int64_t reclaimedFocusBytes = 0;
    std::int64_t listeningPortCount = 0;

    bool operator==(const ZorvKillLiveStatus&) const = default;

    bool isFresh(Date now, double maxAgeSeconds) const;

    // Compact JSON; none when a value cannot be written.
    std::optional<std::string> encoded() const;
    // Every key but the optional one required with its exact type; unknown keys ignored.
    static std::optional<ZorvKillLiveStatus> decode(std::string_view text);
};

void to_json(nlohmann::json& json, const ZorvKillLiveStatus& status);
void from_json(const nlohmann::json& json, ZorvKillLiveStatus& status);

} // namespace zorv
