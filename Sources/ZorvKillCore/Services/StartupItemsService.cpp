/*
 * Builds the list of startup items from launchd folders, session startup records and login helpers
 * inside app bundles. A load first asks launchctl what is disabled and what runs, then gathers the
 * sources in a fixed order and sorts the result. That order matters, because labels already seen
 * keep out later helpers and deep-scan records. The parsers are static and work from their
 * arguments, while the loading methods reach tools and the administrator prompt through the
 * settings. A launchctl query that fails gives an empty map, and loading goes on without it.
 */
#include "ZorvKillCore/Services/StartupItemsService.hpp"
#include "ZorvKillCore/Services/AdminPromptTexts.hpp"
#include "ZorvPlatform/AppLauncher.hpp"
#include "ZorvPlatform/ChildProcess.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvProcessRunner.hpp"
#include "ZorvKit/Utilities/ZorvPropertyList.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/InputText.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/SystemTools.hpp"
#include "ZorvPlatform/Workspace.hpp"

#include <algorithm>
#include <charconv>
#include <future>
#include <set>

namespace zorv {
namespace {

namespace fs = std::filesystem;

// Empty pieces are dropped, so "com..example" gives "com" and "example". The parts are views into
// `text`, which must outlive them.
std::vector<std::string_view> splitDropEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        auto at = text.find(separator);
        auto part = text.substr(0, at);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

// Splits at runs of white space.
std::vector<std::string_view> fields(std::string_view line) {
    // The parts are views into `line` and are valid only as long as its text.
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) {
            ++pos;
        }
        size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r') {
            ++pos;
        }
        if (pos > start) {
            out.push_back(line.substr(start, pos - start));
        }
    }
    return out;
}

// The last path component without its extension; a trailing "/" does not count.
std::string lastComponentWithoutExtension(std::string_view path) {
    // Stops at one character, so that "/" itself is not emptied.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    if (auto slash = path.rfind('/'); slash != std::string_view::npos && path.size() > 1) {
        path.remove_prefix(slash + 1);
    }
    // "/Applications/Foo.app/" ends up as "Foo". A dot in first place is no extension, so
    // ".profile" stays whole.
    if (auto dot = path.rfind('.'); dot != std::string_view::npos && dot > 0) {
        path = path.substr(0, dot);
    }
    return std::string(path);
}

// Returns the extension without its dot, so "Agent.PLIST" gives "plist" and callers can compare
// with a plain lower-case word.
std::string lowercaseExtension(const fs::path& path) {
    auto extension = path.extension().string();
    return extension.empty() ? std::string() : text::lowercased(std::string_view(extension).substr(1));
}

// The visible entries of a folder in the file system's order; none when it cannot be listed.
std::vector<fs::path> visibleEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    fs::directory_iterator iterator(folder, error);
    if (error) {
        return entries;
    }
    // A failure while advancing ends the listing; the entries gathered until then are still
    // returned.
    for (auto end = fs::directory_iterator(); iterator != end; iterator.increment(error)) {
        if (error) {
            break;
        }
        auto name = iterator->path().filename().string();
        if (!name.empty() && name.front() != '.') {
            entries.push_back(iterator->path());
        }
    }
    return entries;
}

// A path that cannot be examined counts as absent; the error code keeps the check from throwing.
bool pathExists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// Gives none for a file that cannot be read or parsed, and for one whose root is not a dictionary,
// so callers can look up keys in the result straight away.
std::optional<plist::Value> readPlistDictionary(const fs::path& file) {
    auto bytes = platform::files::read(file);
    if (!bytes) {
        return std::nullopt;
    }
    auto value = plist::parse(*bytes);
    if (!value || value->dictionary() == nullptr) {
        return std::nullopt;
    }
    return value;
}

// A missing key, a value that is not text and an empty text all give none, which lets callers
// chain fallbacks.
std::optional<std::string> nonEmptyText(const plist::Value& dictionary, std::string_view key) {
    const auto* value = dictionary.find(key);
    if (value == nullptr || value->string() == nullptr || value->string()->empty()) {
        return std::nullopt;
    }
    return *value->string();
}

// The administrator prompt starts its helper through the one child-process runner.
platform::AdminHelperExit runAdminHelper(const fs::path& program, const std::vector<std::string>& arguments) {
    const auto result = ZorvProcessRunner::run(program, arguments, std::nullopt, std::nullopt, true);
    return {result.exitCode, result.stderrString(), result.stdoutString()};
}

// Applications without a bundle identifier are left out, since the scans match running apps by
// identifier.
std::vector<std::pair<std::string, std::int32_t>> workspaceApplications() {
    std::vector<std::pair<std::string, std::int32_t>> apps;
    for (const auto& app : platform::makeWorkspace()->runningApplications("")) {
        if (app.bundleIdentifier) {
            apps.emplace_back(*app.bundleIdentifier, app.pid);
        }
    }
    return apps;
}

} // namespace

// The launchctl path is not set here and keeps the default of Settings; an empty path turns both
// launchctl queries off.
StartupItemsService::Settings StartupItemsService::Settings::standard() {
    Settings settings;
    const auto home = platform::paths::home();
    settings.userID = platform::host::ownUserID();
    settings.userLaunchAgents = home / "Library/LaunchAgents";
    settings.globalLaunchAgents = "/Library/LaunchAgents";
    settings.launchDaemons = "/Library/LaunchDaemons";
    settings.applicationFolders = {"/Applications", home / "Applications"};
    settings.session = platform::sessionStartupLocations();
    settings.runTool = makeSystemToolRunner();
    settings.runningApplications = workspaceApplications;
    settings.runChangeTool = makeChangeToolRunner();
    settings.adminPrompt = platform::makeAdminPrompt(runAdminHelper);
    settings.trash = platform::makeTrash();
    settings.launchDesktopEntry = launchDesktopEntryFile;
    return settings;
}

// Makes the launcher's callback into a blocking call that returns the launch error, or none on
// success. The wait has no time limit, so the launcher must call back exactly once, and not by way
// of the thread blocked here.
std::optional<std::string> StartupItemsService::launchDesktopEntryFile(const fs::path& entry) {
    auto error = std::make_shared<std::optional<std::string>>();
    auto finished = std::make_shared<std::promise<void>>();
    auto done = finished->get_future();
    // The callback holds its own shares of the result and the promise. It stores the error before
    // it fulfils the promise, so the error is in place when the wait returns.
    platform::makeAppLauncher()->openApplication(entry, [error, finished](std::optional<std::string> launchError) {
        *error = std::move(launchError);
        finished->set_value();
    });
    done.wait();
    return *error;
}

StartupItemsService::StartupItemsService() : StartupItemsService(Settings::standard()) {}

StartupItemsService::StartupItemsService(Settings settings) : settings_(std::move(settings)) {}

std::vector<StartupItem> StartupItemsService::loadAllStartupItems(bool includeBTM, std::string* deepScanShortfall,
                                                                  std::vector<UnreadStartupFile>* unread) const {
    // Agents run in the user's own domain, "gui/501" for user 501, so both agent folders are
    // judged by that map and the daemons by the system's.
    const std::string userDomain = "gui/" + std::to_string(settings_.userID);
    const auto userDisabled = fetchLaunchctlDisabledMap(userDomain);
    const auto systemDisabled = fetchLaunchctlDisabledMap("system");
    const auto runningLabels = fetchLaunchctlRunningPIDs();

    std::vector<StartupItem> items;
    std::set<std::string> seenLabels;
    // Adds every item, even when its label repeats an earlier one, and only notes the labels for
    // addUnseen. Two launchd files with the same label are thus both listed.
    auto append = [&](std::vector<StartupItem> found) {
        for (auto& item : found) {
            seenLabels.insert(text::lowercased(item.label));
            items.push_back(std::move(item));
        }
    };
    append(scanLaunchDirectory(settings_.userLaunchAgents, StartupItemKind::userAgent, userDisabled, runningLabels));
    append(
        scanLaunchDirectory(settings_.globalLaunchAgents, StartupItemKind::globalAgent, userDisabled, runningLabels));
    append(scanLaunchDirectory(settings_.launchDaemons, StartupItemKind::systemDaemon, systemDisabled, runningLabels));

    // Keys are lower-cased, as the session scan and the helper scan look identifiers up in lower
    // case.
    RunningMap runningByBundle;
    if (settings_.runningApplications) {
        for (const auto& [bundle, pid] : settings_.runningApplications()) {
            runningByBundle.emplace(text::lowercased(bundle),
                                    pid); // the first app keeps an identifier
        }
    }

    std::vector<UnreadStartupFile> unreadFiles;
    append(SessionStartupScanner(settings_.session, settings_.runTool).scan(runningByBundle, &unreadFiles));

    // The insertion does both the test and the marking: an item whose label is already known,
    // whatever its case, is dropped. Sources added this way must come after those they may repeat.
    auto addUnseen = [&](StartupItem item) {
        if (seenLabels.insert(text::lowercased(item.label)).second) {
            items.push_back(std::move(item));
        }
    };
    for (auto& helper : scanEmbeddedLoginHelpers(settings_.applicationFolders, runningByBundle, runningLabels)) {
        addUnseen(std::move(helper));
    }
    // Reading root's crontab can raise an administrator prompt, so it happens only when the deep
    // scan is asked for.
    if (includeBTM) {
        std::string shortfall;
        const auto rootCrontab = readRootCrontab(&shortfall);
        for (auto& record : SessionStartupScanner(settings_.session, settings_.runTool)
                                .scanDeep(runningByBundle, rootCrontab, &unreadFiles)) {
            addUnseen(std::move(record));
        }
        // Replaces the caller's text, with an empty one when nothing was missed. Without the deep
        // scan the caller's text is left as it was.
        if (deepScanShortfall != nullptr) {
            *deepScanShortfall = std::move(shortfall);
        }
    }

    if (unread != nullptr) {
        // The deep scan looks at the plain scan's folders again.
        std::set<std::string> seenFiles;
        // Each path is reported once, with the reason found first.
        for (auto& file : unreadFiles) {
            if (seenFiles.insert(file.path).second) {
                unread->push_back(std::move(file));
            }
        }
    }
    sortItems(items);
    return items;
}

// Enabled items come first, then the kinds by the numeric value of their enumerators, then the
// names without regard to case. Reordering the enumerators would therefore reorder the list. The
// sort is stable, so items equal in all three keep the order in which they were collected.
void StartupItemsService::sortItems(std::vector<StartupItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const StartupItem& a, const StartupItem& b) {
        if (a.isEnabled != b.isEnabled) {
            return a.isEnabled;
        }
        if (a.kind != b.kind) {
            return static_cast<int>(a.kind) < static_cast<int>(b.kind);
        }
        return text::compareLocalizedIgnoringCase(a.displayName, b.displayName) < 0;
    });
}

// Asks launchctl for the enabled or disabled overrides of one domain. When there is no tool or the
// command fails, the map is empty and each property list's own Disabled key decides.
StartupItemsService::DisabledMap StartupItemsService::fetchLaunchctlDisabledMap(const std::string& domain) const {
    if (!settings_.runTool || settings_.launchctl.empty()) {
        return {};
    }
    auto output = settings_.runTool(settings_.launchctl, {"print-disabled", domain});
    if (!output || output->exitStatus != 0) {
        return {};
    }
    return parseLaunchctlDisabledOutput(output->standardOutput);
}

// Maps the labels of running jobs to their PIDs. When the query fails the map is empty, and
// launchd items are then listed as not running.
StartupItemsService::RunningMap StartupItemsService::fetchLaunchctlRunningPIDs() const {
    if (!settings_.runTool || settings_.launchctl.empty()) {
        return {};
    }
    auto output = settings_.runTool(settings_.launchctl, {"list"});
    if (!output || output->exitStatus != 0) {
        return {};
    }
    return parseLaunchctlListOutput(output->standardOutput);
}

// Reads root's crontab through the administrator prompt. An empty result with `shortfall`
// untouched means nothing was missed; otherwise `shortfall` says why it was not read. The pointer
// must not be null, as the reason is written through it unchecked.
std::vector<platform::ReadCrontab> StartupItemsService::readRootCrontab(std::string* shortfall) const {
    const auto& crontab = settings_.session.crontab;
    // Root's own crontab is the user's crontab, which the scan reads anyway; without the tool there is nothing.
    if (settings_.userID == 0 || crontab.empty() || !platform::hasExecutePermission(crontab)) {
        return {};
    }
    const auto skipped = [shortfall](const std::string& reason) {
        *shortfall = zorvText("Root's crontab was not read: " + reason, "Root'un crontab'ı okunamadı: " + reason);
        return std::vector<platform::ReadCrontab>{};
    };
    if (!settings_.adminPrompt) {
        return skipped(ZorvProcessError::binaryNotFound("pkexec").what());
    }
    const auto result = settings_.adminPrompt->run({crontab.string(), "-l", "-u", "root"});
    // Only a finished command has an exit code worth judging; every other outcome ends here with
    // its own reason.
    switch (result.outcome) {
    case platform::AdminCommandResult::Outcome::dismissed:
        return skipped(zorvText("Administrator authorization cancelled.", "Yönetici doğrulaması iptal edildi."));
    case platform::AdminCommandResult::Outcome::unavailable:
        return skipped(ZorvProcessError::binaryNotFound(result.description).what());
    case platform::AdminCommandResult::Outcome::failedToStart:
        return skipped(result.description);
    case platform::AdminCommandResult::Outcome::noAgent:
        return skipped(noAuthenticationAgentMessage());
    case platform::AdminCommandResult::Outcome::refused:
        return skipped(adminPromptRefusedMessage());
    case platform::AdminCommandResult::Outcome::finished:
        break;
    }
    if (result.exitCode != 0) {
        // crontab says "no crontab for root" and fails when root has none: nothing to list, nothing missed.
        const auto error = text::trimmed(result.standardError);
        if (text::containsIgnoringCase(error, "no crontab")) {
            return {};
        }
        // A command that failed without an error text is reported by its exit code, so the reason
        // is not blank.
        return skipped(error.empty() ? "crontab -l -u root failed (" + std::to_string(result.exitCode) + ")" : error);
    }
    return {platform::ReadCrontab{"root", result.standardOutput}};
}

// Reads lines such as "com.example.agent" => disabled into a map where true means disabled. Lines
// without an arrow, such as headings and braces, are skipped. A value other than the four known
// words leaves the label out, so that the property list's own flag stands. If a label comes twice,
// the later line wins.
StartupItemsService::DisabledMap StartupItemsService::parseLaunchctlDisabledOutput(std::string_view text) {
    DisabledMap map;
    inputtext::forEachLine(text, [&](std::string_view raw) {
        auto line = inputtext::trimBlanks(raw);
        auto arrow = line.find("=>");
        if (arrow == std::string_view::npos) {
            return;
        }
        auto key = text::trimmed(line.substr(0, arrow));
        // The quotes around a label are removed because the map is searched with the bare label.
        while (!key.empty() && key.front() == '"') {
            key.erase(key.begin());
        }
        while (!key.empty() && key.back() == '"') {
            key.pop_back();
        }
        auto value = text::lowercased(text::trimmed(line.substr(arrow + 2)));
        if (key.empty()) {
            return;
        }
        if (value == "disabled" || value == "true") {
            map[key] = true;
        } else if (value == "enabled" || value == "false") {
            map[key] = false;
        }
    });
    return map;
}

// Expects the columns PID, status and label: "412 0 com.example.agent" maps that label to 412. The
// heading is skipped, and so is a job that is loaded but not running, which has "-" for its PID.
StartupItemsService::RunningMap StartupItemsService::parseLaunchctlListOutput(std::string_view text) {
    RunningMap map;
    inputtext::forEachLine(text, [&](std::string_view line) {
        auto parts = fields(line);
        if (parts.size() < 3 || parts[0] == "PID") {
            return;
        }
        std::int32_t pid = 0;
        auto [end, error] = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), pid);
        // The whole column must be a positive number; "12a" would parse as 12 but is refused, as
        // the parse stops before its end.
        if (error != std::errc() || end != parts[0].data() + parts[0].size() || pid <= 0) {
            return;
        }
        map[std::string(parts[2])] = pid;
    });
    return map;
}

std::vector<StartupItem> StartupItemsService::scanLaunchDirectory(const fs::path& folder, StartupItemKind kind,
                                                                  const DisabledMap& disabledMap,
                                                                  const RunningMap& runningLabels) const {
    std::vector<StartupItem> items;
    for (const auto& entry : visibleEntries(folder)) {
        if (lowercaseExtension(entry) != "plist") {
            continue;
        }
        // A property list that yields no item is passed over, and the rest of the folder is still
        // read.
        if (auto item = parseLaunchPlist(entry, kind, disabledMap, runningLabels)) {
            items.push_back(std::move(*item));
        }
    }
    return items;
}

// Builds an item from one launchd property list. The file gives the label, command and flags;
// `disabledMap` then overrides its Disabled key and `runningLabels` adds the PID. None is returned
// when the file holds no dictionary or the label is blank.
std::optional<StartupItem> StartupItemsService::parseLaunchPlist(const fs::path& file, StartupItemKind kind,
                                                                 const DisabledMap& disabledMap,
                                                                 const RunningMap& runningLabels) {
    auto plist = readPlistDictionary(file);
    if (!plist) {
        return std::nullopt;
    }
    StartupItem item;
    // A label that is absent or not text is replaced by the file's name without its extension. A
    // label that is present but blank is not replaced, and the file is then skipped.
    const auto* labelValue = plist->find("Label");
    item.label = labelValue != nullptr && labelValue->string() != nullptr ? text::trimmed(*labelValue->string())
                                                                          : text::repairUtf8(file.stem().string());
    if (item.label.empty()) {
        return std::nullopt;
    }

    if (const auto* arguments = plist->find("ProgramArguments");
        arguments != nullptr && arguments->array() != nullptr) {
        const auto& list = *arguments->array();
        // The test for an empty list is needed because all_of holds for one. A single argument
        // that is not text discards the whole list, since a command with a gap would mislead.
        bool allText = !list.empty() && std::all_of(list.begin(), list.end(),
                                                    [](const plist::Value& v) { return v.string() != nullptr; });
        if (allText) {
            for (const auto& argument : list) {
                item.programArguments.push_back(*argument.string());
            }
        }
    }
    // Program stands in only when no usable argument list was found.
    if (item.programArguments.empty()) {
        if (auto program = nonEmptyText(*plist, "Program")) {
            item.programArguments.push_back(*program);
        }
    }
    item.executablePath = resolveTargetExecutable(item.programArguments);

    // A label with the managed prefix is listed as a login app whichever folder it lies in. The
    // folder's own kind stays in `kind` and is used again for the administrator check.
    item.kind = std::string_view(item.label).starts_with(zorvKillManagedPrefix) ? StartupItemKind::loginApp : kind;

    bool disabled = false;
    if (const auto* flag = plist->find("Disabled"); flag != nullptr && flag->boolean() != nullptr) {
        disabled = *flag->boolean();
    }
    // launchctl's answer outranks the file: a job with Disabled set to true that launchctl reports
    // as enabled is listed as enabled.
    if (auto entry = disabledMap.find(item.label); entry != disabledMap.end()) {
        disabled = entry->second;
    }
    item.isEnabled = !disabled;

    if (const auto* flag = plist->find("RunAtLoad"); flag != nullptr && flag->boolean() != nullptr) {
        item.runAtLoad = *flag->boolean();
    }
    // A value that is neither a boolean nor a dictionary counts as not kept alive.
    if (const auto* keepAlive = plist->find("KeepAlive"); keepAlive != nullptr) {
        // A dictionary asks launchd to keep the job alive under conditions.
        item.keepAlive = keepAlive->boolean() != nullptr ? *keepAlive->boolean() : keepAlive->dictionary() != nullptr;
    }

    if (auto running = runningLabels.find(item.label); running != runningLabels.end()) {
        item.isRunning = true;
        item.runningPID = running->second;
    }

    item.displayName = deriveDisplayName(item.label, item.executablePath);
    item.developerName = deriveVendorHint(item.label);
    item.isExecutableMissing = item.executablePath && !pathExists(*item.executablePath);
    item.plistPath = platform::files::standardizedPath(file).string();
    // The id rests on the standardized path, so two files with the same label still get different
    // ids.
    item.id = std::string(rawValue(item.kind)) + ":" + *item.plistPath;
    // Uses the folder's kind rather than the item's: a managed item in a shared folder is listed
    // as a login app but still needs an administrator.
    item.requiresAdminToToggle = kind == StartupItemKind::globalAgent || kind == StartupItemKind::systemDaemon;
    return item;
}

// Finds what a command really starts. Usually that is its first argument, but for the opener it is
// the one after "-a": "open -a Foo" gives "Foo". An opener call without "-a", or with nothing
// after it, gives none, as does an empty command.
std::optional<std::string> StartupItemsService::resolveTargetExecutable(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return std::nullopt;
    }
    static const std::string opener = platform::tools::launchJobOpenerExecutable().string();
    if (arguments.front() != opener && arguments.front() != "open") {
        return arguments.front();
    }
    auto flag = std::find(arguments.begin(), arguments.end(), "-a");
    if (flag != arguments.end() && std::next(flag) != arguments.end()) {
        return *std::next(flag);
    }
    return std::nullopt;
}

// Picks a readable name, the executable's file name first. Shells and "open" are passed over, as
// they would give unrelated items the same name. Next comes the rest of a managed label, then the
// label's last two parts: "com.example.tool.helper" becomes "tool helper". A label of a single
// part is returned as it is.
std::string StartupItemsService::deriveDisplayName(std::string_view label,
                                                   const std::optional<std::string>& executablePath) {
    if (executablePath && !executablePath->empty()) {
        auto name = lastComponentWithoutExtension(*executablePath);
        if (!name.empty() && name != "sh" && name != "bash" && name != "zsh" && name != "open") {
            return name;
        }
    }
    if (std::string_view(label).starts_with(zorvKillManagedPrefix)) {
        return std::string(label.substr(zorvKillManagedPrefix.size()));
    }
    auto parts = splitDropEmpty(label, '.');
    if (parts.size() < 2) {
        return std::string(label);
    }
    return std::string(parts[parts.size() - 2]) + " " + std::string(parts.back());
}

// Takes the second part of a label in reverse domain form, "example" from "com.example.agent".
// With fewer than three parts there is no telling vendor from product, so none is given.
std::optional<std::string> StartupItemsService::deriveVendorHint(std::string_view label) {
    auto parts = splitDropEmpty(label, '.');
    if (parts.size() < 3) {
        return std::nullopt;
    }
    return text::capitalized(parts[1]);
}

// Looks inside each application for helper bundles in its LoginItems folder. Helpers without a
// readable Info.plist or an identifier are skipped, and those that remain are listed from their
// own bundle data along with the name of the application around them.
std::vector<StartupItem> StartupItemsService::scanEmbeddedLoginHelpers(const std::vector<fs::path>& folders,
                                                                       const RunningMap& runningByBundle,
                                                                       const RunningMap& runningLabels) {
    std::vector<StartupItem> helpers;
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        for (const auto& app : visibleEntries(folder)) {
            if (lowercaseExtension(app) != "app") {
                continue;
            }
            const auto appName = text::repairUtf8(app.stem().string());
            for (const auto& helper : visibleEntries(app / "Contents/Library/LoginItems")) {
                if (lowercaseExtension(helper) != "app") {
                    continue;
                }
                auto info = readPlistDictionary(helper / "Contents/Info.plist");
                if (!info) {
                    continue;
                }
                auto identifier = nonEmptyText(*info, "CFBundleIdentifier");
                // An identifier found in several applications or folders is taken only from the
                // first, compared without regard to case.
                if (!identifier || !seen.insert(text::lowercased(*identifier)).second) {
                    continue;
                }
                std::optional<std::int32_t> pid;
                // The running apps are searched first, in lower case like the map's keys. The
                // launchctl labels keep their case and have to match exactly.
                if (auto found = runningByBundle.find(text::lowercased(*identifier)); found != runningByBundle.end()) {
                    pid = found->second;
                } else if (auto label = runningLabels.find(*identifier); label != runningLabels.end()) {
                    pid = label->second;
                }
                if (!pid) {
                    continue; // helpers are listed only while they run
                }
                // The name falls back from the display name to the bundle name and then to the
                // file name, so it does not depend on either key being present.
                auto helperName = nonEmptyText(*info, "CFBundleDisplayName");
                if (!helperName) {
                    helperName = nonEmptyText(*info, "CFBundleName");
                }
                if (!helperName) {
                    helperName = text::repairUtf8(helper.stem().string());
                }
                auto path = platform::files::standardizedPath(helper).string();

                StartupItem item;
                item.id = "smhelper:" + *identifier;
                item.label = *identifier;
                // The application's name comes first, as helpers of different applications may
                // bear the same name.
                item.displayName = appName + " \u2014 " + *helperName;
                item.developerName = deriveVendorHint(*identifier);
                item.kind = StartupItemKind::smLoginHelper;
                item.isEnabled = true;
                item.isRunning = true;
                item.runningPID = pid;
                item.runAtLoad = true;
                item.executablePath = path;
                item.programArguments = {path};
                item.bundleIdentifier = identifier;
                item.managedInSystemSettingsOnly = true;
                helpers.push_back(std::move(item));
            }
        }
    }
    return helpers;
}

// Reads a listing made of sections per user, each holding blocks of "key: value" lines. The lines
// fill `block`; a new heading or the end of the text closes it through endBlock, which turns it
// into an item or drops it. Only blocks in the section of `currentUID` can become items.
std::vector<StartupItem> StartupItemsService::parseSfltoolDumpBTM(std::string_view text, std::uint32_t currentUID) {
    static constexpr std::array<std::string_view, 9> keptKeys{"UUID",
                                                              "Name",
                                                              "Developer Name",
                                                              "Type",
                                                              "Disposition",
                                                              "Identifier",
                                                              "URL",
                                                              "Executable Path",
                                                              "Bundle Identifier"};
    std::vector<StartupItem> items;
    std::map<std::string, std::string, std::less<>> block;
    // Stays empty until a section heading with a readable user id has been met, and blocks seen in
    // that state are dropped.
    std::optional<std::int64_t> sectionUID;

    auto value = [&](std::string_view key) -> std::optional<std::string> {
        auto found = block.find(key);
        return found == block.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    // Like `value`, but blank text and the listing's "(null)" count as absent too.
    auto cleaned = [&](std::string_view key) -> std::optional<std::string> {
        auto raw = value(key);
        if (!raw) {
            return std::nullopt;
        }
        auto text = text::trimmed(*raw);
        if (text.empty() || text == "(null)") {
            return std::nullopt;
        }
        return text;
    };
    // Closes the current block. The block is cleared whether or not it became an item, as its keys
    // would otherwise carry over into the next one.
    auto endBlock = [&] {
        auto type = value("Type");
        // Both ids are compared as signed 64-bit numbers, so a section for -2 is not mistaken for
        // the unsigned id 4294967294.
        if (sectionUID && *sectionUID == static_cast<std::int64_t>(currentUID) && type) {
            auto lowerType = text::lowercased(*type);
            std::optional<StartupItemKind> kind;
            // The type is matched by how it begins: "app (…)" is a login app, while "login item
            // (…)" and "agent (…)" are login helpers. "legacy agent (…)" and "daemon (…)" match
            // neither and give no item.
            if (lowerType == "app" || std::string_view(lowerType).starts_with("app ")) {
                kind = StartupItemKind::loginApp;
            } else if (std::string_view(lowerType).starts_with("login item") ||
                       std::string_view(lowerType).starts_with("agent ")) {
                kind = StartupItemKind::smLoginHelper;
            }
            auto disposition = text::lowercased(value("Disposition").value_or(""));
            // Both conditions must hold: "[enabled, allowed]" counts as enabled, "[enabled,
            // disallowed]" does not, and neither does "[disabled, allowed]", since "disabled" does
            // not contain "enabled".
            bool enabled =
                disposition.find("enabled") != std::string::npos && disposition.find("disallow") == std::string::npos;
            // Login apps are listed only while enabled; login helpers are kept either way, with
            // their state in isEnabled.
            if (kind && (enabled || *kind != StartupItemKind::loginApp)) {
                StartupItem item;
                auto identifier = value("Identifier");
                auto uuid = value("UUID");
                // The item's id is built from the label, so an empty one is avoided: the
                // identifier is tried first, then the UUID, then a random one. A random label
                // differs each time the same text is parsed.
                item.label = identifier && !identifier->empty() ? *identifier
                             : uuid && !uuid->empty()           ? *uuid
                                                                : ZorvUUID::random().string();
                item.executablePath = cleaned("Executable Path");
                if (!item.executablePath) {
                    item.executablePath = cleaned("URL");
                }
                // The name falls back to the executable's file name and then to the label.
                auto name = value("Name");
                if (name && !name->empty() && *name != "(null)") {
                    item.displayName = *name;
                } else if (item.executablePath && !lastComponentWithoutExtension(*item.executablePath).empty()) {
                    item.displayName = lastComponentWithoutExtension(*item.executablePath);
                } else {
                    item.displayName = item.label;
                }
                item.id = "btm:" + item.label;
                item.developerName = cleaned("Developer Name");
                item.bundleIdentifier = cleaned("Bundle Identifier");
                item.kind = *kind;
                item.isEnabled = enabled;
                item.runAtLoad = true;
                if (item.executablePath) {
                    item.programArguments = {*item.executablePath};
                    item.isExecutableMissing = !pathExists(*item.executablePath);
                }
                item.managedInSystemSettingsOnly = true;
                items.push_back(std::move(item));
            }
        }
        block.clear();
    };

    inputtext::forEachLine(text, [&](std::string_view raw) {
        auto line = inputtext::trimBlanks(raw);
        static constexpr std::string_view sectionPrefix = "Records for UID ";
        if (std::string_view(line).starts_with(sectionPrefix)) {
            // The open block still belongs to the previous section, so it is closed before that
            // section's user id is reset.
            endBlock();
            sectionUID.reset();
            auto parts = splitDropEmpty(line.substr(sectionPrefix.size()), ' ');
            if (!parts.empty()) {
                auto number = parts.front();
                // from_chars does not accept a leading plus sign, so it is removed first.
                if (!number.empty() && number.front() == '+') {
                    number.remove_prefix(1);
                }
                std::int64_t uid = 0;
                auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), uid);
                // The whole word must be a number. Otherwise the section keeps no user id, and its
                // blocks are left out.
                if (error == std::errc() && end == number.data() + number.size() && !number.empty()) {
                    sectionUID = uid;
                }
            }
            return;
        }
        // A line such as "#1:" begins the next block and so closes the one before it.
        if (std::string_view(line).starts_with("#") && std::string_view(line).ends_with(":")) {
            endBlock();
            return;
        }
        auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        auto key = inputtext::trimBlanks(line.substr(0, colon));
        // Keys outside the list are ignored, and a key repeated within a block keeps its last
        // value.
        if (std::find(keptKeys.begin(), keptKeys.end(), key) != keptKeys.end()) {
            block[std::string(key)] = std::string(inputtext::trimBlanks(line.substr(colon + 1)));
        }
    });
    // No heading follows the last block, so it is closed here.
    endBlock();
    return items;
}

// Returns text that can be shown in every case: the file itself when it is valid UTF-8 and begins
// with an XML declaration, otherwise its conversion to XML, which covers binary property lists. A
// file that cannot be read or converted, or whose conversion is not valid UTF-8, gives the message
// at the end.
std::string StartupItemsService::readPlistPreview(const std::string& path) const {
    if (auto bytes = platform::files::read(path)) {
        const bool isUtf8 = text::repairUtf8(*bytes) == *bytes;
        // The trimmed copy serves the test only, so white space before the declaration does not
        // matter and the file's text is returned unchanged.
        if (isUtf8 && std::string_view(text::trimmed(*bytes)).starts_with("<?xml")) {
            return *bytes;
        }
        if (auto xml = plist::convertToXML(*bytes); xml && text::repairUtf8(*xml) == *xml) {
            return *xml;
        }
    }
    return zorvText("Unable to read plist file.", "Plist dosyası okunamadı.");
}

} // namespace zorv
