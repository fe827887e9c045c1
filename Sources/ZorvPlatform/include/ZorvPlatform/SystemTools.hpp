#pragma once

#include <filesystem>
#include <vector>

// Where the system tools the programs run are installed, and the folders where they look for tools
// of their own. Services keep these as settings, so tests point them at stand-ins.
namespace zorv::platform::tools {

// The administrator prompt (polkit's pkexec).
std::filesystem::path adminPromptExecutable();

// The open-files lister.
std::filesystem::path lsofExecutable();

// The tool that sets a process's (or thread's) nice value ("<tool> -n <value> -p <id>").
std::filesystem::path priorityToolExecutable();

// The POSIX shell that runs the fixed scripts of administrator commands.
std::filesystem::path shellExecutable();

// The service-manager control tool of the session and the machine.
std::filesystem::path serviceManagerExecutable();

// The lister of the crash dumps the machine kept.
std::filesystem::path coredumpListerExecutable();

// Starts an installed app from its desktop entry ("<tool> launch <entry>").
std::filesystem::path desktopEntryLauncherExecutable();

// The tool that prints a user's crontab ("<tool> -l", "<tool> -l -u <user>").
std::filesystem::path crontabExecutable();

// The opener a launch job's arguments name to open an app ("<opener> -a <app>").
std::filesystem::path launchJobOpenerExecutable();

// The usual folders of installed programs, most specific first, searched after a program's own
// folders and before $PATH.
std::vector<std::filesystem::path> programFolders();

} // namespace zorv::platform::tools
