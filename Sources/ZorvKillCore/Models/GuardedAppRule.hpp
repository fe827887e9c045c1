#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <optional>
#include <string>

namespace zorv {

// One app on the user's guard list; actions on a process it matches are refused.
struct GuardedAppRule {
    ZorvUUID id;
    std::string displayName;
    std::optional<std::string> bundleIdentifier;
    std::string executableName;

    // Same bundle identifier (ignoring case) when the rule names one, else the same process name.
    bool matches(const ProcessEntry& process) const;

    bool operator==(const GuardedAppRule&) const = default;
};

// The matching rule shared by guard rules and auto-freeze rules.
bool appRuleMatches(const std::optional<std::string>& ruleBundleIdentifier, std::string_view ruleExecutableName,
                    const std::optional<std::string>& bundleIdentifier, std::string_view name);

void to_json(json::Json& out, const GuardedAppRule& rule);
void from_json(const json::Json& in, GuardedAppRule& rule); // throws json::JsonReadError

} // namespace zorv
