/*
 * Turns the focus timer's status record into JSON text and back, and tells how recent it is and
 * how far its interval has run. Text read by decode goes through from_json, which fills in
 * defaults and hands the result to make, so a decoded record has its figures in range. Writing
 * runs the other way, from encoded through to_json, and applies no bounds: a record filled in by
 * hand is written as it stands unless make was called first.
 */
#include "ZorvKit/System/ZorvFocusLiveStatus.hpp"

#include "ZorvKit/System/ZorvLiveStatusBounds.hpp"
#include "ZorvKit/System/ZorvLiveStatusFreshness.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <algorithm>

namespace zorv {

using livestatus::atLeast;

// Works on its own copy and bounds each figure by itself, so a score of 130 becomes 100 and -5
// becomes 0. Nothing compares one figure with another: remainingSeconds may still exceed
// totalSeconds, a case progress has to absorb.
ZorvFocusLiveStatus ZorvFocusLiveStatus::make(ZorvFocusLiveStatus fields) {
    fields.remainingSeconds = atLeast(fields.remainingSeconds, std::int64_t{0});
    fields.totalSeconds = atLeast(fields.totalSeconds, std::int64_t{1});
    fields.lockedAppsCount = atLeast(fields.lockedAppsCount, std::int64_t{0});
    fields.blockedDomainsCount = atLeast(fields.blockedDomainsCount, std::int64_t{0});
    fields.focusScorePercent = std::clamp<std::int64_t>(fields.focusScorePercent, 0, 100);
    fields.completedSessionsToday = atLeast(fields.completedSessionsToday, std::int64_t{0});
    fields.currentStreakDays = atLeast(fields.currentStreakDays, std::int64_t{0});
    fields.todayProductiveSeconds = atLeast(fields.todayProductiveSeconds, 0.0);
    return fields;
}

void to_json(nlohmann::json& json, const ZorvFocusLiveStatus& status) {
    // Starts from an empty object, so whatever the target held before is gone. The keys must match
    // those in from_json, where a renamed key with a fallback would count as missing and silently
    // take it.
    json = nlohmann::json::object();
    // Before "::" the name json means the namespace of helpers, not the parameter.
    json["timestamp"] = json::write(status.timestamp);
    json["senderPID"] = status.senderPID;
    json["isRunning"] = status.isRunning;
    json["isBreak"] = status.isBreak;
    json["sessionModeRaw"] = status.sessionModeRaw;
    json["remainingSeconds"] = status.remainingSeconds;
    json["totalSeconds"] = status.totalSeconds;
    json["currentIntention"] = status.currentIntention;
    json::writeOptional(json, "activeTaskID", status.activeTaskID);
    json::writeOptional(json, "activeTaskTitle", status.activeTaskTitle);
    json::writeOptional(json, "activeProjectName", status.activeProjectName);
    json["isShieldActive"] = status.isShieldActive;
    json["lockedAppsCount"] = status.lockedAppsCount;
    json["blockedDomainsCount"] = status.blockedDomainsCount;
    json["isStrictMode"] = status.isStrictMode;
    json["isAmbientPlaying"] = status.isAmbientPlaying;
    json["focusScorePercent"] = status.focusScorePercent;
    json["completedSessionsToday"] = status.completedSessionsToday;
    json["currentStreakDays"] = status.currentStreakDays;
    json["todayProductiveSeconds"] = status.todayProductiveSeconds;
    json["isDockedInsideZorvTask"] = status.isDockedInsideZorvTask;
}

void from_json(const nlohmann::json& json, ZorvFocusLiveStatus& status) {
    using json::valueOr;
    using Int = std::int64_t;
    // Everything is read into a local record first, so the caller's status keeps its old value if
    // a read throws.
    ZorvFocusLiveStatus read;
    read.timestamp = json::required<Date>(json, "timestamp");
    read.senderPID = json::required<std::int32_t>(json, "senderPID");
    read.isRunning = valueOr(json, "isRunning", false);
    read.isBreak = valueOr(json, "isBreak", false);
    // The fallbacks repeat the defaults of the struct; change both together, or a missing key will
    // differ from a fresh record.
    read.sessionModeRaw = valueOr<std::string>(json, "sessionModeRaw", "pomodoro25");
    read.remainingSeconds = valueOr<Int>(json, "remainingSeconds", 1500);
    read.totalSeconds = valueOr<Int>(json, "totalSeconds", 1500);
    read.currentIntention = valueOr<std::string>(json, "currentIntention", "");
    read.activeTaskID = json::optional<std::string>(json, "activeTaskID");
    read.activeTaskTitle = json::optional<std::string>(json, "activeTaskTitle");
    read.activeProjectName = json::optional<std::string>(json, "activeProjectName");
    read.isShieldActive = valueOr(json, "isShieldActive", false);
    read.lockedAppsCount = valueOr<Int>(json, "lockedAppsCount", 0);
    read.blockedDomainsCount = valueOr<Int>(json, "blockedDomainsCount", 0);
    read.isStrictMode = valueOr(json, "isStrictMode", false);
    read.isAmbientPlaying = valueOr(json, "isAmbientPlaying", false);
    read.focusScorePercent = valueOr<Int>(json, "focusScorePercent", 0);
    read.completedSessionsToday = valueOr<Int>(json, "completedSessionsToday", 0);
    read.currentStreakDays = valueOr<Int>(json, "currentStreakDays", 0);
    read.todayProductiveSeconds = valueOr(json, "todayProductiveSeconds", 0.0);
    read.isDockedInsideZorvTask = valueOr(json, "isDockedInsideZorvTask", false);
    status = ZorvFocusLiveStatus::make(std::move(read));
}

bool ZorvFocusLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
    return isLiveStatusFresh(timestamp, senderPID, now, maxAgeSeconds);
}

double ZorvFocusLiveStatus::progress() const {
    // The floor of 1 guards the division for records that did not go through make. With 375 of
    // 1500 seconds left the share is 1 - 0.25 = 0.75; with 1800 left it would be -0.2 and is held
    // at 0.
    const double total = static_cast<double>(std::max<std::int64_t>(totalSeconds, 1));
    return livestatus::bounded(1.0 - static_cast<double>(remainingSeconds) / total, 0, 1);
}

std::optional<std::string> ZorvFocusLiveStatus::encoded() const {
    return json::encode(nlohmann::json(*this));
}

std::optional<ZorvFocusLiveStatus> ZorvFocusLiveStatus::decode(std::string_view text) {
    return json::decode<ZorvFocusLiveStatus>(text);
}

} // namespace zorv
