/*
 * Turns the task planner's status record into JSON and back, and holds its figures to their lower
 * bounds. Reading goes through from_json, which ends in `make`, so a record that was read keeps
 * the bounds. Writing goes through to_json, which takes the fields as they stand. Whether a record
 * still counts is a separate question, which isFresh answers from the time stamp and the sender.
 */
#include "ZorvKit/System/ZorvTaskLiveStatus.hpp"

#include "ZorvKit/System/ZorvLiveStatusBounds.hpp"
#include "ZorvKit/System/ZorvLiveStatusFreshness.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

namespace zorv {

using livestatus::atLeast;

// Works on its own copy, so the caller's record is untouched. Only lower bounds apply: an overdue
// count of -3 becomes 0 and a capacity of 10 becomes 30, while large figures pass unchanged.
ZorvTaskLiveStatus ZorvTaskLiveStatus::make(ZorvTaskLiveStatus fields) {
    fields.openTodayCount = atLeast(fields.openTodayCount, std::int64_t{0});
    fields.completedTodayCount = atLeast(fields.completedTodayCount, std::int64_t{0});
    fields.overdueCount = atLeast(fields.overdueCount, std::int64_t{0});
    fields.inProgressCount = atLeast(fields.inProgressCount, std::int64_t{0});
    fields.plannedMinutesToday = atLeast(fields.plannedMinutesToday, std::int64_t{0});
    fields.dailyCapacityMinutes = atLeast(fields.dailyCapacityMinutes, std::int64_t{30});
    fields.nextBestTaskMinutes = atLeast(fields.nextBestTaskMinutes, std::int64_t{5});
    return fields;
}

// Does not call `make`, so a figure set below its bound is written as it is and raised only on
// reading.
void to_json(nlohmann::json& json, const ZorvTaskLiveStatus& status) {
    json = nlohmann::json::object();
    // Before `::` the compiler looks up only namespaces and types, so `json::write` still reaches
    // the namespace although the parameter is also called `json`.
    json["timestamp"] = json::write(status.timestamp);
    json["senderPID"] = status.senderPID;
    json["openTodayCount"] = status.openTodayCount;
    json["completedTodayCount"] = status.completedTodayCount;
    json["overdueCount"] = status.overdueCount;
    json["inProgressCount"] = status.inProgressCount;
    json["plannedMinutesToday"] = status.plannedMinutesToday;
    json["dailyCapacityMinutes"] = status.dailyCapacityMinutes;
    json::writeOptional(json, "nextBestTaskID", status.nextBestTaskID);
    json::writeOptional(json, "nextBestTaskTitle", status.nextBestTaskTitle);
    json["nextBestTaskMinutes"] = status.nextBestTaskMinutes;
    json::writeOptional(json, "miniPanelFrame", status.miniPanelFrame);
    json::writeOptional(json, "studioWindowFrame", status.studioWindowFrame);
    json["isFocusDockedInside"] = status.isFocusDockedInside;
}

void from_json(const nlohmann::json& json, ZorvTaskLiveStatus& status) {
    using json::valueOr;
    using Int = std::int64_t;
    // Everything is read into a local record and assigned in the last step, so an exception on the
    // way leaves `status` as it was.
    ZorvTaskLiveStatus read;
    read.timestamp = json::required<Date>(json, "timestamp");
    read.senderPID = json::required<std::int32_t>(json, "senderPID");
    read.openTodayCount = valueOr<Int>(json, "openTodayCount", 0);
    read.completedTodayCount = valueOr<Int>(json, "completedTodayCount", 0);
    read.overdueCount = valueOr<Int>(json, "overdueCount", 0);
    read.inProgressCount = valueOr<Int>(json, "inProgressCount", 0);
    read.plannedMinutesToday = valueOr<Int>(json, "plannedMinutesToday", 0);
    // Repeats the default of the header's field, so the two must change together. A missing key
    // gives 360, while a key holding 10 gives 30 through `make`.
    read.dailyCapacityMinutes = valueOr<Int>(json, "dailyCapacityMinutes", 360);
    read.nextBestTaskID = json::optional<std::string>(json, "nextBestTaskID");
    read.nextBestTaskTitle = json::optional<std::string>(json, "nextBestTaskTitle");
    read.nextBestTaskMinutes = valueOr<Int>(json, "nextBestTaskMinutes", 25);
    read.miniPanelFrame = json::optional<ZorvScreenRect>(json, "miniPanelFrame");
    read.studioWindowFrame = json::optional<ZorvScreenRect>(json, "studioWindowFrame");
    read.isFocusDockedInside = valueOr(json, "isFocusDockedInside", false);
    status = ZorvTaskLiveStatus::make(std::move(read));
}

bool ZorvTaskLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
    return isLiveStatusFresh(timestamp, senderPID, now, maxAgeSeconds);
}

// The conversion to nlohmann::json finds to_json by argument type, so a field left out there is
// missing from the text.
std::optional<std::string> ZorvTaskLiveStatus::encoded() const {
    return json::encode(nlohmann::json(*this));
}

std::optional<ZorvTaskLiveStatus> ZorvTaskLiveStatus::decode(std::string_view text) {
    return json::decode<ZorvTaskLiveStatus>(text);
}

} // namespace zorv
