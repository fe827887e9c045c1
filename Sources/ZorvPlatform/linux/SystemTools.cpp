/*
 * Names helper programs by fixed absolute path, so a caller that runs one does not depend on PATH.
 * Each function just builds its path; whether the program is installed is not tested here.
 */
#include "ZorvPlatform/SystemTools.hpp"

namespace zorv::platform::tools {

std::filesystem::path adminPromptExecutable() {
    return "/usr/bin/pkexec";
}

std::filesystem::path lsofExecutable() {
    return "/usr/bin/lsof";
}

std::filesystem::path priorityToolExecutable() {
    return "/usr/bin/renice";
}

std::filesystem::path shellExecutable() {
    return "/bin/sh";
}

std::filesystem::path serviceManagerExecutable() {
    return "/usr/bin/systemctl";
}

std::filesystem::path coredumpListerExecutable() {
    return "/usr/bin/coredumpctl";
}

std::filesystem::path desktopEntryLauncherExecutable() {
    return "/usr/bin/gio";
}

std::filesystem::path crontabExecutable() {
    return "/usr/bin/crontab";
}

std::filesystem::path launchJobOpenerExecutable() {
    return "/usr/bin/open";
}

// Folders are listed whether or not they exist, so a caller must expect missing ones.
std::vector<std::filesystem::path> programFolders() {
    return {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin"};
}

} // namespace zorv::platform::tools
