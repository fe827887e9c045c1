#pragma once

#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// One app's channel in the sibling audio mixer.
struct ZorvMixerAudioAppItem {
    std::string id; // the channel's identity in lists
    std::string bundleID;
    std::string appName;
    bool isPlayingAudio = false;
    bool isMuted = false;
    double volume = 1;  // 0 to 2
    float rmsLevel = 0; // 0 or more

    bool operator==(const ZorvMixerAudioAppItem&) const = default;

    // Holds the volume to 0…2 and the level to 0 or more (NaN reads as the lower end). Reading from
    // JSON takes the values as stored.
    static ZorvMixerAudioAppItem make(ZorvMixerAudioAppItem fields);
};

// What the sibling audio mixer publishes. Read strictly: every key is required.
struct ZorvMixerLiveStatus {
    Date timestamp;
    std::int32_t senderPID = 0;
    double masterVolume = 1; // 0 to 1
    std::string outputDeviceName;
    std::vector<ZorvMixerAudioAppItem> channels;

    bool operator==(const ZorvMixerLiveStatus&) const = default;

    // Holds the master volume to 0…1.
    static ZorvMixerLiveStatus make(ZorvMixerLiveStatus fields);

    bool isFresh(Date now, double maxAgeSeconds) const;

    // Channels that sound and are not muted.
    std::int64_t activePlayingCount() const;
    // Muted channels, playing or not.
    std::int64_t mutedCount() const;

    std::optional<std::string> encoded() const;
    static std::optional<ZorvMixerLiveStatus> decode(std::string_view text);
};

void to_json(nlohmann::json& json, const ZorvMixerAudioAppItem& item);
void from_json(const nlohmann::json& json, ZorvMixerAudioAppItem& item);
void to_json(nlohmann::json& json, const ZorvMixerLiveStatus& status);
void from_json(const nlohmann::json& json, ZorvMixerLiveStatus& status);

} // namespace zorv
