#include "ZorvPlatform/CriticalProcesses.hpp"

#include <algorithm>

namespace zorv::platform {
namespace {

// The names compared are ASCII: lowered by ASCII's rules alone, whatever the locale says of other bytes.
std::string lowercased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char character) {
        return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
    });
    return result;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

const std::set<std::string>& criticalProcessNames() {
    static const std::set<std::string> names{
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

bool isCriticalProcess(std::string_view name, std::string_view fileName, std::string_view executablePath) {
    const auto& names = criticalProcessNames();
    if (!names.contains(lowercased(name)) && !names.contains(lowercased(fileName))) {
        return false;
    }
    return executablePath.empty() || isSystemExecutable(executablePath);
}

} // namespace zorv::platform
