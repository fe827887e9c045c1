#pragma once

#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// What the sibling focus timer publishes. Read leniently: only the time stamp and the sender are
// required, a missing key takes the default below, and the bounds of `make` apply to what is read.
// A key present with a value of the wrong type still makes the record unreadable.
struct ZorvFocusLiveStatus {
    Date timestamp;
    std::int32_t senderPID = 0;
    bool isRunning = false;
    bool isBreak = false;
    std::string sessionModeRaw = "pomodoro25";
    std::int64_t remainingSeconds = 1500; // 0 or more
    std::int64_t totalSeconds = 1500;     // 1 or more
    std::string currentIntention;
    std::optional<std::string> activeTaskID;
    std::optional<std::string> activeTaskTitle;
    std::optional<std::string> activeProjectName;
    bool isShieldActive = false;
    std::int64_t lockedAppsCount = 0;     // 0 or more
    std::int64_t blockedDomainsCount = 0; // 0 or more
    bool isStrictMode = false;
    bool isAmbientPlaying = false;
    std::int64_t focusScorePercent = 0;      // 0 to 100
    std::int64_t completedSessionsToday = 0; // 0 or more
    std::int64_t currentStreakDays = 0;      // 0 or more
    double todayProductiveSeconds = 0;       // 0 or more
    bool isDockedInsideZorvTask = false;

    bool operator==(const ZorvFocusLiveStatus&) const = default;

    // Holds every figure to its range (NaN productive time reads as 0).
    static ZorvFocusLiveStatus make(ZorvFocusLiveStatus fields);

    bool isFresh(Date now, double maxAgeSeconds) const;

    // The share of the current interval that has run, 0 to 1.
    double progress() const;

    std::optional<std::string> encoded() const;
    static std::optional<ZorvFocusLiveStatus> decode(std::string_view text);
};

void to_json(nlohmann::json& json, const ZorvFocusLiveStatus& status);
void from_json(const nlohmann::json& json, ZorvFocusLiveStatus& status);

} // namespace zorv
