/*
 * Turns the platform's session startup records into startup items. Both scans take the same path:
 * the platform collects the records, itemsOf sets the unreadable ones aside, and makeItem maps
 * each remaining record to one item. The scans differ in the platform function they call, and the
 * deep one also hands over crontabs the caller has already read. The scanner itself holds just its
 * locations and its tool runner.
 */
#include "ZorvKillCore/Services/SessionStartupScanner.hpp"

#include "ZorvKillCore/Services/PlatformToolRunner.hpp"
#include "ZorvKillCore/Services/StartupItemsService.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/SessionStartup.hpp"

namespace zorv {
namespace {

using Source = platform::SessionStartupSource;

// The kind chosen here also settles who may toggle the item: makeItem asks for an administrator
// according to it. A user's reboot job therefore counts as a user agent, the system's as a system
// daemon.
StartupItemKind kindOf(Source source) {
    switch (source) {
    case Source::userEntry:
        return StartupItemKind::loginApp;
    case Source::userUnit:
        return StartupItemKind::userAgent;
    case Source::everyonesEntry:
    case Source::everyonesUserUnit:
        return StartupItemKind::globalAgent;
    case Source::systemUnit:
    case Source::bootUnit:
    case Source::systemRebootJob:
        return StartupItemKind::systemDaemon;
    case Source::userRebootJob:
        return StartupItemKind::userAgent;
    }
    // Reached only by a value outside the cases above, so that the function returns on every path.
    return StartupItemKind::loginApp;
}

// Entries carry no process of their own here: makeItem finds theirs by name among the running
// apps, while for units and jobs it takes the PID from the record.
bool isEntry(Source source) {
    return source == Source::userEntry || source == Source::everyonesEntry;
}

// Cuts at the last dot only: "org.example.app.desktop" becomes "org.example.app". A name whose
// only dot comes first, such as ".hidden", stays whole rather than becoming empty.
std::string stemOf(std::string_view name) {
    auto dot = name.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

// One record as a startup item; an entry runs when `runningByBundle` holds its lower-cased file name.
StartupItem makeItem(const platform::SessionStartupRecord& record,
                     const std::map<std::string, std::int32_t>& runningByBundle) {
    const auto kind = kindOf(record.source);
    StartupItem item;
    item.label = record.name;
    item.kind = kind;
    const bool isRebootJob = record.source == Source::userRebootJob || record.source == Source::systemRebootJob;
    if (!record.file.empty()) {
        item.plistPath = record.file.string();
    }
    // Boot units and reboot jobs are told apart by label, the others by kind and file. For a job,
    // the label's text up to its first colon gives way to the prefix: "a:b:3" leaves "b:3".
    // Without a colon, find returns npos, npos + 1 wraps to 0, and the whole label is kept.
    if (record.source == Source::bootUnit) {
        item.id = std::string(StartupItemsService::bootUnitIDPrefix) + item.label;
    } else if (isRebootJob) {
        item.id = std::string(StartupItemsService::rebootJobIDPrefix) + item.label.substr(item.label.find(':') + 1);
    } else {
        item.id = std::string(rawValue(kind)) + ":" + item.plistPath.value_or("");
    }
    item.isEnabled = record.isEnabled;
    item.runAtLoad = true;
    item.keepAlive = record.restarts;
    // The files' texts are shown, so they are made valid UTF-8 here.
    for (const auto& argument : record.command) {
        item.programArguments.push_back(text::repairUtf8(argument));
    }
    if (record.executablePath) {
        item.executablePath = text::repairUtf8(*record.executablePath);
    }
    item.isExecutableMissing = record.isExecutableMissing;
    // A reboot job's label is not a file name, so its stem is left empty. Its name then comes from
    // the title or the executable, and an empty stem yields no vendor hint.
    auto stem = isRebootJob ? std::string() : stemOf(item.label);
    item.displayName = record.title ? text::repairUtf8(*record.title)
                                    : StartupItemsService::deriveDisplayName(stem, item.executablePath);
    item.developerName = StartupItemsService::deriveVendorHint(stem);
    if (isEntry(record.source)) {
        // The label is lower-cased to fit the map, whose keys must be lower-case already.
        if (auto running = runningByBundle.find(text::lowercased(item.label)); running != runningByBundle.end()) {
            item.isRunning = true;
            item.runningPID = running->second;
        }
        item.requiresAdminToToggle = kind == StartupItemKind::globalAgent;
    } else {
        if (record.runningPID) {
            item.isRunning = true;
            item.runningPID = record.runningPID;
        }
        // Among units and jobs, only the user's own can be toggled without an administrator; units
        // for everyone's sessions need one too.
        item.requiresAdminToToggle = kind != StartupItemKind::userAgent;
    }
    return item;
}

// The records as items; those whose file could not be read go to `unread` (when given) instead.
std::vector<StartupItem> itemsOf(const std::vector<platform::SessionStartupRecord>& records,
                                 const std::map<std::string, std::int32_t>& runningByBundle,
                                 std::vector<UnreadStartupFile>* unread) {
    std::vector<StartupItem> items;
    for (const auto& record : records) {
        // An unreadable record never becomes an item, even when the caller passed no list to
        // collect it.
        if (record.unreadReason) {
            if (unread != nullptr) {
                unread->push_back({text::repairUtf8(record.file.string()), *record.unreadReason});
            }
            continue;
        }
        items.push_back(makeItem(record, runningByBundle));
    }
    return items;
}

} // namespace

std::vector<StartupItem> SessionStartupScanner::scanDeep(const std::map<std::string, std::int32_t>& runningByBundle,
                                                         const std::vector<platform::ReadCrontab>& readCrontabs,
                                                         std::vector<UnreadStartupFile>* unread) const {
    return itemsOf(platform::scanDeepSessionStartup(locations_, platformToolRunner(runTool_), readCrontabs),
                   runningByBundle, unread);
}

SessionStartupScanner::SessionStartupScanner(Locations locations, SystemToolRunner runTool)
    : locations_(std::move(locations)), runTool_(std::move(runTool)) {}

std::vector<StartupItem> SessionStartupScanner::scan(const std::map<std::string, std::int32_t>& runningByBundle,
                                                     std::vector<UnreadStartupFile>* unread) const {
    return itemsOf(platform::scanSessionStartup(locations_, platformToolRunner(runTool_)), runningByBundle, unread);
}

} // namespace zorv
