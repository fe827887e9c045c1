#pragma once

#include "ZorvKillCore/Models/AutoFreezeAppRule.hpp"
#include "ZorvKillCore/Models/MemoryLeakAlert.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorv::app {

// The cyan of an auto-freeze rule's snowflake (the glass tokens have no such colour).
inline constexpr ZorvColor snowflakeCyan = ZorvColor::fromHex(0x38E8FF);

struct MemoryLeakRow {
    std::int32_t pid = 0;
    std::string appName;
    std::string pidText;
    std::string growthText;
    std::string currentText;
    std::uint64_t startTime = 0; // with the pid, the process the row shows
    bool operator==(const MemoryLeakRow&) const = default;
};

struct MemoryLeakCardDisplay {
    std::string title;
    std::vector<MemoryLeakRow> rows; // largest growth first, every alert
    std::string restartText;
};

// None when there is no alert: the card is then not built at all.
std::optional<MemoryLeakCardDisplay> makeMemoryLeakCard(const std::map<std::int32_t, MemoryLeakAlert>& alerts,
                                                        ZorvLanguage language);

// "+", the growth, the rate with a sign and one decimal in MB per minute ("MB/min", Turkish "MB/dk"),
// "→ " and the size.
MemoryLeakRow memoryLeakRow(const MemoryLeakAlert& alert, ZorvLanguage language);

struct AutoFreezeRuleRow {
    ZorvUUID id;
    std::string displayName;
    std::optional<std::string> bundleIdentifier;
    bool operator==(const AutoFreezeRuleRow&) const = default;
};

struct AutoFreezeCardDisplay {
    std::string title;
    std::optional<std::string> wakeAllText; // only while some app is frozen
    std::string explanation;
    std::vector<AutoFreezeRuleRow> rules; // every rule, enabled or not
    std::string removeText;
};

AutoFreezeCardDisplay makeAutoFreezeCard(const std::vector<AutoFreezeAppRule>& rules,
                                         const std::set<std::int32_t>& frozenPIDs, double delaySeconds,
                                         ZorvLanguage language);

// Whole seconds of the delay, cut toward zero; values a whole number cannot hold are held at its ends
// and a delay that is not a number reads as 0.
std::int64_t wholeDelaySeconds(double seconds);

} // namespace zorv::app
