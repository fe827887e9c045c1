/*
 * Each pass of evaluate turns the rules, the process list and the given time into trigger events.
 * A process must get past the exclusions, the name filter and the condition before its wait is
 * looked up under the pair of rule id and pid. Two maps carry state between passes: when the
 * present run of violations began, and when the pair last fired. Both are used under the mutex and
 * both forget pids that have left the list. Time is only compared at a pass, so a wait that ends
 * between two passes is noticed at the later one.
 */
#include "ZorvKillCore/Services/WatchdogRuleEngine.hpp"

#include "ZorvKillCore/Models/PresetNames.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

namespace zorv {
namespace {

// The result is signed: if `later` lies before `earlier` it is negative, so after a clock is set
// back a wait counts as not yet over.
double secondsBetween(Date earlier, Date later) {
    return std::chrono::duration<double>(later - earlier).count();
}

bool passesFilter(const WatchdogRule& rule, const ProcessEntry& process) {
    if (!rule.targetAppNameFilter) {
        return true;
    }
    // Trimming first makes a filter of blanks count as no filter. Both sides are lowercased, and a
    // match anywhere in either name is enough.
    auto filter = text::lowercased(text::trimmed(*rule.targetAppNameFilter));
    if (filter.empty()) {
        return true;
    }
    return text::lowercased(process.name).find(filter) != std::string::npos ||
           text::lowercased(process.logicalAppName()).find(filter) != std::string::npos;
}

// A CPU share rounded half away from zero, as a whole number, without the locale.
std::string wholePercent(double percent) {
    // The largest finite double has 309 digits before the point, so the text always fits and the
    // error code is not looked at.
    char buffer[400];
    // -0.3 rounds to -0.0, and adding +0.0 turns that into 0.0; 12.5 becomes 13.
    double rounded = std::round(percent) + 0.0; // no "-0"
    auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 0);
    return std::string(buffer, result.ptr);
}

// "%.1f" without the locale.
std::string oneDecimal(double value) {
    // One digit always follows the point, so a threshold of 8 reads "8.0".
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

} // namespace

// Both fields that the key's equality compares go into the hash, so equal keys land in the same
// bucket.
std::size_t WatchdogRuleEngine::ViolationKeyHash::operator()(const ViolationKey& key) const noexcept {
    return std::hash<ZorvUUID>{}(key.ruleID) * 31 + std::hash<std::int32_t>{}(key.pid);
}

WatchdogRuleEngine::WatchdogRuleEngine(double cooldownSeconds) : cooldownSeconds_(cooldownSeconds) {}

std::optional<std::int64_t> WatchdogRuleEngine::memoryLimitBytes(double thresholdGigabytes) {
    double bytes = thresholdGigabytes * 1'000'000'000.0;
    // NaN fails every comparison, so it would slip through both range tests below and reach the
    // cast, which is undefined for it.
    if (std::isnan(bytes)) {
        return std::nullopt;
    }
    // 2^63 is exact as a double while 2^63 - 1 is not, hence >= at the top; -2^63 is itself a
    // valid result, hence the strict < at the bottom.
    constexpr double top = 9223372036854775808.0; // 2^63, one past the largest signed 64-bit value
    if (bytes >= top) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (bytes < -top) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(bytes); // truncates toward zero
}

bool WatchdogRuleEngine::matchesCondition(const WatchdogRule& rule, const ProcessEntry& process) {
    switch (rule.condition) {
    case WatchdogConditionKind::sustainedHighCPU:
        return process.cpuPercent >= rule.thresholdValue;
    case WatchdogConditionKind::memoryLimitExceeded: {
        auto limit = memoryLimitBytes(rule.thresholdValue);
        // Reaching the limit is enough: with a threshold of 2, a process of exactly 2,000,000,000
        // bytes matches. Without a limit nothing matches.
        return limit && process.memoryBytes >= *limit;
    }
    case WatchdogConditionKind::notResponding:
        return process.healthState == ProcessHealthState::notResponding;
    }
    return false;
}

std::string WatchdogRuleEngine::formatSummary(const WatchdogRule& rule, const ProcessEntry& process) {
    const std::string head =
        "Watchdog '" + presetDisplayName(rule.name, ZorvLanguage::current()) + "': " + process.name;
    const std::string seconds = std::to_string(rule.durationSeconds);
    switch (rule.condition) {
    case WatchdogConditionKind::sustainedHighCPU: {
        // The share is the one measured in the pass that fires, not an average over the wait.
        auto cpu = wholePercent(process.cpuPercent);
        return zorvText(head + " held " + cpu + "% CPU for ≥" + seconds + "s.",
                        head + " ≥" + seconds + " sn boyunca %" + cpu + " CPU tüketti.");
    }
    case WatchdogConditionKind::memoryLimitExceeded: {
        auto limit = oneDecimal(rule.thresholdValue);
        auto memory = ZorvByteFormatter::format(process.memoryBytes);
        return zorvText(head + " exceeded " + limit + " GB RAM (" + memory + ").",
                        head + " " + limit + " GB RAM sınırını aştı (" + memory + ").");
    }
    case WatchdogConditionKind::notResponding:
        return zorvText(head + " has been unresponsive for ≥" + seconds + "s.",
                        head + " ≥" + seconds + " sn boyunca yanıt vermedi.");
    }
    return head;
}

std::vector<WatchdogTriggerEvent> WatchdogRuleEngine::evaluate(const std::vector<WatchdogRule>& rules,
                                                               const std::vector<ProcessEntry>& processes,
                                                               const std::vector<GuardedAppRule>& guardedRules,
                                                               bool protectCritical, Date now) {
    // The pointers refer to the caller's vector, which outlives the call. No shared state is
    // touched yet, so this runs before the lock.
    std::vector<const WatchdogRule*> enabled;
    for (const auto& rule : rules) {
        if (rule.isEnabled) {
            enabled.push_back(&rule);
        }
    }
    std::lock_guard guard(mutex_);
    if (enabled.empty()) {
        // No rule watches: every wait starts over, but the cool-downs stand.
        violationStartByKey_.clear();
        return {};
    }

    // One sorted array rather than a set node for every process of every pass.
    std::vector<std::int32_t> livePIDs;
    livePIDs.reserve(processes.size());
    for (const auto& process : processes) {
        livePIDs.push_back(process.pid);
    }
    std::sort(livePIDs.begin(), livePIDs.end());
    // Once a pass has run without a pid, a later process given the same number starts with neither
    // a wait nor a cool-down.
    auto gone = [&](const auto& item) { return !std::binary_search(livePIDs.begin(), livePIDs.end(), item.first.pid); };
    std::erase_if(violationStartByKey_, gone);
    std::erase_if(lastTriggerByKey_, gone);

    std::unordered_set<ViolationKey, ViolationKeyHash> seen;
    std::vector<WatchdogTriggerEvent> events;
    for (const WatchdogRule* rule : enabled) {
        // A negative duration counts as 0, which fires on the first matching pass.
        const double required = static_cast<double>(std::max<std::int64_t>(rule->durationSeconds, 0));
        for (const auto& process : processes) {
            // A process skipped here or by the tests below is not added to `seen`, so its wait
            // ends too.
            if (process.isOwnProcess || (protectCritical && process.isCriticalSystemProcess)) {
                continue;
            }
            if (std::any_of(guardedRules.begin(), guardedRules.end(),
                            [&](const GuardedAppRule& guarded) { return guarded.matches(process); })) {
                continue;
            }
            if (!passesFilter(*rule, process) || !matchesCondition(*rule, process)) {
                continue;
            }
            ViolationKey key{rule->id, process.pid};
            seen.insert(key);
            // try_emplace keeps an existing start. With a duration of 30 and passes at 0, 10, 20
            // and 30 seconds, the start stays 0 and the rule fires at 30.
            Date start = violationStartByKey_.try_emplace(key, now).first->second;
            if (secondsBetween(start, now) < required) {
                continue;
            }
            // The start survives a trigger, so with a cool-down of 300 a condition that still
            // holds after firing at 30 fires again at 330.
            if (auto last = lastTriggerByKey_.find(key);
                last != lastTriggerByKey_.end() && secondsBetween(last->second, now) < cooldownSeconds_) {
                continue;
            }
            lastTriggerByKey_[key] = now;
            events.push_back(
                WatchdogTriggerEvent{ZorvUUID::random(), now, *rule, process, formatSummary(*rule, process)});
        }
    }
    // Pairs that did not match in this pass, including those of disabled rules, lose their start.
    // Their last trigger time stays, so a brief dip cannot shorten the cool-down.
    std::erase_if(violationStartByKey_, [&](const auto& item) { return !seen.contains(item.first); });
    return events;
}

} // namespace zorv
