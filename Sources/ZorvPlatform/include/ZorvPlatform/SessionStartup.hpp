#pragma once

#include "ZorvPlatform/SessionStartupLocations.hpp"
#include "ZorvPlatform/ToolRunner.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What starts with the session or the machine: the session's startup entries and the service
// manager's units, found in the folders of `SessionStartupLocations`.
namespace zorv::platform {

// Where an entry was found. The user's entries and units, everyone's entries and user units, and the
// machine's own units; found by the deep scan only, the machine's units that other units pull in at
// boot (which cannot be switched on their own) and the "@reboot" lines of the user's crontab and of
// the machine's.
enum class SessionStartupSource {
    userEntry,
    userUnit,
    everyonesEntry,
    everyonesUserUnit,
    systemUnit,
    bootUnit,
    userRebootJob,
    systemRebootJob
};

// One thing that starts with the session or the machine. Texts are raw bytes, not necessarily UTF-8.
struct SessionStartupRecord {
    SessionStartupSource source = SessionStartupSource::userEntry;
    std::string name;           // the file's name, e.g. "editor.desktop" or "backup.service"
    std::filesystem::path file; // standardised
    // The entry's own name or the unit's description; none when it gives none or an empty one.
    std::optional<std::string> title;
    std::vector<std::string> command;
    // The command's program, found on the search path when it is a bare name; none without a command.
    std::optional<std::string> executablePath;
    bool isExecutableMissing = false;
    bool isEnabled = false;
    bool restarts = false;                  // the service manager starts it again when it ends
    std::optional<std::int32_t> runningPID; // a unit's main process while it runs
    // An entry or unit whose file is there but could not be read: why, as a clause after its path ("is
    // not a regular file (…)"); the record then tells nothing else of it. None when it was read.
    std::optional<std::string> unreadReason;

    bool operator==(const SessionStartupRecord&) const = default;
};

// Every record, in collection order: the user's entries, the user's units, everyone's entries,
// everyone's user units, the machine's units. An entry of the user hides everyone's entry of the
// same name, and a unit in an earlier folder hides one of the same name in a later folder. States
// and running units come from the service manager's control tool, run through `runTool`, when it
// is installed and knows the unit; otherwise from the enablement links on disk, and nothing counts
// as running. Units that cannot be switched on or off are left out, and so are the machine's units
// that are switched off. An entry or unit whose file is there but cannot be read (a pipe, a folder, a link
// to nothing, no permission) is listed with the reason (`unreadReason`), unless the service manager or the
// links on disk tell that such a unit would be left out. A machine without the folders has nothing to list.
std::vector<SessionStartupRecord> scanSessionStartup(const SessionStartupLocations& locations,
                                                     const ToolRunner& runTool);

// A crontab read some other way (root's, through the administrator prompt): its text and whose it is.
struct ReadCrontab {
    std::string owner;
    std::string text;
};

// What only the deep scan lists, in this order: everyone's entries of the default folder, the
// machine's units that a target pulls in at boot (enabled or static, from the unit folders and the
// generated ones), the "@reboot" lines of the user's crontab (printed by the crontab tool through
// `runTool`), of the machine's crontabs and of `readCrontabs`. A reboot line is named
// "@reboot:<owner>:<line number>" (the machine's files: "@reboot:<file>:<line number>"); its record
// has no file when the crontab was not read from one. Records the plain scan lists come again too, so
// callers keep the first of each name.
std::vector<SessionStartupRecord> scanDeepSessionStartup(const SessionStartupLocations& locations,
                                                         const ToolRunner& runTool,
                                                         const std::vector<ReadCrontab>& readCrontabs);

} // namespace zorv::platform
