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

namespace {

std::string_view fileNameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool executableMatches(std::string_view ruleExecutable, std::string_view executablePath) {
    if (ruleExecutable.starts_with('/')) {
        return ruleExecutable == executablePath;
    }
    return !ruleExecutable.empty() && ruleExecutable == fileNameOf(executablePath);
}

} // namespace

bool GuardedAppRule::matches(const ProcessEntry& process) const {
    if (executablePath && !executablePath->empty() && process.executableKnown) {
        return executableMatches(*executablePath, process.executablePath);
    }
    if (appRuleMatches(bundleIdentifier, executableName, process.bundleIdentifier, process.name)) {
        return true;
    }
    // A process that renamed its task, or one shown under its desktop entry's name, is still the
    // program the rule names.
    if (executableName.empty()) {
        return false;
    }
    return (!process.taskName.empty() && text::equalsIgnoringCase(executableName, process.taskName)) ||
           (process.executableKnown && text::equalsIgnoringCase(executableName, fileNameOf(process.executablePath)));
}

void to_json(json::Json& out, const GuardedAppRule& rule) {
    out = {{"id", rule.id.string()}, {"displayName", rule.displayName}, {"executableName", rule.executableName}};
    json::writeOptional(out, "bundleIdentifier", rule.bundleIdentifier);
    json::writeOptional(out, "executablePath", rule.executablePath);
}

void from_json(const json::Json& in, GuardedAppRule& rule) {
    rule.id = json::required<ZorvUUID>(in, "id");
    rule.displayName = json::required<std::string>(in, "displayName");
    rule.bundleIdentifier = json::optional<std::string>(in, "bundleIdentifier");
    rule.executableName = json::required<std::string>(in, "executableName");
    rule.executablePath = json::optional<std::string>(in, "executablePath");
}

} // namespace zorv
