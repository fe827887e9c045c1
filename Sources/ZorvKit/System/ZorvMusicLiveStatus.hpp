#pragma once

#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// What the sibling music player publishes about the current track. Read strictly: every key is
// required.
struct ZorvMusicLiveStatus {
    Date timestamp;
    std::int32_t senderPID = 0;
    std::string title;
    std::string artist;
    std::string album;
    std::string qualityBadge;
    bool isPlaying = false;
    double elapsedSeconds = 0;  // 0 or more
    double durationSeconds = 0; // 0 or more
    double volume = 1;          // 0 to 1

    bool operator==(const ZorvMusicLiveStatus&) const = default;

    // Holds the times to 0 or more and the volume to 0…1.
    static ZorvMusicLiveStatus make(ZorvMusicLiveStatus fields);

    bool isFresh(Date now, double maxAgeSeconds) const;

    // Elapsed over duration, held to 0…1; 0 while the duration is not above 0.
    double progress() const;

    std::optional<std::string> encoded() const;
    static std::optional<ZorvMusicLiveStatus> decode(std::string_view text);
};

void to_json(nlohmann::json& json, const ZorvMusicLiveStatus& status);
void from_json(const nlohmann::json& json, ZorvMusicLiveStatus& status);

} // namespace zorv
