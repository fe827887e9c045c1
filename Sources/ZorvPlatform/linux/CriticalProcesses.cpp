#include "ZorvPlatform/CriticalProcesses.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace zorv::platform {
namespace {

// Lower-case, as the names are compared.
constexpr std::array<std::string_view, 24> listedNames{
    // The kernel's thread parent, the service manager and the services it cannot run without.
    "kthreadd", "systemd", "systemd-logind", "systemd-udevd", "watchdogd",
    // The session bus: every desktop program talks through it.
    "dbus-daemon", "dbus-broker",
    // Login and display managers: ending one ends every session it started.
    "login", "gdm", "gdm3", "sddm", "lightdm",
    // The remote-login server: ending it can lock the administrator out of a remote machine.
    "sshd",
    // X servers and compositors: ending one closes every window of the session.
    "xorg", "xwayland", "gnome-shell", "kwin_x11", "kwin_wayland", "mutter", "weston",
    // The privilege broker the administrator prompt asks.
    "polkitd",
    // The audio servers.
    "pipewire", "wireplumber", "pulseaudio"};

// The names compared are ASCII: lowered by ASCII's rules alone, whatever the locale says of other bytes.
constexpr char asciiLowered(char character) {
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

static_assert(std::all_of(listedNames.begin(), listedNames.end(),
                          [](std::string_view name) {
                              return std::none_of(name.begin(), name.end(),
                                                  [](char character) { return character != asciiLowered(character); });
                          }),
              "the listed names are compared lower-case");

// Whether `text` is `lowerCase` (lower-case itself) but for the case of its ASCII letters. Every
// process is tested at every pass, so nothing is copied.
bool equalsLowered(std::string_view text, std::string_view lowerCase) {
    return text.size() == lowerCase.size() &&
           std::equal(text.begin(), text.end(), lowerCase.begin(),
                      [](char character, char lower) { return asciiLowered(character) == lower; });
}

bool isListedName(std::string_view name) {
    return std::any_of(listedNames.begin(), listedNames.end(),
                       [name](std::string_view listed) { return equalsLowered(name, listed); });
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

const std::set<std::string>& criticalProcessNames() {
    static const std::set<std::string> names(listedNames.begin(), listedNames.end());
    return names;
}

bool isSystemExecutable(std::string_view executablePath) {
    for (std::string_view folder : {"/usr/", "/bin/", "/sbin/"}) {
        if (startsWith(executablePath, folder)) {
            return true;
        }
    }
    // The library folders: /lib, /lib32, /lib64, /libx32 and /libexec.
    for (std::string_view folder : {"/lib/", "/lib32/", "/lib64/", "/libx32/", "/libexec/"}) {
        if (startsWith(executablePath, folder)) {
            return true;
        }
    }
    return false;
}

bool isSystemAccount(std::uint32_t uid) {
    // Debian and most other systems hand people ids from 1000 on (login.defs' UID_MIN); below that
    // are root and the accounts services run as. 65534 ("nobody") is nobody's: not a system account.
    return uid < 1000;
}

namespace {

std::string_view fileNameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A listed program installed as a link to another file runs that file under its own task name.
bool isLinkedProgram(std::string_view fileName, std::string_view taskName) {
    return equalsLowered(fileName, "udevadm") && equalsLowered(taskName, "systemd-udevd");
}

// The names settle it as far as names can: the executable's, or the task name when there is none.
bool namesAreCritical(std::string_view taskName, std::string_view executablePath) {
    if (executablePath.empty()) {
        return isListedName(taskName);
    }
    if (!isSystemExecutable(executablePath)) {
        return false;
    }
    const auto fileName = fileNameOf(executablePath);
    return isListedName(fileName) || isLinkedProgram(fileName, taskName);
}

} // namespace

bool mayBeCriticalProcess(std::string_view taskName, std::string_view executablePath) {
    return namesAreCritical(taskName, executablePath);
}

bool isCriticalProcess(const CriticalProcessFacts& facts) {
    if (!namesAreCritical(facts.taskName, facts.executablePath)) {
        return false;
    }
    // A program bound over a system path in a mount namespace of its own names that path, but is
    // another file.
    if (!facts.executablePath.empty() && (!facts.executableIsFileAtPath || !facts.runsOnlySystemCode)) {
        return false;
    }
    if (!facts.owner || isSystemAccount(*facts.owner)) {
        return true;
    }
    // A process whose executable is closed to this program is another user's: only root's and the
    // system's are taken on their word.
    return !facts.executablePath.empty() && *facts.owner == facts.viewer;
}

bool runsOnlySystemCode(std::string_view maps, std::optional<std::string_view> environment) {
    if (environment) {
        for (std::string_view rest = *environment; !rest.empty();) {
            const auto end = rest.find('\0');
            const auto variable = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            for (std::string_view loaderName : {"LD_PRELOAD=", "LD_LIBRARY_PATH=", "LD_AUDIT="}) {
                if (startsWith(variable, loaderName) && variable.size() > loaderName.size()) {
                    return false;
                }
            }
        }
    }
    // "start-end perms offset device inode   path": the path is what follows the fifth field.
    for (std::string_view rest = maps; !rest.empty();) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        std::size_t field = 0;
        std::string_view permissions;
        for (int index = 0; index < 5 && field < line.size(); ++index) {
            const auto start = line.find_first_not_of(' ', field);
            if (start == std::string_view::npos) {
                field = line.size();
                break;
            }
            const auto stop = std::min(line.find(' ', start), line.size());
            if (index == 1) {
                permissions = line.substr(start, stop - start);
            }
            field = stop;
        }
        if (permissions.size() < 3 || permissions[2] != 'x') {
            continue;
        }
        const auto pathStart = line.find_first_not_of(' ', field);
        // Anonymous code (a compiler's output) and the kernel's own pages ("[vdso]") are no file.
        if (pathStart == std::string_view::npos || line[pathStart] != '/') {
            continue;
        }
        if (!isSystemExecutable(line.substr(pathStart))) {
            return false;
        }
    }
    return true;
}

} // namespace zorv::platform
