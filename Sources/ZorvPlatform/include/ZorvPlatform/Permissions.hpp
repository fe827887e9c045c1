#pragma once

#include <string_view>

// The privacy permissions the programs ask about. An X11 desktop grants none per application: what
// an app may see depends only on whether it reaches the display.
namespace zorv::platform::permissions {

// Whether other applications can be asked for a sign of life and their windows read: an X display
// is reachable.
bool canInspectApplications();

// Whether the screen's contents can be read: an X display is reachable and the session is no Wayland
// session (whose compatibility X server shows only its own clients' windows).
bool canCaptureScreen();

// Opens the system's settings page for a permission. X11 desktops have no such page, so this does
// nothing and answers false.
bool openSettingsPage(std::string_view address);

} // namespace zorv::platform::permissions
