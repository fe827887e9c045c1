#include "ZorvPlatform/CriticalProcesses.hpp"

namespace zorv::platform {

const std::set<std::string>& criticalProcessNames() {
    static const std::set<std::string> names{"kthreadd",      "systemd",   "xorg",     "xwayland",  "systemd-logind",
                                             "systemd-udevd", "watchdogd", "pipewire", "pulseaudio"};
    return names;
}

} // namespace zorv::platform
