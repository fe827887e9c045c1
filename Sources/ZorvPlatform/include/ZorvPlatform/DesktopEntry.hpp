#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading freedesktop desktop entries (the ".desktop" files that stand for installed apps and for
// what starts with the session). One reader serves every caller; it takes text, reads only the
// "Desktop Entry" group, skips lines that do not fit, and lets a later key win over an earlier one.
namespace zorv::platform::desktop {

// What an entry says about starting it.
struct Entry {
    std::optional<std::string> type;
    std::optional<std::string> name;  // the unlocalised Name
    std::vector<std::string> command; // Exec split into arguments, field codes removed
    bool hidden = false;              // Hidden=true: the entry counts as deleted
    bool autostartEnabled = true;     // X-GNOME-Autostart-enabled

    // Whether the entry asks to be started: neither hidden nor switched off.
    bool isEnabled() const { return !hidden && autostartEnabled; }

    bool operator==(const Entry&) const = default;
};

Entry parseEntry(std::string_view text);

// The unlocalised value of `key` with the format's escapes undone; none when there is no such key.
std::optional<std::string> entryTextValue(std::string_view text, std::string_view key);

// The value of `key` in an entry file; none also when it cannot be read.
std::optional<std::string> entryValue(const std::filesystem::path& file, const std::string& key);

// The folders icon themes are installed in, most personal first: ~/.icons, $XDG_DATA_HOME/icons, then
// "icons" below each of $XDG_DATA_DIRS (by default /usr/local/share and /usr/share).
std::vector<std::filesystem::path> iconThemeFolders();

// Splits a command line at blanks, honouring double and single quotes and backslash escapes.
std::vector<std::string> splitCommandLine(std::string_view text);

// The program a split command starts, with its arguments: after a leading `env` (by name or by path)
// and the NAME=value assignments it sets, which is how an entry starts a program with variables of
// its own ("env FOO=1 prog args" starts prog). The command itself when it starts no such way.
std::vector<std::string> startedProgram(const std::vector<std::string>& command);

} // namespace zorv::platform::desktop
