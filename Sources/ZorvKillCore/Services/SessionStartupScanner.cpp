#include "ZorvKillCore/Services/SessionStartupScanner.hpp"

#include "ZorvKillCore/Services/StartupItemsService.hpp"
#include "ZorvPlatform/InputText.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Files.hpp"

#include <algorithm>
#include <charconv>
#include <set>

namespace zorv {
namespace {

namespace fs = std::filesystem;

// The string escapes of desktop-entry values: \s \n \t \r and \\.
std::string unescapeDesktopValue(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char next = value[++i];
        switch (next) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            // Anything else stays for the command-line quoting to read.
            out += '\\';
            out += next;
        }
    }
    return out;
}

// Drops the field codes (%f, %U, …) of a desktop entry's command and turns "%%" into "%".
std::vector<std::string> removeFieldCodes(const std::vector<std::string>& arguments) {
    std::vector<std::string> out;
    for (const auto& argument : arguments) {
        if (argument.size() == 2 && argument[0] == '%' && argument[1] != '%') {
            continue;
        }
        std::string cleaned;
        for (size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] == '%' && i + 1 < argument.size()) {
                if (argument[i + 1] == '%') {
                    cleaned += '%';
                }
                ++i;
                continue;
            }
            cleaned += argument[i];
        }
        if (!cleaned.empty()) {
            out.push_back(std::move(cleaned));
        }
    }
    return out;
}

// The visible entries of a folder with the given extension, by name so scans repeat exactly.
std::vector<fs::path> listFolder(const fs::path& folder, std::string_view extension) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator iterator(folder, error);
    if (error) {
        return files;
    }
    for (auto end = fs::directory_iterator(); iterator != end; iterator.increment(error)) {
        if (error) {
            break;
        }
        auto name = iterator->path().filename().string();
        if (!name.empty() && name.front() != '.' && std::string_view(name).ends_with(extension)) {
            files.push_back(iterator->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<std::string> readText(const fs::path& file) {
    auto bytes = platform::files::read(file);
    if (!bytes) {
        return std::nullopt;
    }
    return text::repairUtf8(*bytes);
}

// A unit found in a folder: its own file, or a link that masks it.
struct UnitCandidate {
    std::string name;
    fs::path file;
    bool masked = false;
};

// Service units of the folders, the first folder's file winning over later ones of the same name. Templates cannot
// start on their own and aliases are listed under their real name; both are left out.
void collectUnits(const std::vector<fs::path>& folders, std::set<std::string>& seen, std::vector<UnitCandidate>& out) {
    for (const auto& folder : folders) {
        for (const auto& file : listFolder(folder, ".service")) {
            auto name = file.filename().string();
            if (std::string_view(name).ends_with("@.service") || !seen.insert(name).second) {
                continue;
            }
            std::error_code error;
            if (fs::is_symlink(fs::symlink_status(file, error))) {
                auto target = fs::read_symlink(file, error);
                if (error) {
                    continue;
                }
                if (target == "/dev/null") {
                    out.push_back({name, file, true});
                    continue;
                }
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
            if (fs::exists(fs::symlink_status(iterator->path() / name, linkError))) {
                return true;
            }
        }
    }
    return false;
}

std::string stemOf(std::string_view name) {
    auto dot = name.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

} // namespace

SessionStartupScanner::SessionStartupScanner(Locations locations, SystemToolRunner runTool)
    : locations_(std::move(locations)), runTool_(std::move(runTool)) {}

std::vector<std::string> SessionStartupScanner::splitCommandLine(std::string_view text) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote == '\'') {
            if (c == '\'') {
                quote = 0;
            } else {
                current += c;
            }
        } else if (c == '\\' && i + 1 < text.size()) {
            current += text[++i];
            inArgument = true;
        } else if (quote == '"') {
            if (c == '"') {
                quote = 0;
            } else {
                current += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            inArgument = true;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inArgument) {
                arguments.push_back(std::move(current));
                current.clear();
                inArgument = false;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments.push_back(std::move(current));
    }
    return arguments;
}

SessionStartupScanner::DesktopEntry SessionStartupScanner::parseDesktopEntry(std::string_view text) {
    DesktopEntry entry;
    bool inMainGroup = false;
    inputtext::forEachLine(text, [&](std::string_view raw) {
        auto line = inputtext::trimBlanks(raw);
        if (line.empty() || line.front() == '#') {
            return;
        }
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            return;
        }
        auto equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos) {
            return;
        }
        auto key = inputtext::trimBlanks(line.substr(0, equals));
        auto value = unescapeDesktopValue(inputtext::trimBlanks(line.substr(equals + 1)));
        if (key == "Type") {
            entry.type = value;
        } else if (key == "Name") {
            entry.name = value;
        } else if (key == "Exec") {
            entry.command = removeFieldCodes(splitCommandLine(value));
        } else if (key == "Hidden") {
            entry.hidden = value == "true";
        } else if (key == "X-GNOME-Autostart-enabled") {
            entry.autostartEnabled = value != "false";
        }
    });
    return entry;
}

SessionStartupScanner::UnitFile SessionStartupScanner::parseUnitFile(std::string_view text) {
    UnitFile unit;
    std::string section;
    std::string pending; // a line continued with a trailing backslash
    bool commandSet = false;
    auto apply = [&](std::string_view line) {
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            return;
        }
        if (line.front() == '[') {
            section = std::string(line);
            return;
        }
        auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            return;
        }
        auto key = inputtext::trimBlanks(line.substr(0, equals));
        auto value = inputtext::trimBlanks(line.substr(equals + 1));
        if (section == "[Unit]" && key == "Description") {
            unit.description = std::string(value);
        } else if (section == "[Service]" && key == "ExecStart") {
            // An empty assignment clears the list; the first command is the one that starts the job.
            if (value.empty()) {
                unit.command.clear();
                commandSet = false;
            } else if (!commandSet) {
                auto prefixEnd = value.find_first_not_of("@-:+!");
                unit.command = splitCommandLine(prefixEnd == std::string_view::npos ? "" : value.substr(prefixEnd));
                commandSet = !unit.command.empty();
            }
        } else if (section == "[Service]" && key == "Restart") {
            unit.restarts = !value.empty() && value != "no";
        } else if (section == "[Install]" && (key == "WantedBy" || key == "RequiredBy" || key == "UpheldBy") &&
                   !value.empty()) {
            unit.installable = true;
        }
    };
    inputtext::forEachLine(text, [&](std::string_view raw) {
        auto line = inputtext::trimBlanks(raw);
        if (pending.empty() && !line.empty() && (line.front() == '#' || line.front() == ';')) {
            return;
        }
        if (!line.empty() && line.back() == '\\') {
            pending.append(line.substr(0, line.size() - 1));
            pending += ' ';
            return;
        }
        if (!pending.empty()) {
            pending.append(line);
            apply(inputtext::trimBlanks(pending));
            pending.clear();
            return;
        }
        apply(line);
    });
    if (!pending.empty()) {
        apply(inputtext::trimBlanks(pending));
    }
    return unit;
}

std::map<std::string, std::string> SessionStartupScanner::parseSystemctlUnitFiles(std::string_view text) {
    std::map<std::string, std::string> states;
    inputtext::forEachLine(text, [&](std::string_view line) {
        auto fields = splitCommandLine(line);
        if (fields.size() < 2 || fields[0].find('.') == std::string::npos) {
            return;
        }
        states[fields[0]] = fields[1];
    });
    return states;
}

std::map<std::string, std::int32_t> SessionStartupScanner::parseSystemctlShow(std::string_view text) {
    std::map<std::string, std::int32_t> running;
    std::optional<std::string> id;
    std::optional<std::int32_t> pid;
    auto finish = [&] {
        if (id && pid && *pid > 0) {
            running[*id] = *pid;
        }
        id.reset();
        pid.reset();
    };
    inputtext::forEachLine(text, [&](std::string_view raw) {
        auto line = inputtext::trimBlanks(raw);
        if (line.empty()) {
            finish();
            return;
        }
        auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            return;
        }
        auto key = line.substr(0, equals);
        auto value = line.substr(equals + 1);
        if (key == "Id") {
            if (id) {
                finish(); // a new block without a blank line before it
            }
            id = std::string(value);
        } else if (key == "MainPID") {
            std::int32_t number = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (error == std::errc() && end == value.data() + value.size()) {
                pid = number;
            }
        }
    });
    finish();
    return running;
}

std::map<std::string, std::string> SessionStartupScanner::unitFileStates(Scope scope) const {
    if (!runTool_ || !isExecutableFile(locations_.systemctl)) {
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
    return parseSystemctlUnitFiles(output->standardOutput);
}

std::map<std::string, std::int32_t> SessionStartupScanner::mainProcesses(Scope scope,
                                                                         const std::vector<std::string>& units) const {
    if (units.empty() || !runTool_ || !isExecutableFile(locations_.systemctl)) {
        return {};
    }
    std::vector<std::string> arguments;
    if (scope == Scope::user) {
        arguments.emplace_back("--user");
    }
    for (const char* argument : {"show", "--property=Id,MainPID", "--no-pager", "--"}) {
        arguments.emplace_back(argument);
    }
    arguments.insert(arguments.end(), units.begin(), units.end());
    auto output = runTool_(locations_.systemctl, arguments);
    // Without a running service manager the tool fails; the units then count as not running.
    if (!output || output->exitStatus != 0) {
        return {};
    }
    return parseSystemctlShow(output->standardOutput);
}

std::optional<std::string> SessionStartupScanner::resolveExecutable(const std::string& command) const {
    if (command.find('/') != std::string::npos) {
        return command;
    }
    for (const auto& folder : locations_.executableSearchPath) {
        if (isExecutableFile(folder / command)) {
            return (folder / command).string();
        }
    }
    return std::nullopt;
}

std::vector<StartupItem> SessionStartupScanner::scan(const std::map<std::string, std::int32_t>& runningByBundle) const {
    // Autostart entries: a user's file hides the system-wide file of the same name.
    std::set<std::string> seenEntries;
    std::vector<StartupItem> userAutostart;
    std::vector<StartupItem> globalAutostart;
    auto addEntry = [&](const fs::path& file, StartupItemKind kind, std::vector<StartupItem>& items) {
        auto contents = readText(file);
        if (!contents) {
            return;
        }
        auto entry = parseDesktopEntry(*contents);
        if (entry.type && *entry.type != "Application") {
            return;
        }
        StartupItem item;
        item.label = file.filename().string();
        item.kind = kind;
        item.plistPath = platform::files::standardizedPath(file).string();
        item.id = std::string(rawValue(kind)) + ":" + *item.plistPath;
        item.isEnabled = !entry.hidden && entry.autostartEnabled;
        item.runAtLoad = true;
        item.programArguments = entry.command;
        if (!entry.command.empty()) {
            auto resolved = resolveExecutable(entry.command.front());
            item.executablePath = resolved.value_or(entry.command.front());
            std::error_code error;
            item.isExecutableMissing = !resolved || !fs::exists(*resolved, error);
        }
        auto stem = stemOf(item.label);
        item.displayName = entry.name && !entry.name->empty()
                               ? *entry.name
                               : StartupItemsService::deriveDisplayName(stem, item.executablePath);
        item.developerName = StartupItemsService::deriveVendorHint(stem);
        if (auto running = runningByBundle.find(text::lowercased(item.label)); running != runningByBundle.end()) {
            item.isRunning = true;
            item.runningPID = running->second;
        }
        item.requiresAdminToToggle = kind == StartupItemKind::globalAgent;
        items.push_back(std::move(item));
    };
    for (const auto& file : listFolder(locations_.userAutostart, ".desktop")) {
        seenEntries.insert(file.filename().string());
        addEntry(file, StartupItemKind::loginApp, userAutostart);
    }
    for (const auto& folder : locations_.globalAutostart) {
        for (const auto& file : listFolder(folder, ".desktop")) {
            if (seenEntries.insert(file.filename().string()).second) {
                addEntry(file, StartupItemKind::globalAgent, globalAutostart);
            }
        }
    }
    // Units: the user's folder first, then the system-wide user folders, then the system's.
    std::set<std::string> seenUserUnits;
    std::vector<UnitCandidate> userUnits;
    std::vector<UnitCandidate> globalUserUnits;
    collectUnits({locations_.userUnits}, seenUserUnits, userUnits);
    collectUnits(locations_.globalUserUnits, seenUserUnits, globalUserUnits);
    std::set<std::string> seenSystemUnits;
    std::vector<UnitCandidate> systemUnits;
    collectUnits(locations_.systemUnits, seenSystemUnits, systemUnits);

    std::vector<fs::path> userConfigFolders{locations_.userUnits};
    if (!locations_.globalUserUnits.empty()) {
        userConfigFolders.push_back(locations_.globalUserUnits.front());
    }
    std::vector<fs::path> systemConfigFolders;
    if (!locations_.systemUnits.empty()) {
        systemConfigFolders.push_back(locations_.systemUnits.front());
    }

    auto unitItems = [&](const std::vector<UnitCandidate>& candidates, StartupItemKind kind,
                         const std::map<std::string, std::string>& states, const std::vector<fs::path>& configFolders) {
        std::vector<StartupItem> found;
        for (const auto& candidate : candidates) {
            if (candidate.masked) {
                continue;
            }
            auto contents = readText(candidate.file);
            if (!contents) {
                continue;
            }
            auto unit = parseUnitFile(*contents);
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
                enabled = isLinkedForStart(configFolders, candidate.name);
                if (!enabled && !unit.installable) {
                    continue;
                }
            }
            if (!enabled && kind == StartupItemKind::systemDaemon) {
                continue;
            }
            StartupItem item;
            item.label = candidate.name;
            item.kind = kind;
            item.plistPath = platform::files::standardizedPath(candidate.file).string();
            item.id = std::string(rawValue(kind)) + ":" + *item.plistPath;
            item.isEnabled = enabled;
            item.runAtLoad = true;
            item.keepAlive = unit.restarts;
            item.programArguments = unit.command;
            if (!unit.command.empty()) {
                auto resolved = resolveExecutable(unit.command.front());
                item.executablePath = resolved.value_or(unit.command.front());
                std::error_code error;
                item.isExecutableMissing = !resolved || !fs::exists(*resolved, error);
            }
            auto stem = stemOf(candidate.name);
            item.displayName = unit.description && !unit.description->empty()
                                   ? *unit.description
                                   : StartupItemsService::deriveDisplayName(stem, item.executablePath);
            item.developerName = StartupItemsService::deriveVendorHint(stem);
            item.requiresAdminToToggle = kind != StartupItemKind::userAgent;
            found.push_back(std::move(item));
        }
        return found;
    };

    const auto userStates = unitFileStates(Scope::user);
    auto userAgents = unitItems(userUnits, StartupItemKind::userAgent, userStates, userConfigFolders);
    auto globalAgents = unitItems(globalUserUnits, StartupItemKind::globalAgent, userStates, userConfigFolders);
    auto daemons =
        unitItems(systemUnits, StartupItemKind::systemDaemon, unitFileStates(Scope::system), systemConfigFolders);

    auto fillRunning = [&](std::vector<StartupItem>& list, const std::map<std::string, std::int32_t>& running) {
        for (auto& item : list) {
            if (auto found = running.find(item.label); found != running.end()) {
                item.isRunning = true;
                item.runningPID = found->second;
            }
        }
    };
    std::vector<std::string> userUnitNames;
    for (const auto* list : {&userAgents, &globalAgents}) {
        for (const auto& item : *list) {
            userUnitNames.push_back(item.label);
        }
    }
    auto userRunning = mainProcesses(Scope::user, userUnitNames);
    fillRunning(userAgents, userRunning);
    fillRunning(globalAgents, userRunning);
    std::vector<std::string> daemonNames;
    for (const auto& item : daemons) {
        daemonNames.push_back(item.label);
    }
    fillRunning(daemons, mainProcesses(Scope::system, daemonNames));

    std::vector<StartupItem> items;
    for (auto* list : {&userAutostart, &userAgents, &globalAutostart, &globalAgents, &daemons}) {
        for (auto& item : *list) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

} // namespace zorv
