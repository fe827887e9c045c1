#pragma once

#include "ZorvKillCore/Models/AutoFreezeAppRule.hpp"
#include "ZorvKillCore/Models/FocusRecords.hpp"
#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Models/KillLogEntry.hpp"
#include "ZorvKillCore/Models/WatchdogRecords.hpp"
#include "ZorvKillCore/Models/ZorvKillSettings.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <optional>
#include <string>
#include <string_view>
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

// A state file's text read record by record: what could be read, and what had to be dropped.
struct PersistedStateReading {
    ZorvKillPersistedState state;
    // One line per record or key left out, naming it and why ("logs[3]: \"action\": unknown raw value").
    std::vector<std::string> droppedRecords;
    // Some of the dropped records are guard rules or the settings: the protection the file asks for
    // is not all known.
    bool protectionIncomplete = false;
};

// Reads a state file's text as leniently as its parts allow: a record of a list (a log entry, a rule,
// a profile) that cannot be read is dropped on its own, so one bad log entry never costs the guard
// rules; a key of the wrong type, or unreadable settings, takes its default. A missing key takes its
// default too, and so does a null one, except for the guard list and the settings: a null there
// leaves them unknown. A key given twice with different values is read by its last value and named.
// Every such loss is named in `droppedRecords`, and a loss under the guard list or the settings marks
// `protectionIncomplete`. Ill-formed UTF-8 inside a text is repaired (U+FFFD) and is no loss. None
// when the text is no JSON object at all.
std::optional<PersistedStateReading> readPersistedState(std::string_view text);

// Writes all six keys.
void to_json(json::Json& out, const ZorvKillPersistedState& state);

// The state file's text: `json::encode` of the state in the pretty style, byte for byte; none when it
// cannot be encoded.
std::optional<std::string> encodePersistedState(const ZorvKillPersistedState& state);
// A missing or null key takes its default (the presets for watchdog rules and focus profiles); an
// empty list stays empty. Any value of the wrong type or any unreadable record throws json::JsonReadError.
void from_json(const json::Json& in, ZorvKillPersistedState& state);

} // namespace zorv
