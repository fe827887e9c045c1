#pragma once

#include "ZorvKit/System/ZorvSuiteApp.hpp"
#include "ZorvKit/System/ZorvSuiteCommandKind.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// One command from one suite app to another. Written as a JSON file into the suite's command folder
// it is read by every suite app, so its keys and encodings are fixed: the field names as keys, the
// identifier in its 36-character form, the time as whole-second UTC ISO 8601 with Z, the apps and the
// kind by raw value, and absent optional fields left out.
struct ZorvSuiteCommandEnvelope {
    ZorvUUID id;
    Date timestamp;
    ZorvSuiteApp sourceApp = ZorvSuiteApp::zorvKill;
    ZorvSuiteApp targetApp = ZorvSuiteApp::zorvKill;
    ZorvSuiteCommandKind kind = ZorvSuiteCommandKind::ramSmartOffload;
    std::optional<std::int32_t> targetPID;
    std::optional<std::string> targetName;
    std::optional<std::string> payload;

    bool operator==(const ZorvSuiteCommandEnvelope&) const = default;

    // The compact JSON text; none only when the time cannot be written.
    std::optional<std::string> encoded() const;

    // Reads the JSON text strictly: every required key with the right type, exact raw values, a
    // whole-second time with a zone, optional keys of the right type or null. Unknown keys are
    // ignored. Anything else gives none, never half an envelope.
    static std::optional<ZorvSuiteCommandEnvelope> decode(std::string_view text);
};

void to_json(nlohmann::json& json, const ZorvSuiteCommandEnvelope& envelope);
void from_json(const nlohmann::json& json, ZorvSuiteCommandEnvelope& envelope);

} // namespace zorv
