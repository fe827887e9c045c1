/*
 * Forwards permission questions to the platform layer and opens a settings page only for a kind
 * that settingsURL has an address for; the prompt argument is ignored.
 */
#include "ZorvKit/System/ZorvPermissionCenter.hpp"

#include "ZorvPlatform/Permissions.hpp"

namespace zorv {

bool ZorvPermissionCenter::isAccessibilityGranted(bool) {
    return platform::permissions::canInspectApplications();
}

bool ZorvPermissionCenter::isScreenRecordingGranted() {
    return platform::permissions::canCaptureScreen();
}

void ZorvPermissionCenter::openSystemSettings(ZorvSystemPermissionKind kind) {
    if (auto address = settingsURL(kind)) {
        platform::permissions::openSettingsPage(*address);
    }
}

} // namespace zorv
