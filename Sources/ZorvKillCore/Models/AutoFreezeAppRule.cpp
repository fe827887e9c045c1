/*
 * Compares one rule with an app's bundle identifier and name, and carries the rule to and from
 * JSON under the same five keys both ways.
 */
#include "ZorvKillCore/Models/AutoFreezeAppRule.hpp"

#include "ZorvKillCore/Models/GuardedAppRule.hpp"

namespace zorv {

// A differing bundle identifier does not rule out a match: the name is still compared. `isEnabled`
// is not looked at here, so a disabled rule matches too.
bool AutoFreezeAppRule::matches(const std::optional<std::string>& otherBundleIdentifier, std::string_view name) const {
    return appRuleMatches(bundleIdentifier, executableName, otherBundleIdentifier, name);
}

void to_json(json::Json& out, const AutoFreezeAppRule& rule) {
    out = {{"id", rule.id.string()},
           {"displayName", rule.displayName},
           {"executableName", rule.executableName},
           {"isEnabled", rule.isEnabled}};
    // Comes after the assignment above, which replaces the whole of `out`.
    json::writeOptional(out, "bundleIdentifier", rule.bundleIdentifier);
}

void from_json(const json::Json& in, AutoFreezeAppRule& rule) {
    rule.id = json::required<ZorvUUID>(in, "id");
    rule.displayName = json::required<std::string>(in, "displayName");
    rule.bundleIdentifier = json::optional<std::string>(in, "bundleIdentifier");
    rule.executableName = json::required<std::string>(in, "executableName");
    rule.isEnabled = json::required<bool>(in, "isEnabled");
}

} // namespace zorv
