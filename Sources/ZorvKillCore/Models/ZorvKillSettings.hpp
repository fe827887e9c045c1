#pragma once

#include "ZorvKit/Utilities/ZorvJSON.hpp"

namespace zorv {

// The app's settings; a value that is not stored takes the default written here.
struct ZorvKillSettings {
    double refreshIntervalSeconds = 2.0;
    double runawayCPUThreshold = 95.0;
    bool confirmBeforeKill = false;
    bool protectCriticalSystemProcesses = true;
    bool showMenuBarBadge = true;
    bool showMenuBarTelemetry = false;
    bool enableDesktopNotifications = true;
    double autoFreezeDelaySeconds = 8.0;

    bool operator==(const ZorvKillSettings&) const = default;
};

void to_json(json::Json& out, const ZorvKillSettings& settings);
// Missing or null keys take their defaults; a key of the wrong type throws json::JsonReadError.
void from_json(const json::Json& in, ZorvKillSettings& settings);

} // namespace zorv
