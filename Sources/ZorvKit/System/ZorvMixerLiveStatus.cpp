/*
 * Bounds and serializes the audio mixer's status and counts its channels. The make functions clamp
 * what a publisher supplies, to_json and from_json carry the record with its channels nested
 * inside, and the counts are worked out from the channel list at each call rather than stored or
 * sent. Clamping a record does not reach its channels, so each item needs its own make before it
 * goes into the list.
 */
#include "ZorvKit/System/ZorvMixerLiveStatus.hpp"

#include "ZorvKit/System/ZorvLiveStatusBounds.hpp"
#include "ZorvKit/System/ZorvLiveStatusFreshness.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorv {

ZorvMixerAudioAppItem ZorvMixerAudioAppItem::make(ZorvMixerAudioAppItem fields) {
    fields.volume = livestatus::bounded(fields.volume, 0, 2);
    fields.rmsLevel = static_cast<float>(livestatus::atLeast(static_cast<double>(fields.rmsLevel), 0.0));
    return fields;
}

ZorvMixerLiveStatus ZorvMixerLiveStatus::make(ZorvMixerLiveStatus fields) {
    fields.masterVolume = livestatus::bounded(fields.masterVolume, 0, 1);
    return fields;
}

void to_json(nlohmann::json& json, const ZorvMixerAudioAppItem& item) {
    json = nlohmann::json::object();
    json["id"] = item.id;
    json["bundleID"] = item.bundleID;
    json["appName"] = item.appName;
    json["isPlayingAudio"] = item.isPlayingAudio;
    json["isMuted"] = item.isMuted;
    json["volume"] = item.volume;
    // Widening 0.3f directly would write 0.30000001192092896; this puts 0.3 in the JSON.
    json["rmsLevel"] = livestatus::shortestDouble(item.rmsLevel);
}

void from_json(const nlohmann::json& json, ZorvMixerAudioAppItem& item) {
    using json::required;
    item.id = required<std::string>(json, "id");
    item.bundleID = required<std::string>(json, "bundleID");
    item.appName = required<std::string>(json, "appName");
    item.isPlayingAudio = required<bool>(json, "isPlayingAudio");
    item.isMuted = required<bool>(json, "isMuted");
    item.volume = required<double>(json, "volume");
    const double level = required<double>(json, "rmsLevel");
    // Converting a double outside the float range is undefined, so the check must come before the
    // cast below: 1e39 is refused, as float ends near 3.4e38. The negated form refuses NaN too,
    // while a negative level such as -0.5 passes, since only the magnitude is tested.
    if (!(std::fabs(level) <= std::numeric_limits<float>::max())) {
        throw json::JsonReadError("\"rmsLevel\": beyond the range of a 32-bit level");
    }
    item.rmsLevel = static_cast<float>(level);
}

void to_json(nlohmann::json& json, const ZorvMixerLiveStatus& status) {
    json = nlohmann::json::object();
    json["timestamp"] = json::write(status.timestamp);
    json["senderPID"] = status.senderPID;
    json["masterVolume"] = status.masterVolume;
    json["outputDeviceName"] = status.outputDeviceName;
    json["channels"] = status.channels;
}

void from_json(const nlohmann::json& json, ZorvMixerLiveStatus& status) {
    using json::required;
    status.timestamp = required<Date>(json, "timestamp");
    status.senderPID = required<std::int32_t>(json, "senderPID");
    status.masterVolume = required<double>(json, "masterVolume");
    status.outputDeviceName = required<std::string>(json, "outputDeviceName");
    status.channels = required<std::vector<ZorvMixerAudioAppItem>>(json, "channels");
}

bool ZorvMixerLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
    return isLiveStatusFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::int64_t ZorvMixerLiveStatus::activePlayingCount() const {
    // Three channels, one playing, one playing but muted and one idle and unmuted, give 1 here and
    // 1 in mutedCount, so the two need not add up to the list's size.
    return std::count_if(channels.begin(), channels.end(),
                         [](const ZorvMixerAudioAppItem& item) { return item.isPlayingAudio && !item.isMuted; });
}

std::int64_t ZorvMixerLiveStatus::mutedCount() const {
    return std::count_if(channels.begin(), channels.end(),
                         [](const ZorvMixerAudioAppItem& item) { return item.isMuted; });
}

std::optional<std::string> ZorvMixerLiveStatus::encoded() const {
    return json::encode(nlohmann::json(*this));
}

std::optional<ZorvMixerLiveStatus> ZorvMixerLiveStatus::decode(std::string_view text) {
    return json::decode<ZorvMixerLiveStatus>(text);
}

} // namespace zorv
