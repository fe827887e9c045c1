/*
 * Gathers what Linux starts on its own at login or at boot, as one list of records. The plain scan
 * reads autostart entries and service units. It lets an earlier folder hide a same-named file in a
 * later one, asks systemctl which units are switched on, and last asks it for the process of each
 * unit it listed. The deep scan adds the default autostart folder, the units that boot targets
 * pull in and the @reboot lines of crontabs. Folders that cannot be opened add nothing, and when
 * systemctl gives no answer the links in the unit folders decide instead.
 */
#include "ZorvPlatform/SessionStartup.hpp"

#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/DesktopEntry.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/linux/SessionStartupFiles.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

namespace zorv::platform {
namespace {

namespace fs = std::filesystem;

// The visible entries of a folder with the given extension, by name so scans repeat exactly.
std::vector<fs::path> listFolder(const fs::path& folder, std::string_view extension) {
    // A folder that is missing or cannot be opened gives an empty list, so callers can pass
    // optional locations without checking them first.
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator iterator(folder, error);
    if (error) {
        return files;
    }
    // Stepping with an error code instead of the throwing ++ means a failure halfway keeps the
    // names found so far and does not end the scan.
    for (auto end = fs::directory_iterator(); iterator != end; iterator.increment(error)) {
        if (error) {
            break;
        }
        auto name = iterator->path().filename().string();
        if (!name.empty() && name.front() != '.' && std::string_view(name).ends_with(extension)) {
            files.push_back(iterator->path());
        }
    }
    // A directory is read in no fixed order, so without the sort both the order of records and the
    // order in which names are claimed could change between runs.
    std::sort(files.begin(), files.end());
    return files;
}

// A unit found in a folder: its own file, or a link that masks it.
struct UnitCandidate {
    // The full file name with its .service ending. It is the key into the systemctl state and
    // process maps, so it must stay exactly as systemctl prints it.
    std::string name;
    fs::path file;
    // Set when the file is a link to /dev/null; unitRecords makes no record for such a unit.
    bool masked = false;
};

// Service units of the folders, the first folder's file winning over later ones of the same name. Templates cannot
// start on their own and aliases are listed under their real name; both are left out.
void collectUnits(const std::vector<fs::path>& folders, std::set<std::string>& seen, std::vector<UnitCandidate>& out) {
    // The caller owns the set of seen names and can pass it to several calls. That is how a unit
    // in the user's folder hides a system-wide one although they go to different lists.
    for (const auto& folder : folders) {
        for (const auto& file : listFolder(folder, ".service")) {
            auto name = file.filename().string();
            if (std::string_view(name).ends_with("@.service") || !seen.insert(name).second) {
                continue;
            }
            std::error_code error;
            // symlink_status looks at the link itself. Plain status would follow it, and neither
            // masks nor aliases could be told from ordinary files.
            if (fs::is_symlink(fs::symlink_status(file, error))) {
                auto target = fs::read_symlink(file, error);
                if (error) {
                    continue;
                }
                if (target == "/dev/null") {
                    out.push_back({name, file, true});
                    continue;
                }
                // A link keeps its place only if its target has the same file name: foo.service
                // leading to /opt/foo/foo.service is kept, while bar.service leading to
                // foo.service is an alias and is dropped.
                if (target.filename().string() != name) {
                    continue;
                }
            }
            out.push_back({name, file, false});
        }
    }
}

// Whether a *.wants, *.requires or *.upholds folder of one of the administrator folders links the unit.
bool isLinkedForStart(const std::vector<fs::path>& configFolders, const std::string& name) {
    // Looks in every dependency folder for an entry with the unit's name, such as
    // multi-user.target.wants/foo.service, and stops at the first hit. This stands in for
    // systemctl when it has no state for the unit.
    for (const auto& folder : configFolders) {
        std::error_code error;
        fs::directory_iterator iterator(folder, error);
        if (error) {
            continue;
        }
        for (auto end = fs::directory_iterator(); iterator != end; iterator.increment(error)) {
            if (error) {
                break;
            }
            auto dependency = iterator->path().filename().string();
            if (!std::string_view(dependency).ends_with(".wants") &&
                !std::string_view(dependency).ends_with(".requires") &&
                !std::string_view(dependency).ends_with(".upholds")) {
                continue;
            }
            std::error_code linkError;
            // Tests the link and not its target, so a link counts even when the file it leads to
            // is not there.
            if (fs::exists(fs::symlink_status(iterator->path() / name, linkError))) {
                return true;
            }
        }
    }
    return false;
}

// Why a listed file could not be read, as a clause after its path; none when it is simply gone (removed
// since its folder was listed). A link whose target is not there is named: it stands in the folder all
// the same, so passing over it would pass for nothing being there.
std::optional<std::string> unreadReason(const fs::path& file, const files::ReadFailure& why) {
    // Any failure other than a missing file, such as a refused permission, is worth reporting as
    // it stands.
    if (why.error != std::errc::no_such_file_or_directory) {
        return why.description();
    }
    std::error_code error;
    // Opening a link whose target is gone also fails with "no such file", so the entry itself has
    // to be checked to tell a broken link from a file that was removed.
    if (!fs::is_symlink(fs::symlink_status(file, error))) {
        return std::nullopt;
    }
    // The target is shown as the link stores it, which may be a relative path. If the link cannot
    // be read either, the first failure is the reason given.
    const auto target = fs::read_symlink(file, error);
    return error ? why.description() : "is a link to " + target.string() + ", which does not exist";
}

// Whether a unit whose file could not be read would be listed, as far as that can be told without the
// file: by the service manager's state, else by the links that enable it. A unit of the user's that
// neither tells about is listed, as its file may have made it one that can be switched on.
bool mayListUnread(const std::string& name, SessionStartupSource source,
                   const std::map<std::string, std::string>& states, const std::vector<fs::path>& configFolders) {
    // Follows the same rules as unitRecords and has to change together with it. A "static" unit is
    // refused from any source. A "disabled" one is refused as a system unit but accepted as a user
    // unit. A user unit with neither state nor link is accepted, because its [Install] section
    // cannot be read.
    bool enabled = false;
    if (auto state = states.find(name); state != states.end()) {
        const std::string_view value = state->second;
        enabled = value.starts_with("enabled");
        if (!enabled && value != "disabled" && !value.starts_with("linked")) {
            return false;
        }
    } else {
        enabled = isLinkedForStart(configFolders, name);
    }
    return enabled || source != SessionStartupSource::systemUnit;
}

// Turns an empty text into no value, so that a record's title is either real text or absent.
std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty() ? text : std::nullopt;
}

// The scan of one set of locations, with the tool that answers for the units.
class Scan {
public:
    // Keeps references and copies nothing, so the locations and the tool must outlive the Scan.
    Scan(const SessionStartupLocations& locations, const ToolRunner& runTool)
        : locations_(locations), runTool_(runTool) {}

    std::vector<SessionStartupRecord> run() const;
    std::vector<SessionStartupRecord> runDeep(const std::vector<ReadCrontab>& readCrontabs) const;

private:
    // Selects which service manager systemctl talks to: user adds --user, system adds no option.
    enum class Scope { system, user };

    std::optional<std::string> resolveExecutable(const std::string& command) const;
    void setCommand(SessionStartupRecord& record, std::vector<std::string> command) const;
    std::optional<SessionStartupRecord> entryRecord(const fs::path& file, SessionStartupSource source) const;
    std::vector<SessionStartupRecord> unitRecords(const std::vector<UnitCandidate>& candidates,
                                                  SessionStartupSource source,
                                                  const std::map<std::string, std::string>& states,
                                                  const std::vector<fs::path>& configFolders) const;
    std::map<std::string, std::string> unitFileStates(Scope scope) const;
    std::map<std::string, std::int32_t> mainProcesses(Scope scope, const std::vector<std::string>& units) const;
    std::vector<SessionStartupRecord> bootUnits() const;
    void addRebootJobs(std::vector<SessionStartupRecord>& out, std::string_view text, bool withUserColumn,
                       const std::string& where, const std::optional<fs::path>& file) const;

    const SessionStartupLocations& locations_;
    const ToolRunner& runTool_;
};

// A command with a slash is returned unchecked, since it is already a path. A bare name is looked
// up folder by folder, and the first folder where it has execute permission wins. No value means
// that no folder has it.
std::optional<std::string> Scan::resolveExecutable(const std::string& command) const {
    if (command.find('/') != std::string::npos) {
        return command;
    }
    for (const auto& folder : locations_.executableSearchPath) {
        if (hasExecutePermission(folder / command)) {
            return (folder / command).string();
        }
    }
    return std::nullopt;
}

// Fills in the command, the path of its program and whether that program is missing. With no
// program to start, the path and the missing flag keep the values the record came with.
void Scan::setCommand(SessionStartupRecord& record, std::vector<std::string> command) const {
    record.command = std::move(command);
    // The program is what runs, not the `env` that sets its variables first.
    const auto started = desktop::startedProgram(record.command);
    if (started.empty()) {
        return;
    }
    auto resolved = resolveExecutable(started.front());
    // A name that was not found is kept as it was written, so the record still shows what was
    // meant to run while the next check marks it missing.
    record.executablePath = resolved.value_or(started.front());
    std::error_code error;
    // A bare name was already tested during the lookup, but a command with a slash was not, so its
    // existence is checked here.
    record.isExecutableMissing = !resolved || !fs::exists(*resolved, error);
}

// Gives a full record for a readable application entry, a record with only a reason for one that
// cannot be read, and nothing for one that is gone or has another type.
std::optional<SessionStartupRecord> Scan::entryRecord(const fs::path& file, SessionStartupSource source) const {
    SessionStartupRecord record;
    record.source = source;
    record.name = file.filename().string();
    record.file = files::standardizedPath(file);
    files::ReadFailure why;
    auto contents = files::read(file, why);
    if (!contents) {
        // An entry removed since the folder was listed is simply gone; any other is named with the reason,
        // so a pipe, a device or a broken link in an entry's place does not pass for nothing at all.
        record.unreadReason = unreadReason(file, why);
        return record.unreadReason ? std::optional<SessionStartupRecord>(std::move(record)) : std::nullopt;
    }
    auto entry = desktop::parseEntry(*contents);
    // An entry without a type is taken as an application; only one that names a different type is
    // dropped.
    if (entry.type && *entry.type != "Application") {
        return std::nullopt;
    }
    record.title = nonEmpty(entry.name);
    record.isEnabled = entry.isEnabled();
    setCommand(record, std::move(entry.command));
    return record;
}

// Turns candidates into records, keeping their order. The state from systemctl has the first say,
// and the links and the [Install] section count only for units it did not mention. So
// "enabled-runtime" is listed as on, "disabled" is listed as off for user units only, and "static"
// is not listed.
std::vector<SessionStartupRecord> Scan::unitRecords(const std::vector<UnitCandidate>& candidates,
                                                    SessionStartupSource source,
                                                    const std::map<std::string, std::string>& states,
                                                    const std::vector<fs::path>& configFolders) const {
    std::vector<SessionStartupRecord> found;
    for (const auto& candidate : candidates) {
        if (candidate.masked) {
            continue;
        }
        files::ReadFailure why;
        // The file is read before the state is looked at, because the title, the command and the
        // restart rule come from it, and so does the installable flag used when there is no state.
        auto contents = files::read(candidate.file, why);
        if (!contents) {
            // Named with the reason, as an unreadable entry is, unless it would not be listed anyway.
            auto reason = unreadReason(candidate.file, why);
            if (reason && mayListUnread(candidate.name, source, states, configFolders)) {
                SessionStartupRecord record;
                record.source = source;
                record.name = candidate.name;
                record.file = files::standardizedPath(candidate.file);
                record.unreadReason = std::move(reason);
                found.push_back(std::move(record));
            }
            continue;
        }
        auto unit = sessionstartup::parseUnitFile(*contents);
        bool enabled = false;
        if (auto state = states.find(candidate.name); state != states.end()) {
            // Only units that can be switched on or off are startup items; static, indirect, generated and masked
            // ones are started by something else or not at all.
            const auto& value = state->second;
            if (std::string_view(value).starts_with("enabled")) {
                enabled = true;
            } else if (value != "disabled" && !std::string_view(value).starts_with("linked")) {
                continue;
            }
        } else {
            // Without a state, a link means the unit is on. An unlinked unit is still listed as
            // off if its [Install] section says it could be switched on.
            enabled = isLinkedForStart(configFolders, candidate.name);
            if (!enabled && !unit.installable) {
                continue;
            }
        }
        // System units that are off are left out, while user units that are off stay in the list.
        if (!enabled && source == SessionStartupSource::systemUnit) {
            continue;
        }
        SessionStartupRecord record;
        record.source = source;
        record.name = candidate.name;
        record.file = files::standardizedPath(candidate.file);
        record.title = nonEmpty(unit.description);
        record.isEnabled = enabled;
        record.restarts = unit.restarts;
        setCommand(record, std::move(unit.command));
        found.push_back(std::move(record));
    }
    return found;
}

// Asks systemctl for the state of every service unit file. An empty map means that nothing is
// known, not that everything is off: it is what sends unitRecords to the links. It comes back when
// there is no tool runner, when systemctl cannot be executed and when the call fails.
std::map<std::string, std::string> Scan::unitFileStates(Scope scope) const {
    if (!runTool_ || !hasExecutePermission(locations_.systemctl)) {
        return {};
    }
    std::vector<std::string> arguments;
    if (scope == Scope::user) {
        arguments.emplace_back("--user");
    }
    for (const char* argument : {"list-unit-files", "--type=service", "--no-legend", "--no-pager"}) {
        arguments.emplace_back(argument);
    }
    auto output = runTool_(locations_.systemctl, arguments);
    if (!output || output->exitStatus != 0) {
        return {};
    }
    return sessionstartup::parseSystemctlUnitFiles(output->standardOutput);
}

// Maps unit names to main process IDs with a single systemctl call for the whole list. Units that
// are not running are absent from the map.
std::map<std::string, std::int32_t> Scan::mainProcesses(Scope scope, const std::vector<std::string>& units) const {
    // The check for an empty list matters: "systemctl show" without a unit prints the properties
    // of the manager itself.
    if (units.empty() || !runTool_ || !hasExecutePermission(locations_.systemctl)) {
        return {};
    }
    std::vector<std::string> arguments;
    if (scope == Scope::user) {
        arguments.emplace_back("--user");
    }
    // Id is requested along with MainPID so that each answer can be matched to its unit. The
    // closing "--" keeps a unit name that begins with a dash from being read as an option.
    for (const char* argument : {"show", "--property=Id,MainPID", "--no-pager", "--"}) {
        arguments.emplace_back(argument);
    }
    arguments.insert(arguments.end(), units.begin(), units.end());
    auto output = runTool_(locations_.systemctl, arguments);
    // Without a running service manager the tool fails; the units then count as not running.
    if (!output || output->exitStatus != 0) {
        return {};
    }
    return sessionstartup::parseSystemctlShow(output->standardOutput);
}

// Runs in a fixed order: files first, then states, then processes, since only units that made it
// into a list are asked about. The lists are joined at the end, with the user's own entries and
// units ahead of those set up for everyone and the system's last.
std::vector<SessionStartupRecord> Scan::run() const {
    // Autostart entries: a user's file hides the system-wide file of the same name.
    std::set<std::string> seenEntries;
    std::vector<SessionStartupRecord> userEntries;
    std::vector<SessionStartupRecord> everyonesEntries;
    for (const auto& file : listFolder(locations_.userAutostart, ".desktop")) {
        // The name is claimed even if the file gives no record. A user's entry can thus hide the
        // system-wide one while not being listed itself.
        seenEntries.insert(file.filename().string());
        if (auto record = entryRecord(file, SessionStartupSource::userEntry)) {
            userEntries.push_back(std::move(*record));
        }
    }
    for (const auto& folder : locations_.globalAutostart) {
        for (const auto& file : listFolder(folder, ".desktop")) {
            // The same set also works between the system-wide folders, so the earlier folder wins
            // there too.
            if (!seenEntries.insert(file.filename().string()).second) {
                continue;
            }
            if (auto record = entryRecord(file, SessionStartupSource::everyonesEntry)) {
                everyonesEntries.push_back(std::move(*record));
            }
        }
    }

    // Units: the user's folder first, then the system-wide user folders, then the system's.
    std::set<std::string> seenUserUnits;
    std::vector<UnitCandidate> userUnits;
    std::vector<UnitCandidate> globalUserUnits;
    // Both calls share one set of names, so the user's folder must be collected first for its
    // units to win.
    collectUnits({locations_.userUnits}, seenUserUnits, userUnits);
    collectUnits(locations_.globalUserUnits, seenUserUnits, globalUserUnits);
    // A separate set, because the system manager and the user manager each have their own units
    // and the same name may exist in both.
    std::set<std::string> seenSystemUnits;
    std::vector<UnitCandidate> systemUnits;
    collectUnits(locations_.systemUnits, seenSystemUnits, systemUnits);

    // Only the first folder of each list is searched for enabling links, along with the user's own
    // folder, so the order of folders in the locations matters here as well.
    std::vector<fs::path> userConfigFolders{locations_.userUnits};
    if (!locations_.globalUserUnits.empty()) {
        userConfigFolders.push_back(locations_.globalUserUnits.front());
    }
    std::vector<fs::path> systemConfigFolders;
    if (!locations_.systemUnits.empty()) {
        systemConfigFolders.push_back(locations_.systemUnits.front());
    }

    // One answer from the user manager serves both the user's units and those for everyone, as the
    // same manager runs them.
    const auto userStates = unitFileStates(Scope::user);
    auto userAgents = unitRecords(userUnits, SessionStartupSource::userUnit, userStates, userConfigFolders);
    auto globalAgents =
        unitRecords(globalUserUnits, SessionStartupSource::everyonesUserUnit, userStates, userConfigFolders);
    auto daemons =
        unitRecords(systemUnits, SessionStartupSource::systemUnit, unitFileStates(Scope::system), systemConfigFolders);

    // Matches records to processes by unit name. A record without a match keeps its process ID
    // unset.
    auto fillRunning = [](std::vector<SessionStartupRecord>& list, const std::map<std::string, std::int32_t>& running) {
        for (auto& record : list) {
            if (auto found = running.find(record.name); found != running.end()) {
                record.runningPID = found->second;
            }
        }
    };
    std::vector<std::string> userUnitNames;
    for (const auto* list : {&userAgents, &globalAgents}) {
        for (const auto& record : *list) {
            userUnitNames.push_back(record.name);
        }
    }
    // Both user lists are asked about in one call, which works because their names cannot overlap
    // after the shared set above.
    auto userRunning = mainProcesses(Scope::user, userUnitNames);
    fillRunning(userAgents, userRunning);
    fillRunning(globalAgents, userRunning);
    std::vector<std::string> daemonNames;
    for (const auto& record : daemons) {
        daemonNames.push_back(record.name);
    }
    fillRunning(daemons, mainProcesses(Scope::system, daemonNames));

    std::vector<SessionStartupRecord> records;
    // Records are moved out, so the separate lists must not be used after this loop.
    for (auto* list : {&userEntries, &userAgents, &everyonesEntries, &globalAgents, &daemons}) {
        for (auto& record : *list) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

// The units that a target of the folders pulls in: links in its *.target.wants and *.target.requires
// folders, by name, with the file each link leads to.
std::map<std::string, fs::path> unitsPulledByTargets(const std::vector<fs::path>& folders) {
    std::map<std::string, fs::path> pulled;
    for (const auto& folder : folders) {
        std::error_code error;
        fs::directory_iterator iterator(folder, error);
        if (error) {
            continue;
        }
        // Dependency folders are gathered and sorted before any link is taken, because the first
        // link of a name wins and the order of a directory is not fixed.
        std::vector<fs::path> dependencies;
        for (auto end = fs::directory_iterator(); iterator != end; iterator.increment(error)) {
            if (error) {
                break;
            }
            auto name = iterator->path().filename().string();
            if (std::string_view(name).ends_with(".target.wants") ||
                std::string_view(name).ends_with(".target.requires")) {
                dependencies.push_back(iterator->path());
            }
        }
        std::sort(dependencies.begin(), dependencies.end());
        for (const auto& dependency : dependencies) {
            for (const auto& link : listFolder(dependency, ".service")) {
                std::error_code linkError;
                // Follows the whole chain of links to the real file. This fails for a broken link,
                // which is then left out.
                auto target = fs::canonical(link, linkError);
                if (!linkError) {
                    // emplace does not replace an existing key, so the earlier folder's link stays
                    // when several targets pull in the same unit.
                    pulled.emplace(link.filename().string(), target);
                }
            }
        }
    }
    return pulled;
}

// Lists units by the links that pull them in, without asking systemctl for states, so units with
// no [Install] section appear too. The generated folders come last and therefore lose to the
// configured ones on equal names.
std::vector<SessionStartupRecord> Scan::bootUnits() const {
    std::vector<fs::path> folders = locations_.systemUnits;
    folders.insert(folders.end(), locations_.generatedSystemUnits.begin(), locations_.generatedSystemUnits.end());
    std::vector<SessionStartupRecord> found;
    for (const auto& [name, file] : unitsPulledByTargets(folders)) {
        std::error_code error;
        if (fs::read_symlink(file, error) == "/dev/null" || file == "/dev/null") {
            continue; // masked
        }
        auto contents = files::read(file);
        // A unit that cannot be read is passed over here, with no record of the reason, unlike in
        // unitRecords.
        if (!contents) {
            continue;
        }
        auto unit = sessionstartup::parseUnitFile(*contents);
        SessionStartupRecord record;
        record.source = SessionStartupSource::bootUnit;
        record.name = name;
        record.file = files::standardizedPath(file);
        record.title = nonEmpty(unit.description);
        record.isEnabled = true; // a target pulls it in at every boot
        record.restarts = unit.restarts;
        setCommand(record, std::move(unit.command));
        found.push_back(std::move(record));
    }
    std::vector<std::string> names;
    for (const auto& record : found) {
        names.push_back(record.name);
    }
    // Asked once for all units after the list is complete, which saves a systemctl call for each
    // of them.
    const auto running = mainProcesses(Scope::system, names);
    for (auto& record : found) {
        if (auto pid = running.find(record.name); pid != running.end()) {
            record.runningPID = pid->second;
        }
    }
    return found;
}

void Scan::addRebootJobs(std::vector<SessionStartupRecord>& out, std::string_view text, bool withUserColumn,
                         const std::string& where, const std::optional<fs::path>& file) const {
    for (auto& job : sessionstartup::parseRebootJobs(text, withUserColumn)) {
        SessionStartupRecord record;
        // A user column or a file marks a system crontab. Text with neither counts as the user's
        // own, and runDeep corrects that for crontabs passed in by the caller.
        record.source =
            withUserColumn || file ? SessionStartupSource::systemRebootJob : SessionStartupSource::userRebootJob;
        record.name = "@reboot:" + where + ":" + std::to_string(job.line);
        if (file) {
            record.file = files::standardizedPath(*file);
        }
        // A job that stands in the crontab is on; lines commented out do not get past the parser.
        record.isEnabled = true;
        setCommand(record, std::move(job.command));
        out.push_back(std::move(record));
    }
}

// Collects in a fixed order: default autostart entries, boot units, the user's crontab, the system
// crontabs and last the crontabs the caller has already read. Names are not compared with those
// found by run.
std::vector<SessionStartupRecord> Scan::runDeep(const std::vector<ReadCrontab>& readCrontabs) const {
    std::vector<SessionStartupRecord> records;
    if (!locations_.defaultGlobalAutostart.empty()) {
        for (const auto& file : listFolder(locations_.defaultGlobalAutostart, ".desktop")) {
            if (auto record = entryRecord(file, SessionStartupSource::everyonesEntry)) {
                records.push_back(std::move(*record));
            }
        }
    }
    auto units = bootUnits();
    records.insert(records.end(), std::make_move_iterator(units.begin()), std::make_move_iterator(units.end()));

    // The user's own crontab: "crontab -l" fails when there is none, which lists nothing.
    if (runTool_ && hasExecutePermission(locations_.crontab)) {
        if (auto output = runTool_(locations_.crontab, {"-l"}); output && output->exitStatus == 0) {
            addRebootJobs(records, output->standardOutput, false, "user", std::nullopt);
        }
    }
    for (const auto& place : locations_.systemCrontabs) {
        std::error_code error;
        std::vector<fs::path> crontabs;
        // A place may be a single crontab or a folder of them; both end up as a list of files for
        // the loop below.
        if (fs::is_directory(place, error)) {
            crontabs = listFolder(place, "");
        } else {
            crontabs = {place};
        }
        for (const auto& crontab : crontabs) {
            // A crontab that is missing or cannot be read adds no jobs and does not stop the
            // others.
            if (auto contents = files::read(crontab)) {
                addRebootJobs(records, *contents, true, files::standardizedPath(crontab).string(), crontab);
            }
        }
    }
    // These texts come with an owner and have no user column, so the owner goes into the job name
    // in place of a path.
    for (const auto& read : readCrontabs) {
        // A list of their own lets these jobs be given a new source without touching the records
        // already collected.
        std::vector<SessionStartupRecord> jobs;
        addRebootJobs(jobs, read.text, false, read.owner, std::nullopt);
        for (auto& job : jobs) {
            // addRebootJobs marked them as the user's own, having seen neither a column nor a
            // file.
            job.source = SessionStartupSource::systemRebootJob;
            records.push_back(std::move(job));
        }
    }
    return records;
}

} // namespace

// The Scan lives only for this call, so the references it holds stay valid. The crontab texts must
// be read by the caller beforehand.
std::vector<SessionStartupRecord> scanDeepSessionStartup(const SessionStartupLocations& locations,
                                                         const ToolRunner& runTool,
                                                         const std::vector<ReadCrontab>& readCrontabs) {
    return Scan(locations, runTool).runDeep(readCrontabs);
}

// The tool may be empty: units are then judged by their links and [Install] sections, and no
// process IDs are filled in.
std::vector<SessionStartupRecord> scanSessionStartup(const SessionStartupLocations& locations,
                                                     const ToolRunner& runTool) {
    return Scan(locations, runTool).run();
}

} // namespace zorv::platform
