#include "ZorvKillApp/Services/KillStudioSystemDesktop.hpp"
#include "ZorvKillApp/Services/LaunchedProgram.hpp"

#include "ZorvKillCore/Services/ScriptedProcessName.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/AppLauncher.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/DesktopEntry.hpp"
#include "ZorvPlatform/FileManager.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/SessionStartupLocations.hpp"

#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <exception>
#include <future>
#include <string_view>
#include <system_error>
#include <vector>

namespace zorv::app {

namespace {

// The file a desktop entry's program names, with its links resolved: a full path as it stands, a bare
// name as the session's $PATH finds it; none for a relative path or where no program file is found.
std::optional<std::string> programFile(const std::string& named) {
    std::vector<std::filesystem::path> candidates;
    if (named.empty()) {
        return std::nullopt;
    }
    if (named.find('/') != std::string::npos) {
        candidates.emplace_back(named);
    } else if (const char* searchPath = std::getenv("PATH")) {
        std::string_view rest(searchPath);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const auto folder = rest.substr(0, colon);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            if (folder.starts_with('/')) {
                candidates.push_back(std::filesystem::path(folder) / named);
            }
        }
    }
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (candidate.is_absolute() && platform::isExecutableFile(candidate)) {
            const auto resolved = std::filesystem::canonical(candidate, error);
            if (!error) {
                return resolved.string();
            }
        }
    }
    return std::nullopt;
}

// Opens `item` with xdg-open and waits a moment for its verdict. It ends at once with status 0 when
// the desktop's opener took the item, and with another status when nothing on this machine opens it
// (xdg-open says "no method available" and exits 3). One still running after the wait runs the
// item's program itself, in the foreground, so the item was opened; it is left to run, and reaped on
// `reapers` when it ends. Its outputs go to the null device, so the program it runs holds no pipe of
// ours. When `reapers` closes first (the app ends), xdg-open is asked to end, which leaves that
// program running.
bool openedWithDesktopOpener(const std::filesystem::path& item, std::chrono::milliseconds verdictWait,
                             ZorvWorkPool& reapers) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return false;
    }
    std::shared_ptr<platform::ChildProcess> child;
    try {
        platform::ChildProcessOptions options{opener.toStdString(), {item.string()}, {}, {}, false};
        options.discardOutput = true;
        child = platform::ChildProcess::spawn(options);
    } catch (const std::exception&) {
        return false;
    }
    auto verdict = std::make_shared<std::promise<bool>>();
    auto answer = verdict->get_future();
    const bool reaped = reapers.run([child, verdict, stop = reapers.stopToken()] {
        std::stop_callback onStop(stop, [child] { child->terminate(); });
        const auto status = child->wait();
        verdict->set_value(!status.signal && status.exitCode == 0);
    });
    if (!reaped) {
        return false; // the desktop is going: the child ends with its handle
    }
    if (answer.wait_for(verdictWait) == std::future_status::ready) {
        return answer.get();
    }
    return true;
}

} // namespace

void KillStudioSystemDesktop::setPanels(Panels panels) {
    std::lock_guard lock(mutex_);
    panels_ = std::move(panels);
}

std::optional<std::filesystem::path> KillStudioSystemDesktop::chooseSaveLocation(const FileRequest& request) {
    std::function<std::optional<std::filesystem::path>(const FileRequest&)> panel;
    {
        std::lock_guard lock(mutex_);
        panel = panels_.chooseSaveLocation;
    }
    return panel ? panel(request) : std::nullopt;
}

std::optional<std::filesystem::path> KillStudioSystemDesktop::chooseOpenLocation(const FileRequest& request) {
    std::function<std::optional<std::filesystem::path>(const FileRequest&)> panel;
    {
        std::lock_guard lock(mutex_);
        panel = panels_.chooseOpenLocation;
    }
    return panel ? panel(request) : std::nullopt;
}

void KillStudioSystemDesktop::copyText(const std::string& text) {
    std::function<void(const std::string&)> copy;
    {
        std::lock_guard lock(mutex_);
        copy = panels_.copyText;
    }
    if (copy) {
        copy(text);
    }
}

bool KillStudioSystemDesktop::revealInFileManager(const std::filesystem::path& path) {
    if (platform::FileManager::system()->showItems({path})) {
        return true;
    }
    // Without a file manager on the bus, the folder opens in whatever the desktop opens folders with, and
    // only when it has one: the opener would otherwise fall back to a web browser. Its verdict is read.
    return platform::folderOpener().has_value() &&
           openedWithDesktopOpener(path.parent_path(), openerVerdictWait_, reapers_);
}

void KillStudioSystemDesktop::openTerminal(const std::filesystem::path& folder) {
    startDetachedLaunch("x-terminal-emulator", {}, folder);
}

void KillStudioSystemDesktop::openApplication(const std::filesystem::path& application) {
    platform::makeAppLauncher()->openApplication(application, [](std::optional<std::string>) {});
}

KillStudioDesktop::OpenedStartupSettings KillStudioSystemDesktop::openStartupSettings() {
    using Kind = OpenedStartupSettings::Kind;
    struct Candidate {
        Kind kind;
        const char* program;
        std::vector<std::string> arguments;
    };
    // No desktop-wide way exists: each desktop has its own tool, found by name.
    const std::vector<Candidate> candidates{
        {Kind::startupTool, "gnome-session-properties", {}},
        {Kind::startupTool, "xfce4-session-settings", {}},
        {Kind::startupTool, "mate-session-properties", {}},
        {Kind::startupTool, "lxqt-config-session", {}},
        {Kind::startupTool, "systemsettings", {"kcm_autostart"}},
        {Kind::settingsApplication, "gnome-control-center", {}},
        {Kind::settingsApplication, "cinnamon-settings", {}},
        {Kind::settingsApplication, "xfce4-settings-manager", {}},
        {Kind::settingsApplication, "mate-control-center", {}},
        {Kind::settingsApplication, "lxqt-config", {}},
        {Kind::settingsApplication, "budgie-control-center", {}},
    };
    for (const auto& candidate : candidates) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(candidate.program));
        if (!found.isEmpty() && !startDetachedLaunch(found.toStdString(), candidate.arguments).has_value()) {
            return {candidate.kind, candidate.program, {}};
        }
    }
    // Last, the folder the entries live in, made first so there is something to open.
    const auto folder = platform::sessionStartupLocations().userAutostart;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The opener is asked only when the desktop has an application for folders (it would otherwise start a
    // web browser), and the toast names that application.
    if (const auto opener = platform::folderOpener();
        opener && openedWithDesktopOpener(folder, openerVerdictWait_, reapers_)) {
        return {Kind::autostartFolder, folder.string(), opener->name};
    }
    if (platform::FileManager::system()->showItems({folder})) {
        return {Kind::autostartFolder, folder.string(), {}};
    }
    return {};
}

std::optional<KillStudioDesktop::EntryProgram>
KillStudioSystemDesktop::programOfEntry(const std::filesystem::path& path) {
    if (text::asciiLowercased(path.extension().string()) != ".desktop") {
        return std::nullopt;
    }
    const auto contents = platform::files::read(path);
    if (!contents) {
        return std::nullopt;
    }
    const auto entry = platform::desktop::parseEntry(*contents);
    const auto command = platform::desktop::startedProgram(entry.command);
    const auto tryExec = platform::desktop::entryTextValue(*contents, "TryExec");
    const std::string named = tryExec && !tryExec->empty() ? *tryExec
                              : command.empty()            ? std::string()
                                                           : command.front();
    const auto program = programFile(named);
    if (!program) {
        return std::nullopt;
    }
    EntryProgram found{*program, std::nullopt};
    if (ScriptedProcessName::isInterpreter(std::filesystem::path(*program).filename().string())) {
        // The script Exec hands the interpreter, as a process running it names it.
        found.script = command.empty() ? std::nullopt : ScriptedProcessName::script(command);
        if (!found.script) {
            return std::nullopt;
        }
    }
    return found;
}

} // namespace zorv::app
