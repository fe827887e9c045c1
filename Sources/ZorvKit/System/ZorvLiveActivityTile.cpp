/*
 * Builds live tiles and carries them to and from JSON text. The progress limits and the fallback
 * symbol are applied only in make, so a tile filled field by field or read by from_json keeps the
 * values it was given. The two enums travel as names: the app's and the tone's raw values are
 * written as strings and matched again on reading.
 */
#include "ZorvKit/System/ZorvLiveActivityTile.hpp"

#include "ZorvKit/System/ZorvLiveStatusBounds.hpp"
#include "ZorvKit/System/ZorvLiveStatusFreshness.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvRawValues.hpp"

namespace zorv {
namespace {

// In the order of the Tone enumerators, since a name is found by the tone's place: success has the
// value 2 and takes the third entry. A tone added to the enum needs its name at the same place
// here, and a changed name no longer matches tiles already published.
constexpr std::array<std::string_view, 5> toneNames{"neutral", "active", "success", "warning", "danger"};

} // namespace

std::string_view rawValue(ZorvLiveActivityTile::Tone tone) {
    return rawValueIn(toneNames, tone);
}

bool fromRawValue(std::string_view text, ZorvLiveActivityTile::Tone& out) {
    return fromRawValueIn(toneNames, text, out);
}

ZorvLiveActivityTile ZorvLiveActivityTile::make(ZorvSuiteApp app, Date timestamp, std::int32_t senderPID,
                                                std::string titleEN, std::string titleTR, std::string primaryMetric,
                                                std::optional<std::string> secondaryMetric,
                                                std::optional<double> progress, std::optional<std::string> symbolName,
                                                Tone tone, std::int64_t priority) {
    ZorvLiveActivityTile tile;
    tile.app = app;
    tile.timestamp = timestamp;
    tile.senderPID = senderPID;
    tile.titleEN = std::move(titleEN);
    tile.titleTR = std::move(titleTR);
    tile.primaryMetric = std::move(primaryMetric);
    tile.secondaryMetric = std::move(secondaryMetric);
    // An absent progress stays absent instead of becoming 0; a present 1.4 becomes 1 and -0.2
    // becomes 0.
    if (progress) {
        tile.progress = livestatus::bounded(*progress, 0, 1);
    }
    // Only a missing name falls back; a present but empty one is kept. The zorv:: prefix is needed
    // because the parameter symbolName hides the function of that name.
    tile.symbolName = symbolName ? std::move(*symbolName) : std::string(zorv::symbolName(app));
    tile.tone = tone;
    tile.priority = priority;
    return tile;
}

void to_json(nlohmann::json& json, const ZorvLiveActivityTile& tile) {
    json = nlohmann::json::object();
    json["app"] = std::string(rawValue(tile.app));
    json["timestamp"] = json::write(tile.timestamp);
    json["senderPID"] = tile.senderPID;
    json["titleEN"] = tile.titleEN;
    json["titleTR"] = tile.titleTR;
    json["primaryMetric"] = tile.primaryMetric;
    json::writeOptional(json, "secondaryMetric", tile.secondaryMetric);
    json::writeOptional(json, "progress", tile.progress);
    json["symbolName"] = tile.symbolName;
    json["tone"] = std::string(rawValue(tile.tone));
    json["priority"] = tile.priority;
}

void from_json(const nlohmann::json& json, ZorvLiveActivityTile& tile) {
    using json::required;
    tile.app = required<ZorvSuiteApp>(json, "app");
    tile.timestamp = required<Date>(json, "timestamp");
    tile.senderPID = required<std::int32_t>(json, "senderPID");
    tile.titleEN = required<std::string>(json, "titleEN");
    tile.titleTR = required<std::string>(json, "titleTR");
    tile.primaryMetric = required<std::string>(json, "primaryMetric");
    tile.secondaryMetric = json::optional<std::string>(json, "secondaryMetric");
    tile.progress = json::optional<double>(json, "progress");
    tile.symbolName = required<std::string>(json, "symbolName");
    tile.tone = required<ZorvLiveActivityTile::Tone>(json, "tone");
    tile.priority = required<std::int64_t>(json, "priority");
}

bool ZorvLiveActivityTile::isFresh(Date now, double maxAgeSeconds) const {
    return isLiveStatusFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<std::string> ZorvLiveActivityTile::encoded() const {
    // The conversion finds to_json by argument-dependent lookup, so that function must stay in the
    // namespace of the tile.
    return json::encode(nlohmann::json(*this));
}

std::optional<ZorvLiveActivityTile> ZorvLiveActivityTile::decode(std::string_view text) {
    return json::decode<ZorvLiveActivityTile>(text);
}

} // namespace zorv
