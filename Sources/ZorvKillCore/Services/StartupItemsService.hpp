#pragma once

#include "ZorvKillCore/Models/StartupItem.hpp"
#include "ZorvKillCore/Models/StartupToggleResult.hpp"
#include "ZorvKillCore/Services/SessionStartupScanner.hpp"
#include "ZorvKillCore/Services/SystemToolRunner.hpp"
#include "ZorvPlatform/AdminPrompt.hpp"
#include "ZorvPlatform/SystemTools.hpp"
#include "ZorvPlatform/Trash.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv {

// Lists everything that starts with the user's session or with the system: launchd agents and daemons with their
// property lists, login helpers inside installed apps, the background-task database on request, and the session's
// startup entries and service units. Switches them on and off, adds apps to open at login and moves the
// user's own agents to the Trash. Holds no state.
class StartupItemsService {
public:
    // The label prefix of the launch agents written to open an app at login.
    static constexpr std::string_view zorvKillManagedPrefix = "com.vantorel.zorvkill.startup.";
    // The id prefixes of what only the deep scan finds: the machine's units a target pulls in at boot, and
    // "@reboot" lines of crontabs. Neither can be switched from here.
    static constexpr std::string_view bootUnitIDPrefix = "boot:";
    static constexpr std::string_view rebootJobIDPrefix = "cron:";

    // Label or lower-cased bundle identifier → process identifier.
    using RunningMap = std::map<std::string, std::int32_t>;
    // Label → disabled.
    using DisabledMap = std::map<std::string, bool>;

    struct Settings {
        std::uint32_t userID = 0;
        std::filesystem::path userLaunchAgents;                // ~/Library/LaunchAgents
        std::filesystem::path globalLaunchAgents;              // /Library/LaunchAgents
        std::filesystem::path launchDaemons;                   // /Library/LaunchDaemons
        std::vector<std::filesystem::path> applicationFolders; // searched for embedded login helpers
        // The launchd control tool the property lists are written for. This system has none, so it is left empty
        // unless a test gives a stand-in: nothing is run then, and changes of launchd items fail as "not found".
        std::filesystem::path launchctl;
        SessionStartupScanner::Locations session;
        SystemToolRunner runTool;
        // The running applications as (bundle identifier, process identifier), in the workspace's order.
        std::function<std::vector<std::pair<std::string, std::int32_t>>()> runningApplications;
        // What the changes run: tools (launchctl, systemctl), the administrator prompt and the Trash. Left empty, a
        // tool cannot be started, the prompt is unavailable and nothing is moved.
        ChangeToolRunner runChangeTool;
        std::shared_ptr<platform::AdminPrompt> adminPrompt;
        std::shared_ptr<platform::Trash> trash;
        // Starts an app's desktop entry at login ("<launcher> launch <entry>").
        std::filesystem::path desktopEntryLauncher = platform::tools::desktopEntryLauncherExecutable();
        // Starts a desktop entry now, the way its Exec line says; gives the launch error's description, or none once
        // it started. Left empty, no entry can be started.
        std::function<std::optional<std::string>(const std::filesystem::path&)> launchDesktopEntry;

        // The real folders and tools of this user and machine.
        static Settings standard();
    };

    StartupItemsService();
    explicit StartupItemsService(Settings settings);

    // Every startup item, sorted: enabled first, then by kind, then by name. Never fails; what cannot be read is left
    // out. `includeBTM` adds the deep scan: everyone's entries of the default folder, the machine's units pulled in
    // at boot, and the "@reboot" lines of the user's and the machine's crontabs, root's read through the
    // administrator prompt. What that prompt could not read is described in `deepScanShortfall` (in the interface
    // language), which stays empty otherwise. Session entries that are there but could not be read (a pipe or a
    // device in an entry's place) go to `unread`, when given, each once.
    std::vector<StartupItem> loadAllStartupItems(bool includeBTM, std::string* deepScanShortfall = nullptr,
                                                 std::vector<UnreadStartupFile>* unread = nullptr) const;

    // The property list as XML text, or a message when it cannot be read.
    std::string readPlistPreview(const std::string& path) const;

    // Switches an item on (`enabled`) or off for the next login, and loads or stops it now. Items only the system's
    // login-item settings can change are left alone with the hint set.
    StartupToggleResult setEnabled(bool enabled, const StartupItem& item) const;

    // Opens `app` (a desktop entry, or any other file, which is run) at login through an autostart entry labelled
    // with `zorvKillManagedPrefix`, written into `launchAgentsDirectory` or else the user's autostart folder.
    StartupToggleResult addLoginApp(const std::filesystem::path& app,
                                    const std::optional<std::filesystem::path>& launchAgentsDirectory = {}) const;

    // Stops and switches off one of the user's own agents or autostart entries and moves its file to the Trash.
    StartupToggleResult moveUserAgentToTrash(const StartupItem& item) const;

    // Starts a desktop entry the way its Exec line says, through the desktop's app launcher, and waits until it was
    // started; the launch error's description, or none.
    static std::optional<std::string> launchDesktopEntryFile(const std::filesystem::path& entry);

    // Whether `launchNow` knows how to start the item: it is defined by an autostart entry or a service unit.
    static bool canLaunchNow(const StartupItem& item);

    // Starts the item now, without waiting for it to end: an autostart entry the way its Exec line says, a user unit
    // (the user's own or everyone's) through the service manager of the session, a unit of the machine through the
    // administrator prompt. Anything else is refused. A failure carries the reason the launcher, the tool or the
    // prompt gave.
    StartupToggleResult launchNow(const StartupItem& item) const;

    // The shell command an administrator would run to switch a launchd job, or none when the domain, the label or the
    // property-list path fails the checks: "system" or "gui/<number>"; a label of letters, digits and "._@-"; a
    // standardised path in /Library/LaunchAgents/ or /Library/LaunchDaemons/ ending in ".plist" without quotes or
    // semicolons.
    static std::optional<std::string> buildSafeAdminLaunchctlCommand(bool enabled, std::string_view domain,
                                                                     std::string_view label,
                                                                     std::string_view plistPath);

    // Whether a unit name may be handed to the service manager's control tool: a service name of letters, digits and
    // ":_.@-" that starts with a letter or digit and holds no "..".
    static bool isSafeUnitName(std::string_view name);

    // Lower-cased, every run of characters that are no letters, marks or numbers turned into one "-", none at either
    // end; "app" when nothing is left.
    static std::string sanitizeIdentifierComponent(std::string_view text);

    // Login helpers inside the apps of `folders`, listed only while they run.
    static std::vector<StartupItem> scanEmbeddedLoginHelpers(const std::vector<std::filesystem::path>& folders,
                                                             const RunningMap& runningByBundle,
                                                             const RunningMap& runningLabels);

    // One launchd property list (XML or binary); none when it cannot be read or has no label.
    static std::optional<StartupItem> parseLaunchPlist(const std::filesystem::path& file, StartupItemKind kind,
                                                       const DisabledMap& disabledMap, const RunningMap& runningLabels);

    // The background-task dump's records of user `currentUID`.
    static std::vector<StartupItem> parseSfltoolDumpBTM(std::string_view text, std::uint32_t currentUID);

    // `launchctl print-disabled` lines `"label" => disabled|enabled|true|false`.
    static DisabledMap parseLaunchctlDisabledOutput(std::string_view text);

    // `launchctl list` lines `PID Status Label`; jobs that do not run are left out.
    static RunningMap parseLaunchctlListOutput(std::string_view text);

    // What an item starts: the first argument, or the app that "open -a" names.
    static std::optional<std::string> resolveTargetExecutable(const std::vector<std::string>& arguments);

    // The executable's name, unless it is a shell or "open"; else a name made from the label.
    static std::string deriveDisplayName(std::string_view label, const std::optional<std::string>& executablePath);

    // The second part of a label of three or more dot-separated parts, capitalised.
    static std::optional<std::string> deriveVendorHint(std::string_view label);

    // Enabled before disabled, then by kind, then by display name as the user's locale sorts it ignoring case; equal
    // items keep their order.
    static void sortItems(std::vector<StartupItem>& items);

private:
    std::vector<StartupItem> scanLaunchDirectory(const std::filesystem::path& folder, StartupItemKind kind,
                                                 const DisabledMap& disabledMap, const RunningMap& runningLabels) const;
    DisabledMap fetchLaunchctlDisabledMap(const std::string& domain) const;
    RunningMap fetchLaunchctlRunningPIDs() const;
    std::vector<platform::ReadCrontab> readRootCrontab(std::string* shortfall) const;

    enum class UnitScope { user, globalUser, system };

    std::string userDomain() const;
    std::optional<SystemToolOutput> runChange(const std::filesystem::path& tool,
                                              const std::vector<std::string>& arguments,
                                              std::string* launchError) const;
    StartupToggleResult toggleUserDomainLaunchItem(bool enabled, const std::string& label, const std::string& plistPath,
                                                   const std::string& displayName) const;
    StartupToggleResult toggleWithAdminPrivileges(bool enabled, const std::string& domain, const std::string& label,
                                                  const std::string& plistPath, const std::string& displayName) const;
    StartupToggleResult toggleAutostartEntry(bool enabled, const StartupItem& item) const;
    std::optional<std::string> checkedUnitName(const StartupItem& item, UnitScope scope) const;
    StartupToggleResult toggleUserUnit(bool enabled, const StartupItem& item, UnitScope scope) const;
    StartupToggleResult toggleUnitWithAdminPrivileges(bool enabled, const StartupItem& item, UnitScope scope) const;
    StartupToggleResult runAsAdministrator(const std::vector<std::string>& command, bool enabled,
                                           const std::string& displayName) const;
    StartupToggleResult runAsAdministrator(const std::vector<std::string>& command, std::string successMessage,
                                           std::string failureMessage) const;

    Settings settings_;
};

} // namespace zorv
