/*
 * Bounds and serializes the music player's status and works out how far the track has run. make
 * holds values to their ranges when a record is built, while from_json stores what it reads
 * unchanged, so progress does its own checks and works on records from either path.
 */
#include "ZorvKit/System/ZorvMusicLiveStatus.hpp"

#include "ZorvKit/System/ZorvLiveStatusBounds.hpp"
#include "ZorvKit/System/ZorvLiveStatusFreshness.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

namespace zorv {

ZorvMusicLiveStatus ZorvMusicLiveStatus::make(ZorvMusicLiveStatus fields) {
    // The two times are bounded apart from each other, so 250 seconds elapsed of a 240-second
    // track is kept as it is and evened out only in progress.
    fields.elapsedSeconds = livestatus::atLeast(fields.elapsedSeconds, 0.0);
    fields.durationSeconds = livestatus::atLeast(fields.durationSeconds, 0.0);
    fields.volume = livestatus::bounded(fields.volume, 0, 1);
    return fields;
}

void to_json(nlohmann::json& json, const ZorvMusicLiveStatus& status) {
    json = nlohmann::json::object();
    json["timestamp"] = json::write(status.timestamp);
    json["senderPID"] = status.senderPID;
    json["title"] = status.title;
    json["artist"] = status.artist;
    json["album"] = status.album;
    json["qualityBadge"] = status.qualityBadge;
    json["isPlaying"] = status.isPlaying;
    json["elapsedSeconds"] = status.elapsedSeconds;
    json["durationSeconds"] = status.durationSeconds;
    json["volume"] = status.volume;
}

void from_json(const nlohmann::json& json, ZorvMusicLiveStatus& status) {
    using json::required;
    status.timestamp = required<Date>(json, "timestamp");
    status.senderPID = required<std::int32_t>(json, "senderPID");
    status.title = required<std::string>(json, "title");
    status.artist = required<std::string>(json, "artist");
    status.album = required<std::string>(json, "album");
    status.qualityBadge = required<std::string>(json, "qualityBadge");
    status.isPlaying = required<bool>(json, "isPlaying");
    status.elapsedSeconds = required<double>(json, "elapsedSeconds");
    status.durationSeconds = required<double>(json, "durationSeconds");
    status.volume = required<double>(json, "volume");
}

bool ZorvMusicLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
    return isLiveStatusFresh(timestamp, senderPID, now, maxAgeSeconds);
}

double ZorvMusicLiveStatus::progress() const {
    // Catches zero, negative and NaN durations before the division; a decoded record can hold a
    // negative one.
    if (!(durationSeconds > 0)) {
        return 0;
    }
    // 90 of 240 seconds gives 0.375, while 250 of 240 gives about 1.04 and is held to 1. A NaN
    // elapsed time comes out as 0.
    return livestatus::bounded(elapsedSeconds / durationSeconds, 0, 1);
}

std::optional<std::string> ZorvMusicLiveStatus::encoded() const {
    return json::encode(nlohmann::json(*this));
}

std::optional<ZorvMusicLiveStatus> ZorvMusicLiveStatus::decode(std::string_view text) {
    return json::decode<ZorvMusicLiveStatus>(text);
}

} // namespace zorv
