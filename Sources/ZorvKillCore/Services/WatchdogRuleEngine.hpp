#pragma once

#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Models/WatchdogRecords.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorv {

// Decides on each refresh which enabled watchdog rules fired on which processes. A rule fires once its
// condition has held without a break for the rule's duration, then at most once per cool-down for the
// same process. It only reports; the caller carries out the rule's response. It reads no clock: the
// caller passes the time of each pass.
class WatchdogRuleEngine {
public:
    explicit WatchdogRuleEngine(double cooldownSeconds);

    // `rules` may include disabled ones; events come in rule order, then process order.
    std::vector<WatchdogTriggerEvent> evaluate(const std::vector<WatchdogRule>& rules,
                                               const std::vector<ProcessEntry>& processes,
                                               const std::vector<GuardedAppRule>& guardedRules, bool protectCritical,
                                               Date now);

    // The byte limit of a memory rule: threshold x 10^9, fraction dropped, held within the signed 64-bit
    // range; none for a threshold that is not a number.
    static std::optional<std::int64_t> memoryLimitBytes(double thresholdGigabytes);

private:
    struct ViolationKey {
        ZorvUUID ruleID;
        std::int32_t pid = 0;
        bool operator==(const ViolationKey&) const = default;
    };
    struct ViolationKeyHash {
        std::size_t operator()(const ViolationKey& key) const noexcept;
    };
    using KeyedTimes = std::unordered_map<ViolationKey, Date, ViolationKeyHash>;

    static bool matchesCondition(const WatchdogRule& rule, const ProcessEntry& process);
    static std::string formatSummary(const WatchdogRule& rule, const ProcessEntry& process);

    const double cooldownSeconds_;
    std::mutex mutex_; // guards violationStartByKey_ and lastTriggerByKey_
    KeyedTimes violationStartByKey_;
    KeyedTimes lastTriggerByKey_;
};

} // namespace zorv
