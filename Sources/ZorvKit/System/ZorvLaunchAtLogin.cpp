/*
 * Forwards the start-at-login setting to the platform's autostart layer and keeps no state of its
 * own.
 */
#include "ZorvKit/System/ZorvLaunchAtLogin.hpp"

#include "ZorvPlatform/Autostart.hpp"

namespace zorv {

bool ZorvLaunchAtLogin::isEnabled() {
    return platform::autostart::isOwnEntryEnabled();
}

bool ZorvLaunchAtLogin::setEnabled(bool enabled) {
    return platform::autostart::setOwnEntryEnabled(enabled);
}

} // namespace zorv
