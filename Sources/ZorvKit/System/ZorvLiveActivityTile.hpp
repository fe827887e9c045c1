#pragma once

#include "ZorvKit/System/ZorvSuiteApp.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// A compact live figure any suite app may publish for small displays; one per app. Read strictly.
struct ZorvLiveActivityTile {
    // The tile's colour role.
    enum class Tone { neutral, active, success, warning, danger };

    ZorvSuiteApp app = ZorvSuiteApp::zorvKill;
    Date timestamp;
    std::int32_t senderPID = 0;
    std::string titleEN;
    std::string titleTR;
    std::string primaryMetric; // already formatted
    std::optional<std::string> secondaryMetric;
    std::optional<double> progress; // a share from 0 to 1
    std::string symbolName;
    Tone tone = Tone::neutral;
    std::int64_t priority = 0; // readers list higher priorities first

    bool operator==(const ZorvLiveActivityTile&) const = default;

    // Builds a tile: a present progress is held to 0…1 (NaN reads as 0) and a missing symbol name
    // becomes the app's own. Reading from JSON requires the symbol name and keeps the progress as
    // stored.
    static ZorvLiveActivityTile make(ZorvSuiteApp app, Date timestamp, std::int32_t senderPID, std::string titleEN,
                                     std::string titleTR, std::string primaryMetric,
                                     std::optional<std::string> secondaryMetric, std::optional<double> progress,
                                     std::optional<std::string> symbolName, Tone tone, std::int64_t priority);

    // The publishing app's raw value: one tile per app.
    std::string id() const { return std::string(rawValue(app)); }

    bool isFresh(Date now, double maxAgeSeconds) const;

    std::optional<std::string> encoded() const;
    static std::optional<ZorvLiveActivityTile> decode(std::string_view text);
};

std::string_view rawValue(ZorvLiveActivityTile::Tone tone);
bool fromRawValue(std::string_view text, ZorvLiveActivityTile::Tone& out);

void to_json(nlohmann::json& json, const ZorvLiveActivityTile& tile);
void from_json(const nlohmann::json& json, ZorvLiveActivityTile& tile);

} // namespace zorv
