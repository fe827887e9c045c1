/*
 * Carries one kill log entry to and from JSON, with the identifier, date and action written as
 * values of their own form and the bundle identifier as the one optional field.
 */
#include "ZorvKillCore/Models/KillLogEntry.hpp"

namespace zorv {

// The action is stored as its raw name, such as "forceKill", so reordering the enum does not
// change what stored entries mean.
void to_json(json::Json& out, const KillLogEntry& entry) {
    out = {{"id", entry.id.string()},
           {"timestamp", json::write(entry.timestamp)},
           {"processName", entry.processName},
           {"pid", entry.pid},
           {"action", std::string(rawValue(entry.action))},
           {"affectedCount", entry.affectedCount},
           {"succeeded", entry.succeeded},
           {"detail", entry.detail}};
    json::writeOptional(out, "bundleIdentifier", entry.bundleIdentifier);
}

// Every field but the bundle identifier is required: one absent key throws, and `entry` keeps
// whatever was read before it.
void from_json(const json::Json& in, KillLogEntry& entry) {
    entry.id = json::required<ZorvUUID>(in, "id");
    entry.timestamp = json::required<Date>(in, "timestamp");
    entry.processName = json::required<std::string>(in, "processName");
    entry.pid = json::required<std::int32_t>(in, "pid");
    entry.bundleIdentifier = json::optional<std::string>(in, "bundleIdentifier");
    entry.action = json::required<KillAction>(in, "action");
    entry.affectedCount = json::required<std::int64_t>(in, "affectedCount");
    entry.succeeded = json::required<bool>(in, "succeeded");
    entry.detail = json::required<std::string>(in, "detail");
}

} // namespace zorv
