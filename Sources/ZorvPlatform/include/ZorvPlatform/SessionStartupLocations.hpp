#pragma once

#include <filesystem>
#include <vector>

namespace zorv::platform {

// Where a session's and the machine's startup entries are kept: XDG autostart folders and systemd
// unit folders, the systemd control tool, and the folders a bare command name is looked up in.
struct SessionStartupLocations {
    std::filesystem::path userAutostart;                // $XDG_CONFIG_HOME/autostart
    std::vector<std::filesystem::path> globalAutostart; // each $XDG_CONFIG_DIRS folder's autostart, first wins
    std::filesystem::path userUnits;                    // $XDG_CONFIG_HOME/systemd/user
    // Unit folders, most important first; the first of each list is the administrator's folder, whose
    // *.wants and *.requires links mean "enabled".
    std::vector<std::filesystem::path> globalUserUnits;
    std::vector<std::filesystem::path> systemUnits;
    std::filesystem::path systemctl;
    std::vector<std::filesystem::path> executableSearchPath; // $PATH

    bool operator==(const SessionStartupLocations&) const = default;
};

// This user's and machine's locations, read from the environment at each call.
SessionStartupLocations sessionStartupLocations();

} // namespace zorv::platform
