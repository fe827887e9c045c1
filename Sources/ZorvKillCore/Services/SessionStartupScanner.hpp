#pragma once

#include "ZorvKillCore/Models/StartupItem.hpp"
#include "ZorvKillCore/Services/SystemToolRunner.hpp"
#include "ZorvPlatform/SessionStartupLocations.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// What starts with a Linux session or machine, as startup items: the user's XDG autostart entries (login apps), the
// user's systemd user units (user agents), the system-wide autostart entries and user units (global agents) and the
// enabled system units (system daemons). States come from `systemctl` when it is installed and knows the unit, else
// from the enablement links on disk; a machine without systemd simply has no units to list.
class SessionStartupScanner {
public:
    using Locations = platform::SessionStartupLocations;

    // The [Desktop Entry] group of an autostart file.
    struct DesktopEntry {
        std::optional<std::string> type;
        std::optional<std::string> name;
        std::vector<std::string> command; // Exec split into arguments, field codes removed
        bool hidden = false;
        bool autostartEnabled = true; // X-GNOME-Autostart-enabled

        bool operator==(const DesktopEntry&) const = default;
    };

    // What a service unit file says about starting.
    struct UnitFile {
        std::optional<std::string> description;
        std::vector<std::string> command; // the first ExecStart, its prefix characters removed
        bool restarts = false;            // Restart= asks systemd to start it again
        bool installable = false;         // [Install] names something that pulls it in

        bool operator==(const UnitFile&) const = default;
    };

    SessionStartupScanner(Locations locations, SystemToolRunner runTool);

    // Every item, in collection order: user autostart, user units, global autostart, global user units, system units.
    // `runningByBundle` maps lower-cased desktop-file ids of running apps to their process identifiers.
    std::vector<StartupItem> scan(const std::map<std::string, std::int32_t>& runningByBundle) const;

    static DesktopEntry parseDesktopEntry(std::string_view text);
    static UnitFile parseUnitFile(std::string_view text);

    // `systemctl list-unit-files --no-legend` lines "unit state [preset]": unit → state.
    static std::map<std::string, std::string> parseSystemctlUnitFiles(std::string_view text);

    // `systemctl show --property=Id,MainPID` blocks: unit → main process, for units that run.
    static std::map<std::string, std::int32_t> parseSystemctlShow(std::string_view text);

    // Splits a command line at blanks, honouring double and single quotes and backslash escapes.
    static std::vector<std::string> splitCommandLine(std::string_view text);

private:
    enum class Scope { system, user };

    std::map<std::string, std::string> unitFileStates(Scope scope) const;
    std::map<std::string, std::int32_t> mainProcesses(Scope scope, const std::vector<std::string>& units) const;
    std::optional<std::string> resolveExecutable(const std::string& command) const;

    Locations locations_;
    SystemToolRunner runTool_;
};

} // namespace zorv
