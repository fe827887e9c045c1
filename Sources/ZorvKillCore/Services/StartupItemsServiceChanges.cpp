// The changing half of the startup-item service: switching items on and off, adding an app to open
// at login and moving the user's own agents to the Trash.

#include "ZorvKillCore/Services/AdminPromptTexts.hpp"
#include "ZorvKillCore/Services/StartupItemsService.hpp"
#include "ZorvPlatform/ChildProcess.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvProcessRunner.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Autostart.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/SessionStartupCommands.hpp"
#include "ZorvPlatform/SystemTools.hpp"

#include <algorithm>
#include <exception>
#include <system_error>

namespace zorv {
namespace {

namespace fs = std::filesystem;

// Administrator commands pass every value as its own argument; these shell texts never change.
// Switch the launchd override, then load or unload the job; only the first step decides the status.
constexpr const char* launchctlScript = R"("$1" "$2" "$3" && ("$1" "$4" "$5" "$6" || true))";

// The absolute path with "." and ".." worked out, without following links.
std::string standardized(const fs::path& path) {
    // The folder checks below compare plain strings, so a file and a folder must both pass through
    // here before they are compared.
    return platform::files::standardizedPath(path).string();
}

// Judges by the ending of the path alone and with exact case; the file is not opened. setEnabled
// picks the switching method with this and isUnitFile.
bool isAutostartEntry(std::string_view path) {
    return path.ends_with(platform::autostart::entryExtension);
}

bool isUnitFile(std::string_view path) {
    return path.ends_with(platform::units::serviceExtension);
}

// Whether the standardised `file` lies directly in one of `folders`.
bool isDirectlyIn(const std::string& file, const std::vector<fs::path>& folders) {
    // Compares the whole parent folder, so a file one level deeper, such as units/sub/a below
    // units, does not count. Empty folder settings are skipped and match nothing.
    const auto parent = fs::path(file).parent_path().string();
    return std::any_of(folders.begin(), folders.end(),
                       [&](const fs::path& folder) { return !folder.empty() && standardized(folder) == parent; });
}

// Whether the standardised `file` lies somewhere below `folder`.
bool isBelow(const std::string& file, const fs::path& folder) {
    // An unset folder must match nothing. Appending "/" to an empty string would otherwise give
    // "/", which is the start of every absolute path.
    if (folder.empty()) {
        return false;
    }
    // The closing slash keeps out neighbours whose names merely begin alike: with the folder
    // /home/u/units, the file /home/u/units-old/a does not match. The size test excludes the
    // folder itself.
    const auto root = standardized(folder) + "/";
    return file.size() > root.size() && file.compare(0, root.size(), root) == 0;
}

// The messages, made in the interface language of the moment.
std::string loginItemsOnlyMessage(const std::string& name) {
    // zorvText takes the English text first and the Turkish one second; both have to say the same,
    // so change them together.
    return zorvText(name + " is managed by the desktop's own startup settings.",
                    name + " masaüstünün kendi başlangıç ayarlarından yönetiliyor.");
}
std::string noPlistMessage(const std::string& name) {
    return zorvText("No startup file is associated with " + name + ". Manage it in the desktop's startup settings.",
                    name + " için başlangıç dosyası bulunamadı. Masaüstünün başlangıç ayarlarından yönetebilirsiniz.");
}
std::string bootUnitMessage(const std::string& name) {
    return zorvText(name + " is started at boot by another unit and cannot be switched on or off on its own.",
                    name + " açılışta başka bir birim tarafından başlatılıyor; tek başına açılıp kapatılamaz.");
}
std::string rebootJobMessage(const std::string& name) {
    return zorvText(name + " starts from an @reboot line of a crontab. Change it with crontab -e.",
                    name + " bir crontab'ın @reboot satırından başlıyor. crontab -e ile değiştirebilirsiniz.");
}
std::string managedBySettingsMessage() {
    return zorvText("Managed by the desktop's startup settings.",
                    "Masaüstünün başlangıç ayarları tarafından yönetilir.");
}
// A disabled item is said to be stopped only when something of it was running and was stopped.
std::string userToggleMessage(bool enabled, const std::string& name, bool stopped = false) {
    // The stopped flag matters only for a disabled item; enabling gives the same text whether or
    // not something was started.
    if (enabled) {
        return zorvText("Enabled startup item: " + name, "Açılışta başlatma açıldı: " + name);
    }
    return stopped ? zorvText("Disabled & stopped startup item: " + name,
                              "Açılışta başlatma kapatıldı ve durduruldu: " + name)
                   : zorvText("Disabled startup item: " + name, "Açılışta başlatma kapatıldı: " + name);
}
// Shared by the launchd, unit and autostart paths when an item fails its checks. In the launchd
// and unit paths that is decided before a tool or the prompt is started.
std::string invalidDescriptorMessage() {
    return zorvText("Invalid system service descriptor.", "Geçersiz sistem servisi yolu veya etiketi.");
}
std::string adminToggleMessage(bool enabled, const std::string& name) {
    return enabled
               ? zorvText("Enabled system startup service: " + name, "Sistem başlangıç servisi açıldı: " + name)
               : zorvText("Disabled system startup service: " + name, "Sistem başlangıç servisi kapatıldı: " + name);
}
// Used both when the prompt itself was dismissed and when a finished command's error text speaks
// of a cancellation.
std::string cancelledMessage() {
    return zorvText("Administrator authorization cancelled.", "Yönetici doğrulaması iptal edildi.");
}
std::string adminFailedMessage() {
    return zorvText("Failed to toggle system service.", "Sistem servisi değiştirilemedi.");
}
std::string appMissingMessage() {
    return zorvText("Selected application does not exist.", "Seçili uygulama diskte bulunamadı.");
}
std::string saveFailedMessage(const std::string& description) {
    return zorvText("Could not save startup entry: " + description, "Başlangıç kaydı yazılamadı: " + description);
}
std::string addedMessage(const std::string& name) {
    return zorvText("Added " + name + " to the autostart entries.",
                    name + " oturum açılışında başlayacak uygulamalara eklendi.");
}
std::string nothingToRemoveMessage() {
    return zorvText("No startup file to remove.", "Kaldırılacak başlangıç dosyası yok.");
}
std::string notUserAgentMessage() {
    return zorvText("Only your own autostart entries and systemd user units can be moved to Trash directly.",
                    "Yalnızca kendi otomatik başlatma girdileriniz ve systemd kullanıcı birimleriniz doğrudan Çöp "
                    "Kutusuna taşınabilir.");
}
std::string trashedMessage(const std::string& name) {
    return zorvText("Moved " + name + " startup agent to Trash.", name + " başlangıç dosyası Çöp Kutusuna taşındı.");
}

// Fills the result by position: succeeded, hint, message. The hint stays off unless the caller
// asks for it, as setEnabled does for items left to the desktop's settings.
StartupToggleResult failure(std::string message, bool hint = false) {
    return {false, hint, std::move(message)};
}

StartupToggleResult success(std::string message) {
    return {true, false, std::move(message)};
}

// A tool's refusal: its own standard error, else "<tool> <verb> failed (<status>)" (English only).
std::string refusalMessage(const SystemToolOutput& output, std::string_view tool, std::string_view verb) {
    auto error = text::trimmed(output.standardError);
    if (!error.empty()) {
        return error;
    }
    return std::string(tool) + " " + std::string(verb) + " failed (" + std::to_string(output.exitStatus) + ")";
}

} // namespace

std::string StartupItemsService::sanitizeIdentifierComponent(std::string_view text) {
    // After this step dashes separate the pieces, and the loop joins the non-empty ones with
    // single dashes. "Foo (Beta)" becomes the pieces "foo" and "beta" and ends as "foo-beta";
    // leading, trailing and doubled dashes only yield empty pieces, which are dropped.
    const auto replaced = text::replacingNonAlphanumerics(text::lowercased(text), "-");
    std::string joined;
    std::string_view rest = replaced;
    while (!rest.empty()) {
        const auto dash = rest.find('-');
        const auto piece = rest.substr(0, dash);
        if (!piece.empty()) {
            if (!joined.empty()) {
                joined += '-';
            }
            joined.append(piece);
        }
        // The last piece has no dash after it. Going on would compute npos + 1, which wraps to 0,
        // so nothing would be removed and the loop would not end.
        if (dash == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(dash + 1);
    }
    // A name such as "!!!" leaves no pieces, and the fallback keeps the label from ending in a
    // bare prefix.
    return joined.empty() ? "app" : joined;
}

// Works as a gate for toggleWithAdminPrivileges, which only asks whether a command comes back and
// then passes the values as separate arguments. Loosening a check here therefore widens what can
// reach the administrator prompt.
std::optional<std::string> StartupItemsService::buildSafeAdminLaunchctlCommand(bool enabled, std::string_view domain,
                                                                               std::string_view label,
                                                                               std::string_view plistPath) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // More than four characters are required because all_of is true for an empty range: "gui/501"
    // passes, while "gui/" with no number would pass too without the size test.
    const bool domainIsSafe = domain == "system" || (domain.size() > 4 && domain.substr(0, 4) == "gui/" &&
                                                     std::all_of(domain.begin() + 4, domain.end(), isDigit));
    // The allowed characters include no quote, space or slash, so a label can neither close the
    // single quotes around it nor add a further part to the "domain/label" target.
    const bool labelIsSafe = !label.empty() && std::all_of(label.begin(), label.end(), [&](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '.' || c == '_' || c == '@' ||
               c == '-';
    });
    if (!domainIsSafe || !labelIsSafe || plistPath.empty()) {
        return std::nullopt;
    }
    // The path is worked out before its folder is tested.
    // "/Library/LaunchAgents/../../etc/x.plist" turns into "/etc/x.plist" and is refused, although
    // the text as given begins with an allowed folder.
    const auto path = standardized(fs::path(plistPath));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; the same folder name further inside a path does not count.
    const bool inAllowedFolder =
        path.rfind("/Library/LaunchAgents/", 0) == 0 || path.rfind("/Library/LaunchDaemons/", 0) == 0;
    // The path ends up between single quotes in the command text, so a quote in it would end the
    // quoting early.
    if (!inAllowedFolder || !path.ends_with(".plist") || path.find_first_of("'\";") != std::string::npos) {
        return std::nullopt;
    }
    const std::string target = std::string(domain) + "/" + std::string(label);
    // The command is written for the launchd control tool at its usual place; it is built to be checked, and this
    // system never runs it (it has no such tool).
    const std::string launchctl = "/bin/launchctl";
    if (enabled) {
        // The shell gives && and || equal rank and reads them from the left. Without the
        // parentheses, a failed enable would be followed by true and the whole line would report
        // success.
        return launchctl + " enable '" + target + "' && (" + launchctl + " bootstrap '" + std::string(domain) + "' '" +
               path + "' || true)";
    }
    return launchctl + " disable '" + target + "' && (" + launchctl + " bootout '" + std::string(domain) + "' '" +
           path + "' || true)";
}

// Stricter than a plain file-name check because the name becomes an argument of the control tool.
// checkedUnitName and moveUserAgentToTrash both rely on it.
bool StartupItemsService::isSafeUnitName(std::string_view name) {
    const auto extension = platform::units::serviceExtension;
    // A name consisting of nothing but the extension is refused, so the name has at least one
    // character before it and front() below is never called on an empty view.
    if (name.size() > 255 || !name.ends_with(extension) || name.size() == extension.size() ||
        name.find("..") != std::string_view::npos) {
        return false;
    }
    auto isLetterOrDigit = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    // Requiring a letter or digit first keeps out names that start with "-", which the control
    // tool could take for an option.
    if (!isLetterOrDigit(name.front())) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [&](char c) {
        return isLetterOrDigit(c) || c == ':' || c == '_' || c == '.' || c == '@' || c == '-';
    });
}

// For user 501 this gives "gui/501", the form buildSafeAdminLaunchctlCommand accepts. Appending
// "/" and a label names a single job in that domain.
std::string StartupItemsService::userDomain() const {
    return "gui/" + std::to_string(settings_.userID);
}

// Separates two kinds of failure: none means that the tool could not be run and launchError says
// why, while a tool that ran and refused comes back as output with a non-zero status. Callers must
// look at both.
std::optional<SystemToolOutput> StartupItemsService::runChange(const fs::path& tool,
                                                               const std::vector<std::string>& arguments,
                                                               std::string* launchError) const {
    try {
        // An empty tool is the launchd control tool of a system that has none.
        if (tool.empty()) {
            throw ZorvProcessError::binaryNotFound("launchctl");
        }
        // Calling an empty std::function would throw as well, but with a message that does not
        // name the tool.
        if (!settings_.runChangeTool) {
            throw ZorvProcessError::binaryNotFound(tool.string());
        }
        return settings_.runChangeTool(tool, arguments);
    } catch (const std::exception& error) {
        // Callers pass null for follow-up steps whose failure they do not report.
        if (launchError != nullptr) {
            *launchError = error.what();
        }
        return std::nullopt;
    }
}

// Refuses what cannot be switched from here, then chooses by kind and file ending. The order
// matters: boot units and crontab jobs are turned away by their id before the path is looked at,
// so having a file does not make them switchable.
StartupToggleResult StartupItemsService::setEnabled(bool enabled, const StartupItem& item) const {
    if (item.id.starts_with(bootUnitIDPrefix)) {
        return failure(bootUnitMessage(item.displayName));
    }
    if (item.id.starts_with(rebootJobIDPrefix)) {
        return failure(rebootJobMessage(item.displayName));
    }
    if (item.managedInSystemSettingsOnly) {
        return failure(loginItemsOnlyMessage(item.displayName), true);
    }
    // The methods called below dereference item.plistPath without testing it again, so this check
    // has to stay ahead of the switch.
    if (!item.plistPath || item.plistPath->empty()) {
        return failure(noPlistMessage(item.displayName), true);
    }
    const std::string& path = *item.plistPath;
    // Within a kind the file ending decides the mechanism. A path that is neither an autostart
    // entry nor a service unit is treated as a launchd property list.
    switch (item.kind) {
    case StartupItemKind::smLoginHelper:
        return failure(managedBySettingsMessage(), true);
    case StartupItemKind::loginApp:
    case StartupItemKind::userAgent:
        if (isAutostartEntry(path)) {
            return toggleAutostartEntry(enabled, item);
        }
        if (isUnitFile(path)) {
            return toggleUserUnit(enabled, item, UnitScope::user);
        }
        // The fallback for the user's own items goes no further than the user's domain; a refusal
        // is returned as it is, and no administrator prompt follows.
        return toggleUserDomainLaunchItem(enabled, item.label, path, item.displayName);
    case StartupItemKind::globalAgent: {
        if (isAutostartEntry(path)) {
            // Everyone's autostart entry is switched for this user by a copy in the user's folder: no rights needed.
            return toggleAutostartEntry(enabled, item);
        }
        if (isUnitFile(path)) {
            // Tried without extra rights first, so the prompt appears only after a failure. If the
            // unit failed its name or folder check, the second call repeats that check with the
            // same scope and fails before it prompts.
            auto result = toggleUserUnit(enabled, item, UnitScope::globalUser);
            return result.succeeded ? result : toggleUnitWithAdminPrivileges(enabled, item, UnitScope::globalUser);
        }
        // The same two stages as for units. The administrator attempt keeps the user's own domain,
        // for example "gui/501", since the job is an agent and not a system daemon.
        auto result = toggleUserDomainLaunchItem(enabled, item.label, path, item.displayName);
        return result.succeeded ? result
                                : toggleWithAdminPrivileges(enabled, userDomain(), item.label, path, item.displayName);
    }
    // Machine-wide items have no unprivileged attempt; both branches go straight to the
    // administrator path.
    case StartupItemKind::systemDaemon:
        if (isUnitFile(path)) {
            return toggleUnitWithAdminPrivileges(enabled, item, UnitScope::system);
        }
        return toggleWithAdminPrivileges(enabled, "system", item.label, path, item.displayName);
    }
    // Reached only when the kind holds a value that none of the cases covers.
    return failure(invalidDescriptorMessage());
}

// Works in two steps: the override, which decides success or failure, and then loading or
// unloading, which affects only the wording of the message.
StartupToggleResult StartupItemsService::toggleUserDomainLaunchItem(bool enabled, const std::string& label,
                                                                    const std::string& plistPath,
                                                                    const std::string& displayName) const {
    const std::string verb = enabled ? "enable" : "disable";
    std::string launchError;
    // For user 501 and the label com.example.agent, the arguments are "enable" and
    // "gui/501/com.example.agent".
    auto output = runChange(settings_.launchctl, {verb, userDomain() + "/" + label}, &launchError);
    if (!output) {
        return failure(launchError);
    }
    if (output->exitStatus != 0) {
        return failure(refusalMessage(*output, "launchctl", verb));
    }
    // Loading or unloading now is a courtesy: the override above already holds for the next login. An
    // unload that succeeds stopped a loaded job.
    const auto now =
        runChange(settings_.launchctl, {enabled ? "bootstrap" : "bootout", userDomain(), plistPath}, nullptr);
    // Says "stopped" only if the item was being disabled, the unload could be run and it ended
    // with status 0. A failed load or unload still counts as success here.
    return success(userToggleMessage(enabled, displayName, !enabled && now && now->exitStatus == 0));
}

StartupToggleResult StartupItemsService::toggleWithAdminPrivileges(bool enabled, const std::string& domain,
                                                                   const std::string& label,
                                                                   const std::string& plistPath,
                                                                   const std::string& displayName) const {
    // The command text is thrown away; only its existence counts. What runs is the argument list
    // below, where the shell does not parse the values as code.
    if (!buildSafeAdminLaunchctlCommand(enabled, domain, label, plistPath)) {
        return failure(invalidDescriptorMessage());
    }
    if (settings_.launchctl.empty() || !platform::hasExecutePermission(settings_.launchctl)) {
        // Asking for a password would be pointless: the command cannot run.
        return failure(
            ZorvProcessError::binaryNotFound(settings_.launchctl.empty() ? "launchctl" : settings_.launchctl.string())
                .what());
    }
    // With "sh -c", the argument after the script becomes $0, which is what "sh" is for. The tool
    // is then $1, the verb $2, the target $3, the load or unload verb $4, the domain $5 and the
    // path $6. The order has to match launchctlScript. The path is standardised again so that it
    // is the one that was checked.
    return runAsAdministrator({platform::tools::shellExecutable().string(), "-c", launchctlScript, "sh",
                               settings_.launchctl.string(), enabled ? "enable" : "disable", domain + "/" + label,
                               enabled ? "bootstrap" : "bootout", domain, standardized(fs::path(plistPath))},
                              enabled, displayName);
}

StartupToggleResult StartupItemsService::runAsAdministrator(const std::vector<std::string>& command, bool enabled,
                                                            const std::string& displayName) const {
    return runAsAdministrator(command, adminToggleMessage(enabled, displayName), adminFailedMessage());
}

// Turns each outcome of the prompt into a message. The caller supplies the texts for success and
// for a failure without an explanation, so other actions than switching can use it too.
StartupToggleResult StartupItemsService::runAsAdministrator(const std::vector<std::string>& command,
                                                            std::string successMessage,
                                                            std::string failureMessage) const {
    if (!settings_.adminPrompt) {
        return failure(ZorvProcessError::binaryNotFound("pkexec").what());
    }
    const auto result = settings_.adminPrompt->run(command);
    // Only the finished case leaves the switch, so the exit code and the error output below are
    // read only when the command really ran.
    switch (result.outcome) {
    case platform::AdminCommandResult::Outcome::dismissed:
        return failure(cancelledMessage());
    case platform::AdminCommandResult::Outcome::unavailable:
        return failure(ZorvProcessError::binaryNotFound(result.description).what());
    case platform::AdminCommandResult::Outcome::failedToStart:
        return failure(result.description);
    case platform::AdminCommandResult::Outcome::noAgent:
        return failure(noAuthenticationAgentMessage());
    case platform::AdminCommandResult::Outcome::refused:
        return failure(adminPromptRefusedMessage());
    case platform::AdminCommandResult::Outcome::finished:
        break;
    }
    if (result.exitCode == 0) {
        return success(std::move(successMessage));
    }
    const auto error = text::trimmed(result.standardError);
    // The command did run here, but its error text may still report a cancellation. The search
    // ignores case and matches "Cancelled" as well as "canceled", and the user then sees the usual
    // cancellation message and not the raw text.
    if (error.find("-128") != std::string::npos || text::containsIgnoringCase(error, "cancel")) {
        return failure(cancelledMessage());
    }
    return failure(error.empty() ? std::move(failureMessage) : error);
}

// Dereferences item.plistPath, which setEnabled has checked. The entry is switched through the
// session's locations, not by running a tool.
StartupToggleResult StartupItemsService::toggleAutostartEntry(bool enabled, const StartupItem& item) const {
    using Kind = platform::autostart::SwitchOutcome::Kind;
    const auto outcome = platform::autostart::switchEntryForUser(settings_.session, *item.plistPath, enabled);
    switch (outcome.kind) {
    case Kind::notAnEntry:
        return failure(invalidDescriptorMessage());
    case Kind::failed:
        return failure(saveFailedMessage(outcome.error.message()));
    case Kind::switched:
        break;
    }
    // Nothing is stopped on this path, so the message leaves out the "stopped" wording even when
    // the item is disabled.
    return success(userToggleMessage(enabled, item.displayName));
}

// Ties the item's label to its file: the label must be a permitted name, equal the file's name,
// and the file must lie directly in a folder of the given scope. A unit from another scope or from
// a subfolder yields none, so a label cannot point the tool at a different unit than the path
// shows.
std::optional<std::string> StartupItemsService::checkedUnitName(const StartupItem& item, UnitScope scope) const {
    const auto& locations = settings_.session;
    const auto file = standardized(fs::path(*item.plistPath));
    std::vector<fs::path> folders;
    // The user scope has a single folder, the other two have lists; a match in one folder of the
    // list is enough.
    switch (scope) {
    case UnitScope::user:
        folders = {locations.userUnits};
        break;
    case UnitScope::globalUser:
        folders = locations.globalUserUnits;
        break;
    case UnitScope::system:
        folders = locations.systemUnits;
        break;
    }
    // The unit handed to the control tool is the file that was checked, by its plain name.
    if (!isSafeUnitName(item.label) || fs::path(file).filename() != item.label || !isDirectlyIn(file, folders)) {
        return std::nullopt;
    }
    return item.label;
}

// Switches the unit for the next login, asks whether it is running if it is being disabled, then
// starts or stops it. Only the first step can make the whole call fail.
StartupToggleResult StartupItemsService::toggleUserUnit(bool enabled, const StartupItem& item, UnitScope scope) const {
    const auto unit = checkedUnitName(item, scope);
    if (!unit) {
        return failure(invalidDescriptorMessage());
    }
    const std::string verb = enabled ? "enable" : "disable";
    std::string launchError;
    auto output =
        runChange(settings_.session.systemctl, platform::units::userSwitchArguments(enabled, *unit), &launchError);
    if (!output) {
        return failure(launchError);
    }
    if (output->exitStatus != 0) {
        return failure(refusalMessage(*output, "systemctl", verb));
    }
    // Stopping a unit that does not run succeeds too: whether it ran is asked first.
    bool wasRunning = false;
    if (!enabled) {
        // Has to come before the stop below, since afterwards the unit would no longer be active
        // and the answer would be lost. If the question itself cannot be asked, the unit counts as
        // not running.
        const auto active =
            runChange(settings_.session.systemctl, platform::units::userActiveArguments(*unit), nullptr);
        wasRunning = active && active->exitStatus == 0;
    }
    const auto now = runChange(settings_.session.systemctl, platform::units::userRunArguments(enabled, *unit), nullptr);
    // All three conditions are needed for "stopped": the unit was active, the stop could be run,
    // and it ended with status 0. When enabling, wasRunning stays false.
    return success(userToggleMessage(enabled, item.displayName, wasRunning && now && now->exitStatus == 0));
}

// Called with the scopes globalUser and system only; each gets its own command, while the checks
// and the messages are shared.
StartupToggleResult StartupItemsService::toggleUnitWithAdminPrivileges(bool enabled, const StartupItem& item,
                                                                       UnitScope scope) const {
    const auto unit = checkedUnitName(item, scope);
    if (!unit) {
        return failure(invalidDescriptorMessage());
    }
    const auto& systemctl = settings_.session.systemctl;
    // Tested before the prompt so that nobody is asked for a password for a tool that cannot be
    // executed.
    if (!platform::hasExecutePermission(systemctl)) {
        return failure(ZorvProcessError::binaryNotFound(systemctl.string()).what());
    }
    if (scope == UnitScope::globalUser) {
        return runAsAdministrator(platform::units::everyonesAdminCommand(systemctl, enabled, *unit), enabled,
                                  item.displayName);
    }
    return runAsAdministrator(platform::units::systemAdminCommand(systemctl, enabled, *unit), enabled,
                              item.displayName);
}

StartupToggleResult StartupItemsService::addLoginApp(const fs::path& app,
                                                     const std::optional<fs::path>& launchAgentsDirectory) const {
    // The result is written into the entry's command, so a path containing ".." is worked out once
    // here and not at login.
    const auto path = standardized(app);
    std::error_code error;
    // The overload with an error code does not throw: a path that cannot be examined gives false
    // and is reported as missing. An empty path is refused on its own, whatever it was
    // standardised to.
    if (app.empty() || !fs::exists(path, error)) {
        return failure(appMissingMessage());
    }
    const fs::path folder = launchAgentsDirectory ? *launchAgentsDirectory : settings_.session.userAutostart;
    // The stem drops only the last extension: "/opt/my.tool.sh" gives the name "my.tool", and the
    // label ends in "my-tool". The unchanged name is what the entry and the message show.
    const auto appName = fs::path(path).stem().string();
    const auto label = std::string(zorvKillManagedPrefix) + sanitizeIdentifierComponent(appName);
    // A desktop entry is an installed app: it is launched as such; any other file is run as it is.
    auto extension = fs::path(path).extension().string();
    // Lower-cased first, so an entry whose extension is written in capitals is launched as an app
    // too and not run as a program.
    const bool isApp = text::lowercased(extension) == platform::autostart::entryExtension;
    const std::vector<std::string> command =
        isApp ? std::vector<std::string>{settings_.desktopEntryLauncher.string(), "launch", path}
              : std::vector<std::string>{path};
    // The file is named after the label, so adding the same app again targets the same entry file.
    // The condition holds only when writing failed.
    if (auto writeError =
            platform::files::writeAtomically(folder / (label + std::string(platform::autostart::entryExtension)),
                                             platform::autostart::applicationEntry(appName, command))) {
        return failure(saveFailedMessage(writeError.message()));
    }
    // Autostart entries are read at the next login; nothing needs loading now.
    return success(addedMessage(appName));
}

// Accepts files below three of the user's own folders: launch agents, units and autostart. Each
// branch does its own switching off, and then all of them share the move at the end. Files
// elsewhere are refused before a tool runs.
StartupToggleResult StartupItemsService::moveUserAgentToTrash(const StartupItem& item) const {
    if (!item.plistPath || item.plistPath->empty()) {
        return failure(nothingToRemoveMessage());
    }
    const auto file = standardized(fs::path(*item.plistPath));
    const auto& locations = settings_.session;
    // The tests look at the standardised path, so ".." cannot make a file outside the folder
    // appear to lie below it.
    if (isBelow(file, settings_.userLaunchAgents)) {
        // Stopped and switched off first; when the move fails, the agent stays so and its file stays in place.
        runChange(settings_.launchctl, {"bootout", userDomain(), file}, nullptr);
        runChange(settings_.launchctl, {"disable", userDomain() + "/" + item.label}, nullptr);
    } else if (isBelow(file, locations.userUnits) && isUnitFile(file)) {
        // The name comes from the file and not from the item's label, so the unit that is stopped
        // is named like the file that is moved.
        const auto unit = fs::path(file).filename().string();
        if (!isSafeUnitName(unit)) {
            return failure(invalidDescriptorMessage());
        }
        // Stopped and disabled while the unit file is still in place, because the service manager
        // finds the unit through that file. Both results are ignored: a unit that was not running
        // or not enabled can still be moved.
        runChange(locations.systemctl, platform::units::userRunArguments(false, unit), nullptr);
        runChange(locations.systemctl, platform::units::userSwitchArguments(false, unit), nullptr);
    } else if (!isBelow(file, locations.userAutostart)) {
        // Also reached by a file below the units folder that is not a service unit. Autostart
        // entries pass this test and need no tool, since moving the file is enough to keep them
        // from starting at login.
        return failure(notUserAgentMessage());
    }
    // Without a Trash nothing is deleted in its place; the call fails with the system's own "not
    // supported" text and the file stays where it is.
    if (!settings_.trash) {
        return failure(std::make_error_code(std::errc::operation_not_supported).message());
    }
    const auto outcome = settings_.trash->moveToTrash(file);
    if (!outcome.moved) {
        return failure(outcome.errorDescription);
    }
    return success(trashedMessage(item.displayName));
}

} // namespace zorv
