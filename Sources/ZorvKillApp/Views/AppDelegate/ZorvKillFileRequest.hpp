#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorv::app {

// Files handed to the app on its command line, by its desktop entry or its desktop actions:
//   ZorvKill FILE…                         open the first in the unlock panel ("OpenFiles")
//   ZorvKill --force-kill-apps FILE…       "ZorvKill: Force Kill App" ("ForceKillApps")
//   ZorvKill --kill-locking-files FILE…    "ZorvKill: Kill Processes Locking File" ("KillProcessesLockingFiles")
// The method names are those of the app's bus name, where a running app takes the same request.
struct ZorvKillFileRequest {
    std::string method;
    std::vector<std::string> uris;

    bool operator==(const ZorvKillFileRequest&) const = default;
};

// From the arguments after the program's name. A path becomes a file URI (a relative one taken from
// `workingDirectory`), resolved as the kernel resolves it when it leads somewhere; a URI stays as given. None without
// files, or for an option this app does not know.
std::optional<ZorvKillFileRequest> fileRequestFromArguments(const std::vector<std::string>& arguments,
                                                            const std::filesystem::path& workingDirectory);

} // namespace zorv::app
