#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorv::app {

// What the studio window's shell shows, computed from the view model's state and the language. The
// widgets only draw these and forward clicks, so every rule of the shell is tested here, headless.
namespace studioShell {

// A figure rounded to the nearest whole number, halves away from zero; none for a figure that is not
// finite or does not fit a 64-bit integer (such a figure is left out where it would be shown).
std::optional<std::int64_t> roundedFigure(double value);

// One row of the sidebar's tab list.
struct SidebarTabItem {
    KillSidebarTab tab = KillSidebarTab::apps;
    std::string symbol;
    std::string title;
    std::int64_t badge = 0; // drawn only when at least 1
    bool badgeDanger = false;
    bool selected = false;
    bool operator==(const SidebarTabItem&) const = default;
};

// The counts the tab badges show, read from the view model at render time.
struct SidebarCounts {
    std::int64_t problematic = 0;
    std::int64_t runningApps = 0;
    std::int64_t processes = 0;
    std::int64_t trackedApps = 0;
    std::int64_t leakAlerts = 0;
    std::int64_t crashReports = 0;
    std::int64_t enabledStartup = 0;
    std::int64_t listeningPorts = 0;
    std::int64_t logEntries = 0;
};
SidebarCounts sidebarCounts(const KillStudioViewModel& viewModel);
std::vector<SidebarTabItem> sidebarTabs(const SidebarCounts& counts, KillSidebarTab selected, ZorvLanguage language);
// The tab's symbol colour: danger for a danger badge that shows, the accent when selected, else muted.
ZorvColor sidebarSymbolColour(const SidebarTabItem& item);

// The sidebar's fixed width for a work area of the given width (padding included).
int sidebarWidth(int workAreaWidth);

// The header's status chips, in their order; each is present only under its condition.
enum class HeaderChipKind { troubled, virtualMemory, temperature, focus, highHeat };
struct HeaderChip {
    HeaderChipKind kind = HeaderChipKind::troubled;
    std::string symbol;
    std::string text;
    std::string tooltip;
    // The figure the text starts with, which a crowded row never shortens ("3" of "3 Frozen / Troubled");
    // empty for a chip without one.
    std::string value;
    bool operator==(const HeaderChip&) const = default;
};
std::vector<HeaderChip> headerChips(const KillStudioViewModel& viewModel);
// The sensor chip's text: the temperature, and the power when the status has it ("62°C · 18W").
std::optional<std::string> headerTemperatureText(const ZorvPulseLiveStatus& status);
// Whether the header's "Kill Frozen" action is shown.
bool showsKillFrozen(const KillStudioViewModel& viewModel);

// The health card of the sidebar.
struct HealthCardModel {
    std::string cpuText;
    std::string processCountText;
    std::string memoryText;
    std::string virtualMemoryText;
    ZorvColor virtualMemoryColour;
    std::optional<std::string> sensorText; // the row exists only while the sensor status is fresh
    bool ramRunning = false;
    bool pulseFresh = false;
    bool pollingPaused = false;
};
HealthCardModel healthCard(const KillStudioViewModel& viewModel);
// The figures of a sensor status joined by " · "; empty when it reports none of them.
std::string sensorFigures(const ZorvPulseLiveStatus& status);
// The virtual-memory value of the health card and its colour.
std::string virtualMemoryValue(const ZorvVirtualMemorySummary& summary, ZorvLanguage language);
ZorvColor virtualMemoryColour(const ZorvVirtualMemorySummary& summary);

// The two rescue buttons. The file manager draws the desktop and its windows, the panel is the
// desktop's task bar; both are restarted by the session when they end. The whole desktop shell (a
// compositor that is also the panel) is never a target: ending it ends the session.
enum class RescueTarget { fileManager, panel };
const std::vector<std::string>& rescueCandidates(RescueTarget target);
// The shown name of the first candidate that runs in the snapshot, found by its shown name, task name
// or executable (any letter case): a file manager with a window is shown by its desktop entry's name
// ("Files" for nautilus). None when no candidate runs.
std::optional<std::string> rescueProcessName(RescueTarget target, const ProcessSnapshot& snapshot);
// The toast when no candidate runs: what kind of program was looked for, and by which names.
std::string rescueNotRunningMessage(RescueTarget target, ZorvLanguage language);

// The two process-action alerts.
struct AlertTexts {
    std::string title;
    std::string message;
    std::string cancelTitle;
    std::string confirmTitle;
};
AlertTexts confirmationAlert(const PendingProcessAction& pending, ZorvLanguage language);
AlertTexts administratorAlert(const PendingProcessAction& pending, ZorvLanguage language);

// The tray icon's label: a symbol and at most one text.
struct MenuBarLabel {
    std::string symbol;
    std::string text; // empty: no text
    bool isProblemCount = false;
    bool operator==(const MenuBarLabel&) const = default;
};
// From the view model's problem badge (none while the badge setting is off) and telemetry summary
// (empty while that setting is off): problems, when there are any, hide the telemetry.
MenuBarLabel menuBarLabel(std::optional<std::int64_t> problemBadge, const std::string& telemetrySummary);

// A process row's figures line of the popover (CPU without decimals) and the quick-kill panel (one decimal).
std::string processFiguresLine(const ProcessEntry& process, int cpuDecimals);

} // namespace studioShell
} // namespace zorv::app
