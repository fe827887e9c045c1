/*
 * Builds the argument lists for switching, starting, stopping and querying units with systemctl,
 * and runs nothing itself; "--" goes before the unit so that a name starting with a dash is not
 * read as an option.
 */
#include "ZorvPlatform/SessionStartupCommands.hpp"

#include "ZorvPlatform/SystemTools.hpp"

namespace zorv::platform::units {
namespace {

// systemctl: enable or disable the unit, then start or stop it. The script never changes; the values
// come as its arguments.
constexpr const char* systemUnitScript = R"("$1" "$2" -- "$3" && ("$1" "$4" -- "$3" || true))";

std::string switchVerb(bool enabled) {
    return enabled ? "enable" : "disable";
}

} // namespace

// The tool's own path is not included here, unlike in the admin commands below, which begin with
// it.
std::vector<std::string> userSwitchArguments(bool enabled, const std::string& unit) {
    return {"--user", switchVerb(enabled), "--", unit};
}

std::vector<std::string> userRunArguments(bool start, const std::string& unit) {
    return {"--user", start ? "start" : "stop", "--", unit};
}

// With --quiet nothing is printed, so the answer is the exit status: zero when the unit is active.
std::vector<std::string> userActiveArguments(const std::string& unit) {
    return {"--user", "is-active", "--quiet", "--", unit};
}

std::vector<std::string> everyonesAdminCommand(const std::filesystem::path& controlTool, bool enabled,
                                               const std::string& unit) {
    return {controlTool.string(), "--global", switchVerb(enabled), "--", unit};
}

// The shell takes "sh" as $0, so the tool is $1, the verb $2, the unit $3 and the run verb $4.
// Enabling foo.service runs "enable -- foo.service" and then "start -- foo.service". If the first
// fails, the second is skipped and the failure is returned; a failed start or stop is ignored
// because of "|| true".
std::vector<std::string> systemAdminCommand(const std::filesystem::path& controlTool, bool enabled,
                                            const std::string& unit) {
    return {tools::shellExecutable().string(),
            "-c",
            systemUnitScript,
            "sh",
            controlTool.string(),
            switchVerb(enabled),
            unit,
            enabled ? "start" : "stop"};
}

std::vector<std::string> systemStartCommand(const std::filesystem::path& controlTool, const std::string& unit) {
    return {controlTool.string(), "start", "--", unit};
}

} // namespace zorv::platform::units
