#pragma once

#include <optional>
#include <string>
#include <string_view>

// Choices the user made in the desktop's own settings that the app follows.
namespace zorv::platform::desktopPreferences {

// What a double click on a window's title bar should do, in the words the title-bar code compares:
// "Maximize", "Minimize" or "None". Read from the desktop's window-manager settings (GSettings
// org.gnome.desktop.wm.preferences action-double-click-titlebar); none when the desktop keeps no
// such setting.
std::optional<std::string> titlebarDoubleClickAction();

// The same word for one value of that setting ("toggle-maximize", "minimize", "none", ...); every
// action other than minimising and doing nothing reads as "Maximize".
std::string titlebarDoubleClickActionFromSetting(std::string_view setting);

} // namespace zorv::platform::desktopPreferences
