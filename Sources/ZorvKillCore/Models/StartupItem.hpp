#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// Where a startup item comes from. The declaration order is the startup list's order after the
// enabled state; the raw value is the case name.
enum class StartupItemKind { loginApp, smLoginHelper, userAgent, globalAgent, systemDaemon };

inline constexpr std::array<StartupItemKind, 5> allStartupItemKinds{
    StartupItemKind::loginApp, StartupItemKind::smLoginHelper, StartupItemKind::userAgent, StartupItemKind::globalAgent,
    StartupItemKind::systemDaemon};
std::string_view rawValue(StartupItemKind kind);
bool fromRawValue(std::string_view text, StartupItemKind& out);

// One thing that starts with the user's session or with the system.
struct StartupItem {
    std::string id;
    std::string label;
    std::string displayName;
    std::optional<std::string> developerName;
    StartupItemKind kind = StartupItemKind::userAgent;
    bool isEnabled = false;
    bool isRunning = false;
    std::optional<std::int32_t> runningPID;
    // When that process started (clock ticks after boot), read as the items were loaded so an act on
    // the item reaches that process only; 0 when unknown. Never printed or stored.
    std::uint64_t runningStartTime = 0;
    bool runAtLoad = false;
    bool keepAlive = false;
    std::optional<std::string> plistPath;
    std::optional<std::string> executablePath;
    std::vector<std::string> programArguments;
    std::optional<std::string> bundleIdentifier;
    bool isExecutableMissing = false;
    bool requiresAdminToToggle = false;
    bool managedInSystemSettingsOnly = false;

    // What to show as the item's location: what it starts, else the file that defines it.
    std::string primaryDisplayPath() const;

    bool operator==(const StartupItem&) const = default;
};

// A startup file that is there but could not be read, and why, as a clause after its path ("is not a
// regular file (a pipe, socket, device or folder)").
struct UnreadStartupFile {
    std::string path;
    std::string reason;

    bool operator==(const UnreadStartupFile&) const = default;
};

} // namespace zorv
