/*
 * Builds one structure with the paths that matter for programs started with the session or the
 * machine: autostart folders, systemd unit folders, crontabs, and the tools and socket that go
 * with them. Fixed system paths are written out here, the user's own come from `paths` and
 * `tools`, and two lists come from the environment through `folderList`. The environment is read
 * again at each call.
 */
#include "ZorvPlatform/SessionStartupLocations.hpp"

#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/SystemTools.hpp"

#include <cstdlib>
#include <string_view>

namespace zorv::platform {
namespace {

// The absolute folders of a colon-separated list; `fallback` when the variable is unset or empty.
std::vector<std::filesystem::path> folderList(const char* variable, std::string_view fallback) {
    const char* value = std::getenv(variable);
    // The fallback stands in for an unset or empty variable only: a value such as "bin", with no
    // absolute part, gives an empty list.
    std::string_view list = value != nullptr && *value != '\0' ? std::string_view(value) : fallback;
    std::vector<std::filesystem::path> folders;
    while (!list.empty()) {
        auto colon = list.find(':');
        auto part = list.substr(0, colon);
        // "/a::b:/c" gives /a and /c.
        if (!part.empty() && part.front() == '/') {
            folders.emplace_back(part);
        }
        // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the last part
        // would repeat forever.
        if (colon == std::string_view::npos) {
            break;
        }
        list.remove_prefix(colon + 1);
    }
    return folders;
}

} // namespace

SessionStartupLocations sessionStartupLocations() {
    SessionStartupLocations locations;
    locations.userAutostart = paths::configuration() / "autostart";
    for (const auto& folder : folderList("XDG_CONFIG_DIRS", "/etc/xdg")) {
        locations.globalAutostart.push_back(folder / "autostart");
    }
    locations.userUnits = paths::configuration() / "systemd/user";
    // Without merged /usr the vendor units lie below /lib; the same name in two folders counts once.
    locations.globalUserUnits = {"/etc/systemd/user", "/usr/local/lib/systemd/user", "/usr/lib/systemd/user",
                                 "/lib/systemd/user"};
    locations.systemUnits = {"/etc/systemd/system", "/usr/local/lib/systemd/system", "/usr/lib/systemd/system",
                             "/lib/systemd/system"};
    locations.systemctl = tools::serviceManagerExecutable();
    locations.userManagerSocket = paths::runtime() / "systemd/private";
    locations.executableSearchPath = folderList("PATH", "/usr/local/bin:/usr/bin:/bin");
    // Stays the same whatever XDG_CONFIG_DIRS says.
    locations.defaultGlobalAutostart = "/etc/xdg/autostart";
    locations.generatedSystemUnits = {"/run/systemd/generator.early", "/run/systemd/generator",
                                      "/run/systemd/generator.late"};
    locations.systemCrontabs = {"/etc/crontab", "/etc/cron.d"};
    locations.crontab = tools::crontabExecutable();
    return locations;
}

} // namespace zorv::platform
