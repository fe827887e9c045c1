#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// What a watchdog rule watches.
enum class WatchdogConditionKind { sustainedHighCPU, memoryLimitExceeded, notResponding };
inline constexpr std::array<WatchdogConditionKind, 3> allWatchdogConditionKinds{
    WatchdogConditionKind::sustainedHighCPU, WatchdogConditionKind::memoryLimitExceeded,
    WatchdogConditionKind::notResponding};
std::string_view rawValue(WatchdogConditionKind kind);
bool fromRawValue(std::string_view text, WatchdogConditionKind& out);

// What happens when a rule fires; the view model carries it out.
enum class WatchdogResponseAction { notifyOnly, throttleLowPriority, suspendProcess, forceKillTree };
inline constexpr std::array<WatchdogResponseAction, 4> allWatchdogResponseActions{
    WatchdogResponseAction::notifyOnly, WatchdogResponseAction::throttleLowPriority,
    WatchdogResponseAction::suspendProcess, WatchdogResponseAction::forceKillTree};
std::string_view rawValue(WatchdogResponseAction action);
bool fromRawValue(std::string_view text, WatchdogResponseAction& out);

struct WatchdogRule {
    ZorvUUID id;
    std::string name;
    bool isEnabled = false;
    WatchdogConditionKind condition = WatchdogConditionKind::sustainedHighCPU;
    // Percent of one core, gigabytes (10^9 bytes) or unused, by condition.
    double thresholdValue = 0;
    // How long the condition must hold without a break; a negative value acts as 0.
    std::int64_t durationSeconds = 0;
    WatchdogResponseAction action = WatchdogResponseAction::notifyOnly;
    // Absent, empty or blank: every process.
    std::optional<std::string> targetAppNameFilter;

    // The three preset rules, each with a new identifier.
    static std::vector<WatchdogRule> defaultPresets();

    bool operator==(const WatchdogRule&) const = default;
};

void to_json(json::Json& out, const WatchdogRule& rule);
void from_json(const json::Json& in, WatchdogRule& rule); // throws json::JsonReadError

// One firing of a rule on a process.
struct WatchdogTriggerEvent {
    ZorvUUID id;
    Date timestamp{};
    WatchdogRule rule;
    ProcessEntry process;
    std::string summary;

    bool operator==(const WatchdogTriggerEvent&) const = default;
};

} // namespace zorv
