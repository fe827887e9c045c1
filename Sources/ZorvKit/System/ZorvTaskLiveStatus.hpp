#pragma once

#include "ZorvKit/System/ZorvScreenRect.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// What the sibling task planner publishes. Read leniently like the focus record: only the time
// stamp and the sender are required, missing keys take the defaults below and the bounds of `make`
// apply. A frame that is present must be whole, or the record does not read.
struct ZorvTaskLiveStatus {
    Date timestamp;
    std::int32_t senderPID = 0;
    std::int64_t openTodayCount = 0;         // 0 or more
    std::int64_t completedTodayCount = 0;    // 0 or more
    std::int64_t overdueCount = 0;           // 0 or more
    std::int64_t inProgressCount = 0;        // 0 or more
    std::int64_t plannedMinutesToday = 0;    // 0 or more
    std::int64_t dailyCapacityMinutes = 360; // 30 or more
    std::optional<std::string> nextBestTaskID;
    std::optional<std::string> nextBestTaskTitle;
    std::int64_t nextBestTaskMinutes = 25; // 5 or more
    std::optional<ZorvScreenRect> miniPanelFrame;
    std::optional<ZorvScreenRect> studioWindowFrame;
    bool isFocusDockedInside = false;

    bool operator==(const ZorvTaskLiveStatus&) const = default;

    // Holds the counts to 0 or more, the capacity to 30 minutes or more and the next task to 5
    // minutes or more.
    static ZorvTaskLiveStatus make(ZorvTaskLiveStatus fields);

    bool isFresh(Date now, double maxAgeSeconds) const;

    std::optional<std::string> encoded() const;
    static std::optional<ZorvTaskLiveStatus> decode(std::string_view text);
};

void to_json(nlohmann::json& json, const ZorvTaskLiveStatus& status);
void from_json(const nlohmann::json& json, ZorvTaskLiveStatus& status);

} // namespace zorv
