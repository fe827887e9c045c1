/*
 * Defines the record of one action on a process and declares its JSON conversions, which work on
 * the same nine fields.
 */
#pragma once

#include "ZorvKillCore/Models/KillAction.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <optional>

namespace zorv {

// One line of the kill log.
struct KillLogEntry {
    ZorvUUID id;
    Date timestamp{};
    std::string processName;
    // Kept without the process's start time; the system reuses process ids, so it does not
    // identify a process later on.
    std::int32_t pid = 0;
    std::optional<std::string> bundleIdentifier;
    KillAction action = KillAction::forceKill;
    std::int64_t affectedCount = 0;
    bool succeeded = false;
    std::string detail;

    bool operator==(const KillLogEntry&) const = default;
};

void to_json(json::Json& out, const KillLogEntry& entry);
void from_json(const json::Json& in, KillLogEntry& entry); // throws json::JsonReadError

} // namespace zorv
