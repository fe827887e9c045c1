#pragma once

#include "ZorvKit/System/ZorvSystemPermissionKind.hpp"

namespace zorv {

// Whether the app holds the permissions it works with. On X11 no dialog asks the user for them: an
// app that reaches the display has them, and there is no settings page to open.
class ZorvPermissionCenter {
public:
    // Whether other apps can be asked for a sign of life (the display is reachable). `prompt` would
    // let the system ask the user; X11 has nothing to ask, so it changes nothing.
    static bool isAccessibilityGranted(bool prompt);

    // Whether the screen can be read: an X11 session. Never asks the user.
    static bool isScreenRecordingGranted();

    // Opens the permission's settings page when the system has one; on X11 it does nothing.
    static void openSystemSettings(ZorvSystemPermissionKind kind);
};

} // namespace zorv
