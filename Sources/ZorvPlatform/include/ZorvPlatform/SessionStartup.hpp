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
// machine's own units.
enum class SessionStartupSource { userEntry, userUnit, everyonesEntry, everyonesUserUnit, systemUnit };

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

    bool operator==(const SessionStartupRecord&) const = default;
};

// Every record, in collection order: the user's entries, the user's units, everyone's entries,
// everyone's user units, the machine's units. An entry of the user hides everyone's entry of the
// same name, and a unit in an earlier folder hides one of the same name in a later folder. States
// and running units come from the service manager's control tool, run through `runTool`, when it
// is installed and knows the unit; otherwise from the enablement links on disk, and nothing counts
// as running. Units that cannot be switched on or off are left out, and so are the machine's units
// that are switched off. A machine without the folders has nothing to list.
std::vector<SessionStartupRecord> scanSessionStartup(const SessionStartupLocations& locations,
                                                     const ToolRunner& runTool);

} // namespace zorv::platform
