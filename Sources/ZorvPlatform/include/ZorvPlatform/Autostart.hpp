#pragma once

#include "ZorvPlatform/SessionStartupLocations.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// What starts with the user's desktop session: freedesktop autostart entries, ".desktop" files in
// $XDG_CONFIG_HOME/autostart (the user's) and in each $XDG_CONFIG_DIRS folder's "autostart" (everyone's;
// a user's file of the same name replaces those).
namespace zorv::platform::autostart {

// $XDG_CONFIG_HOME/autostart.
std::filesystem::path userFolder();

// The file-name ending of entries.
inline constexpr std::string_view entryExtension = ".desktop";

// A value for a string key with the format's escapes: backslash, line feed, tab and carriage return.
std::string escapeValue(std::string_view value);

// The value of an Exec key that runs `command` exactly: an argument holding a reserved character (or
// an empty one) is put in double quotes with ", `, $ and \ escaped, "%" is written "%%", and then the
// string escapes apply. Nothing in it reaches a shell.
std::string execValue(const std::vector<std::string>& command);

// An autostart entry that starts `command`, shown as `name`.
std::string applicationEntry(std::string_view name, const std::vector<std::string>& command);

// Whether an entry's text asks for it to start: desktop::Entry::isEnabled of its reading (neither
// Hidden nor X-GNOME-Autostart-enabled set to false in its "Desktop Entry" group).
bool isEnabled(std::string_view entryText);

// The entry's text switched on or off: Hidden set to true or false in the "Desktop Entry" group (added
// when missing), and X-GNOME-Autostart-enabled, when present, set to match. Every other line stays.
std::string withEnabled(std::string_view entryText, bool enabled);

// How switching an entry for the user went.
struct SwitchOutcome {
    enum class Kind { switched, notAnEntry, failed };
    Kind kind = Kind::switched;
    std::error_code error; // why it failed

    bool operator==(const SwitchOutcome&) const = default;
};

// Switches the entry `file` (the user's, or everyone's, in the folders of `locations`) on or off for
// this user. The user's copy of the same name holds the switch and is written from the user's or
// everyone's text; switching on removes the copy when everyone's entry is switched on by itself.
// Anything that is no visible file directly in those folders is not an entry.
SwitchOutcome switchEntryForUser(const SessionStartupLocations& locations, const std::filesystem::path& file,
                                 bool enabled);

// The program's own entry, which starts it at login: "com.vantorel.zorvkill.desktop" in the user's folder.
std::filesystem::path ownEntryPath();
// Whether it exists and is switched on.
bool isOwnEntryEnabled();
// Writes the entry for this program's executable (atomically), or removes it. False when that failed.
bool setOwnEntryEnabled(bool enabled);

} // namespace zorv::platform::autostart
