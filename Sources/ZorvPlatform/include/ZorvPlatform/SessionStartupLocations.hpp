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
    std::filesystem::path systemctl; // the service manager's control tool
    // The private socket of the user's own service manager, there while one runs for this session; empty when
    // unknown (then it is taken to run).
    std::filesystem::path userManagerSocket;
    std::vector<std::filesystem::path> executableSearchPath; // $PATH

    // Read by the deep scan only: everyone's startup-entry folder that the freedesktop rules name when
    // nothing else is set (read even when $XDG_CONFIG_DIRS leaves it out), the folders units are
    // generated into at boot, the machine's crontabs (files, or folders of files, with a user column)
    // and the tool that prints a user's own crontab.
    std::filesystem::path defaultGlobalAutostart;
    std::vector<std::filesystem::path> generatedSystemUnits;
    std::vector<std::filesystem::path> systemCrontabs;
    std::filesystem::path crontab;

    bool operator==(const SessionStartupLocations&) const = default;
};

// This user's and machine's locations, read from the environment at each call.
SessionStartupLocations sessionStartupLocations();

} // namespace zorv::platform
