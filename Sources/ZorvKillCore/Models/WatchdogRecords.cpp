/*
 * Turns watchdog rules into JSON and back, and builds the preset rules. The condition and the
 * action are stored by name, and the same name tables serve both directions. A stored rule
 * therefore stays readable only while its names stay in these tables.
 */
#include "ZorvKillCore/Models/WatchdogRecords.hpp"

#include "ZorvKit/Utilities/ZorvRawValues.hpp"

namespace zorv {
namespace {

// Names stand in the order of the enumerators, and position is their only link. A new enumerator
// needs its name at the same place here.
constexpr std::array<std::string_view, 3> conditionNames{"sustainedHighCPU", "memoryLimitExceeded", "notResponding"};
constexpr std::array<std::string_view, 4> actionNames{"notifyOnly", "throttleLowPriority", "suspendProcess",
                                                      "forceKillTree"};

// Each call draws a new random identifier, so two sets of presets never compare equal. A preset
// only notifies and, having no name filter, covers every process.
WatchdogRule preset(const char* name, bool enabled, WatchdogConditionKind condition, double threshold,
                    std::int64_t duration) {
    return WatchdogRule{
        ZorvUUID::random(), name, enabled, condition, threshold, duration, WatchdogResponseAction::notifyOnly,
        std::nullopt};
}

} // namespace

std::string_view rawValue(WatchdogConditionKind kind) {
    return rawValueIn(conditionNames, kind);
}
bool fromRawValue(std::string_view text, WatchdogConditionKind& out) {
    return fromRawValueIn(conditionNames, text, out);
}
std::string_view rawValue(WatchdogResponseAction action) {
    return rawValueIn(actionNames, action);
}
bool fromRawValue(std::string_view text, WatchdogResponseAction& out) {
    return fromRawValueIn(actionNames, text, out);
}

std::vector<WatchdogRule> WatchdogRule::defaultPresets() {
    // The condition gives the threshold its unit: 120.0 is percent of one core (1.2 cores), 6.0 is
    // gigabytes, and 0.0 is unused.
    return {preset("Runaway CPU Guard (≥120% · 90s)", false, WatchdogConditionKind::sustainedHighCPU, 120.0, 90),
            preset("RAM Spike Guard (≥6 GB · 60s)", false, WatchdogConditionKind::memoryLimitExceeded, 6.0, 60),
            preset("Frozen App Alert (Not Responding · 20s)", true, WatchdogConditionKind::notResponding, 0.0, 20)};
}

void to_json(json::Json& out, const WatchdogRule& rule) {
    out = {{"id", rule.id.string()},
           {"name", rule.name},
           {"isEnabled", rule.isEnabled},
           {"condition", std::string(rawValue(rule.condition))},
           {"thresholdValue", rule.thresholdValue},
           {"durationSeconds", rule.durationSeconds},
           {"action", std::string(rawValue(rule.action))}};
    json::writeOptional(out, "targetAppNameFilter", rule.targetAppNameFilter);
}

void from_json(const json::Json& in, WatchdogRule& rule) {
    // Fields are filled in turn, so a throw part way leaves the rule half read and the caller has
    // to discard it.
    rule.id = json::required<ZorvUUID>(in, "id");
    rule.name = json::required<std::string>(in, "name");
    rule.isEnabled = json::required<bool>(in, "isEnabled");
    rule.condition = json::required<WatchdogConditionKind>(in, "condition");
    rule.thresholdValue = json::required<double>(in, "thresholdValue");
    rule.durationSeconds = json::required<std::int64_t>(in, "durationSeconds");
    rule.action = json::required<WatchdogResponseAction>(in, "action");
    rule.targetAppNameFilter = json::optional<std::string>(in, "targetAppNameFilter");
}

} // namespace zorv
