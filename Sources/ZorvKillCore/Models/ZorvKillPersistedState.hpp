#pragma once

#include "ZorvKillCore/Models/AutoFreezeAppRule.hpp"
#include "ZorvKillCore/Models/FocusRecords.hpp"
#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Models/KillLogEntry.hpp"
#include "ZorvKillCore/Models/WatchdogRecords.hpp"
#include "ZorvKillCore/Models/ZorvKillSettings.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <vector>

namespace zorv {

// Everything the state file holds: the kill log, the user's lists and the settings.
struct ZorvKillPersistedState {
    std::vector<KillLogEntry> logs; // newest first
    std::vector<GuardedAppRule> guardedRules;
    std::vector<WatchdogRule> watchdogRules;
    std::vector<AutoFreezeAppRule> autoFreezeRules;
    std::vector<FocusProfile> focusProfiles;
    ZorvKillSettings settings;

    // Empty lists, the preset watchdog rules and focus profiles (new identifiers) and default settings.
    static ZorvKillPersistedState defaultState();

    bool operator==(const ZorvKillPersistedState&) const = default;
};

// Writes all six keys.
void to_json(json::Json& out, const ZorvKillPersistedState& state);
// A missing or null key takes its default (the presets for watchdog rules and focus profiles); an
// empty list stays empty. Any value of the wrong type or any unreadable record throws json::JsonReadError.
void from_json(const json::Json& in, ZorvKillPersistedState& state);

} // namespace zorv
