#include "ZorvKillCore/Models/GuardedAppRule.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

namespace zorv {

bool appRuleMatches(const std::optional<std::string>& ruleBundleIdentifier, std::string_view ruleExecutableName,
                    const std::optional<std::string>& bundleIdentifier, std::string_view name) {
    if (ruleBundleIdentifier && !ruleBundleIdentifier->empty() && bundleIdentifier &&
        text::equalsIgnoringCase(*ruleBundleIdentifier, *bundleIdentifier)) {
        return true;
    }
    return text::equalsIgnoringCase(ruleExecutableName, name);
}

bool GuardedAppRule::matches(const ProcessEntry& process) const {
    return appRuleMatches(bundleIdentifier, executableName, process.bundleIdentifier, process.name);
}

void to_json(json::Json& out, const GuardedAppRule& rule) {
    out = {{"id", rule.id.string()}, {"displayName", rule.displayName}, {"executableName", rule.executableName}};
    json::writeOptional(out, "bundleIdentifier", rule.bundleIdentifier);
}

void from_json(const json::Json& in, GuardedAppRule& rule) {
    rule.id = json::required<ZorvUUID>(in, "id");
    rule.displayName = json::required<std::string>(in, "displayName");
    rule.bundleIdentifier = json::optional<std::string>(in, "bundleIdentifier");
    rule.executableName = json::required<std::string>(in, "executableName");
}

} // namespace zorv
