// Starting a startup item now, the way the session or the machine would start it.

#include "ZorvKillCore/Services/StartupItemsService.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvProcessRunner.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Autostart.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/SessionStartupCommands.hpp"

namespace zorv {
namespace {

namespace fs = std::filesystem;

std::string launchedMessage(const std::string& name) {
    return zorvText("Launched " + name, name + " başlatıldı");
}
std::string launchFailedMessage(const std::string& name, const std::string& reason) {
    return zorvText("Could not launch " + name + ": " + reason, name + " başlatılamadı: " + reason);
}
std::string notLaunchableMessage(const std::string& name) {
    return zorvText(name + " has no autostart entry or service unit to start it from.",
                    name + " için başlatılabilecek bir otomatik başlatma girdisi veya servis birimi yok.");
}

// An item without a path matches no ending, so a caller may dereference the path once this has
// returned true.
bool endsWith(const std::optional<std::string>& path, std::string_view ending) {
    return path && path->ends_with(ending);
}

std::string invalidUnitReason() {
    return zorvText("Invalid system service descriptor.", "Geçersiz sistem servisi yolu veya etiketi.");
}

// The first flag is the success: launchNow sets it only together with the launched message. The
// second stays false in both of its outcomes.
StartupToggleResult failure(std::string message) {
    return {false, false, std::move(message)};
}

// systemctl's own words when no service manager of the user runs speak of buses and processes; this
// says what is missing.
std::string noUserManagerReason() {
    return zorvText(
        "no systemd user instance runs in this session, so systemctl --user cannot start it.",
        "bu oturumda çalışan bir systemd kullanıcı örneği yok, bu yüzden systemctl --user onu başlatamıyor.");
}

// An empty path means there is no socket to judge by and counts as running, so systemctl's own
// error is then shown. The error_code overload keeps a failed lookup from throwing.
bool userManagerRuns(const fs::path& socket) {
    std::error_code error;
    return socket.empty() || fs::exists(socket, error);
}

} // namespace

// Looks at the same two endings as launchNow and must change with it. True means only that there
// is a way to try; launchNow can still fail on the unit name, a missing tool or the start itself.
bool StartupItemsService::canLaunchNow(const StartupItem& item) {
    return endsWith(item.plistPath, platform::autostart::entryExtension) ||
           endsWith(item.plistPath, platform::units::serviceExtension);
}

// The path's ending picks the way: a desktop entry goes to the launcher from the settings, a
// service unit to systemctl. The item's kind matters only for units, where it decides between an
// administrator's start and one in the user's session.
StartupToggleResult StartupItemsService::launchNow(const StartupItem& item) const {
    const std::string& name = item.displayName;
    if (endsWith(item.plistPath, platform::autostart::entryExtension)) {
        if (!settings_.launchDesktopEntry) {
            return failure(launchFailedMessage(name, ZorvProcessError::binaryNotFound("gio").what()));
        }
        // The launcher returns an error text, so an empty result is the success.
        if (auto error = settings_.launchDesktopEntry(*item.plistPath)) {
            return failure(launchFailedMessage(name, *error));
        }
        return {true, false, launchedMessage(name)};
    }
    if (!endsWith(item.plistPath, platform::units::serviceExtension)) {
        return failure(notLaunchableMessage(name));
    }
    const auto& systemctl = settings_.session.systemctl;
    if (item.kind == StartupItemKind::systemDaemon) {
        // The name is checked before anything runs: without a valid one no administrator prompt
        // appears and no command is built.
        const auto unit = checkedUnitName(item, UnitScope::system);
        if (!unit) {
            return failure(launchFailedMessage(name, invalidUnitReason()));
        }
        // Tested before the prompt, so nobody is asked to authorize a command whose tool cannot be
        // run.
        if (!platform::hasExecutePermission(systemctl)) {
            return failure(launchFailedMessage(name, ZorvProcessError::binaryNotFound(systemctl.string()).what()));
        }
        // The prompt's own outcome (dismissed, unavailable) or the tool's error is the reason shown.
        return runAsAdministrator(platform::units::systemStartCommand(systemctl, *unit), launchedMessage(name),
                                  launchFailedMessage(name, "systemctl start failed"));
    }
    // The scope is used only to check the unit name; units of both scopes are then started with
    // the same user arguments.
    const auto scope = item.kind == StartupItemKind::userAgent || item.kind == StartupItemKind::loginApp
                           ? UnitScope::user
                           : UnitScope::globalUser;
    const auto unit = checkedUnitName(item, scope);
    if (!unit) {
        return failure(launchFailedMessage(name, invalidUnitReason()));
    }
    std::string launchError;
    auto output = runChange(systemctl, platform::units::userRunArguments(true, *unit), &launchError);
    const bool started = output && output->exitStatus == 0;
    // The socket is consulted only after a failed start, so a successful one never depends on it.
    // This comes before the two checks below because its reason replaces theirs.
    if (!started && !userManagerRuns(settings_.session.userManagerSocket)) {
        return failure(launchFailedMessage(name, noUserManagerReason()));
    }
    if (!output) {
        return failure(launchFailedMessage(name, launchError));
    }
    // The tool's own words are preferred. With blank error output and exit status 5 the reason
    // reads "systemctl start failed (5)".
    if (output->exitStatus != 0) {
        auto reason = text::trimmed(output->standardError);
        return failure(launchFailedMessage(
            name, reason.empty() ? "systemctl start failed (" + std::to_string(output->exitStatus) + ")" : reason));
    }
    return {true, false, launchedMessage(name)};
}

} // namespace zorv
