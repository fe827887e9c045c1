#include "ZorvKillCore/Models/GuardedAppRule.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/ExecutableIdentity.hpp"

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

// What the kept executable says of the process: whether it runs that program; none when the kept path
// leads nowhere any more, so only the names can tell.
std::optional<bool> executableDecides(std::string_view ruleExecutable, const ProcessEntry& process) {
    if (!ruleExecutable.starts_with('/')) {
        return ruleExecutable == fileNameOf(process.executablePath);
    }
    const std::string path(ruleExecutable);
    if (!platform::files::identityOf(path)) {
        return std::nullopt;
    }
    return runsExecutableFile(process, path);
}

} // namespace

bool runsExecutableFile(const ProcessEntry& process, const std::string& path) {
    if (!process.executableKnown) {
        return false;
    }
    if (process.startTime != 0) {
        const auto file = platform::files::identityOf(path);
        const auto running = file ? platform::processExecutableIdentity(process.pid, process.startTime) : std::nullopt;
        if (file && running) {
            return *file == *running;
        }
    }
    return process.executablePath == path;
}

bool GuardedAppRule::matches(const ProcessEntry& process) const {
    const bool keepsExecutable = executablePath && !executablePath->empty();
    if (keepsExecutable && process.executableKnown) {
        if (const auto runsIt = executableDecides(*executablePath, process)) {
            if (!*runsIt || !scriptPath) {
                return *runsIt;
            }
            // An interpreter runs many scripts: only the one the rule names is guarded. A process whose
            // arguments could not be read is known by its shown name alone.
            return process.scriptPath ? *process.scriptPath == *scriptPath
                                      : text::equalsIgnoringCase(executableName, process.name);
        }
    }
    if (appRuleMatches(bundleIdentifier, executableName, process.bundleIdentifier, process.name)) {
        return true;
    }
    // A process that renamed its task, or one shown under its desktop entry's name, is still the
    // program the rule names.
    const auto processFileName = fileNameOf(process.executablePath);
    if (!executableName.empty() &&
        ((!process.taskName.empty() && text::equalsIgnoringCase(executableName, process.taskName)) ||
         (process.executableKnown && text::equalsIgnoringCase(executableName, processFileName)))) {
        return true;
    }
    // A kept executable that moved (a per-launch folder) still names its program by its file name. A
    // script's interpreter names every script it runs, so it is not enough there.
    return keepsExecutable && !scriptPath && process.executableKnown && !processFileName.empty() &&
           fileNameOf(*executablePath) == processFileName;
}

void to_json(json::Json& out, const GuardedAppRule& rule) {
    out = {{"id", rule.id.string()}, {"displayName", rule.displayName}, {"executableName", rule.executableName}};
    json::writeOptional(out, "bundleIdentifier", rule.bundleIdentifier);
    json::writeOptional(out, "executablePath", rule.executablePath);
    json::writeOptional(out, "scriptPath", rule.scriptPath);
}

void from_json(const json::Json& in, GuardedAppRule& rule) {
    rule.id = json::required<ZorvUUID>(in, "id");
    rule.displayName = json::required<std::string>(in, "displayName");
    rule.bundleIdentifier = json::optional<std::string>(in, "bundleIdentifier");
    rule.executableName = json::required<std::string>(in, "executableName");
    rule.executablePath = json::optional<std::string>(in, "executablePath");
    rule.scriptPath = json::optional<std::string>(in, "scriptPath");
}

} // namespace zorv
