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
    // The guarded program's executable: its full path as the kernel names it, or a bare file name. Rules
    // made before it was kept have none.
    std::optional<std::string> executablePath = std::nullopt;

    // A rule that keeps an executable matches by it alone, wherever and however the process runs (with
    // or without a display, under any task name): a path matches the process's executable exactly, a
    // bare file name its executable's file name. Only a process whose executable cannot be read (another
    // user's) is matched by names instead. A rule without one matches by names: the same bundle
    // identifier (ignoring case) when the rule names one, else the rule's executable name equal (ignoring
    // case) to the process's name, its task name or its executable's file name.
    bool matches(const ProcessEntry& process) const;

    bool operator==(const GuardedAppRule&) const = default;
};

// The matching rule shared by guard rules and auto-freeze rules.
bool appRuleMatches(const std::optional<std::string>& ruleBundleIdentifier, std::string_view ruleExecutableName,
                    const std::optional<std::string>& bundleIdentifier, std::string_view name);

void to_json(json::Json& out, const GuardedAppRule& rule);
void from_json(const json::Json& in, GuardedAppRule& rule); // throws json::JsonReadError

} // namespace zorv
