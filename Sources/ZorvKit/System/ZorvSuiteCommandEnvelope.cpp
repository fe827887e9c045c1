/*
 * Turns an envelope into the JSON text of a command file and back. `encoded` and `decode` rely on
 * the nlohmann library finding `to_json` and `from_json` by argument-dependent lookup, so both
 * must stay in the envelope's namespace, and their keys must match one for one.
 */
#include "ZorvKit/System/ZorvSuiteCommandEnvelope.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"

namespace zorv {

void to_json(nlohmann::json& json, const ZorvSuiteCommandEnvelope& envelope) {
    // Replaces whatever `json` held before, so an old optional key cannot survive when its field
    // is absent now.
    json = nlohmann::json::object();
    json["id"] = json::write(envelope.id);
    json["timestamp"] = json::write(envelope.timestamp);
    json["sourceApp"] = std::string(rawValue(envelope.sourceApp));
    json["targetApp"] = std::string(rawValue(envelope.targetApp));
    json["kind"] = std::string(rawValue(envelope.kind));
    json::writeOptional(json, "targetPID", envelope.targetPID);
    json::writeOptional(json, "targetName", envelope.targetName);
    json::writeOptional(json, "payload", envelope.payload);
}

void from_json(const nlohmann::json& json, ZorvSuiteCommandEnvelope& envelope) {
    envelope.id = json::required<ZorvUUID>(json, "id");
    envelope.timestamp = json::required<Date>(json, "timestamp");
    envelope.sourceApp = json::required<ZorvSuiteApp>(json, "sourceApp");
    envelope.targetApp = json::required<ZorvSuiteApp>(json, "targetApp");
    envelope.kind = json::required<ZorvSuiteCommandKind>(json, "kind");
    // Read as optional because `to_json` leaves absent fields out; requiring them would refuse
    // envelopes this code wrote itself, such as one without a target PID.
    envelope.targetPID = json::optional<std::int32_t>(json, "targetPID");
    envelope.targetName = json::optional<std::string>(json, "targetName");
    envelope.payload = json::optional<std::string>(json, "payload");
}

std::optional<std::string> ZorvSuiteCommandEnvelope::encoded() const {
    return json::encode(nlohmann::json(*this), json::JsonStyle::compact);
}

std::optional<ZorvSuiteCommandEnvelope> ZorvSuiteCommandEnvelope::decode(std::string_view text) {
    return json::decode<ZorvSuiteCommandEnvelope>(text);
}

} // namespace zorv
