#pragma once

#include <filesystem>
#include <vector>

namespace zorv::platform {

// Where a session's and the machine's startup entries are kept: the session's startup-entry folders
// and the service manager's unit folders, its control tool, and the folders a bare command name is
// looked up in.
struct SessionStartupLocations {
    std::filesystem::path userAutostart;                // the user's startup-entry folder
    std::vector<std::filesystem::path> globalAutostart; // everyone's startup-entry folders, first wins
    std::filesystem::path userUnits;                    // the user's own unit folder
    // Unit folders, most important first; the first of each list is the administrator's folder, whose
    // *.wants and *.requires links mean "enabled".
    std::vector<std::filesystem::path> globalUserUnits;
    std::vector<std::filesystem::path> systemUnits;
    std::filesystem::path systemctl;                         // the service manager's control tool
    std::vector<std::filesystem::path> executableSearchPath; // $PATH

    bool operator==(const SessionStartupLocations&) const = default;
};

// This user's and machine's locations, read from the environment at each call.
SessionStartupLocations sessionStartupLocations();

} // namespace zorv::platform
