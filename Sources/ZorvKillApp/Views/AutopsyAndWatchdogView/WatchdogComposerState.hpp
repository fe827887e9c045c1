#pragma once

#include "ZorvKillCore/Models/WatchdogRecords.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <cstdint>
#include <map>
#include <string>

namespace zorv::app {

// What the automation screen keeps of its own while it is shown: the rule composer's inputs and the
// text of each focus profile's add-app box. Made fresh with each screen and never stored. No control
// changes the duration or the response, so every composed rule starts at 60 s and notify-only; the one
// threshold text serves both measured conditions and is not reset when the condition changes.
struct WatchdogComposerState {
    std::string ruleName;
    WatchdogConditionKind condition = WatchdogConditionKind::sustainedHighCPU;
    std::string thresholdText = "120";
    std::int64_t durationSeconds = 60;
    WatchdogResponseAction action = WatchdogResponseAction::notifyOnly;
    std::string appFilter;
    std::map<ZorvUUID, std::string> newFocusAppByProfile;
    bool operator==(const WatchdogComposerState&) const = default;
};

} // namespace zorv::app
