/*
 * Answers permission questions by whether an X11 session can be opened.
 */
#include "ZorvPlatform/Permissions.hpp"

#include "ZorvPlatform/linux/X11Session.hpp"

#include <cstdlib>

namespace zorv::platform::permissions {

bool canInspectApplications() {
    return x11::Session::open() != nullptr;
}

bool canCaptureScreen() {
    const char* sessionType = std::getenv("XDG_SESSION_TYPE");
    // A Wayland session may still offer an X display through XWayland, so opening one would not
    // prove that capture works.
    if (sessionType != nullptr && std::string_view(sessionType) == "wayland") {
        return false;
    }
    return x11::Session::open() != nullptr;
}

bool openSettingsPage(std::string_view) {
    return false;
}

} // namespace zorv::platform::permissions
