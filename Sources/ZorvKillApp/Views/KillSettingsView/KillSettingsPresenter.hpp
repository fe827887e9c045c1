#pragma once

#include "ZorvKillCore/Models/ZorvKillSettings.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::app {

// One switch of the safety card bound to one field of the settings: reading gives the field, writing
// changes that field alone in a copy.
struct SettingsToggleBinding {
    std::string_view name; // the widget's object name
    std::string_view en;
    std::string_view tr;
    bool ZorvKillSettings::*field;
};
const std::vector<SettingsToggleBinding>& settingsToggleBindings();
ZorvKillSettings withToggle(ZorvKillSettings settings, const SettingsToggleBinding& binding, bool on);

// A segmented picker's options: their texts (the same in every language) and values in seconds.
struct SettingsPickerOption {
    std::string_view text;
    double value;
};
struct SettingsPickerBinding {
    std::string_view name;
    std::string_view en;
    std::string_view tr;
    std::vector<SettingsPickerOption> options;
    double ZorvKillSettings::*field;
};
const SettingsPickerBinding& refreshIntervalPicker();
const SettingsPickerBinding& autoFreezeDelayPicker();
// The option whose value equals the stored one exactly; none when no option does.
std::optional<std::size_t> selectedOption(const SettingsPickerBinding& picker, const ZorvKillSettings& settings);
ZorvKillSettings withPickerOption(ZorvKillSettings settings, const SettingsPickerBinding& picker, std::size_t option);

// The runaway-CPU slider: 60 to 180 in steps of 5.
inline constexpr int runawaySliderMinimum = 60;
inline constexpr int runawaySliderMaximum = 180;
inline constexpr int runawaySliderStep = 5;
// The whole percent of a stored threshold with "%"; a value outside the slider's reach as a whole
// number (not finite, or beyond a 64-bit integer) shows the nearest slider end.
std::string runawayThresholdText(double threshold);
// Where the slider stands for a stored threshold (the nearest step, held within its ends).
int runawaySliderPosition(double threshold);

struct AccessibilityStatus {
    std::string text;
    ZorvColor colour;
    bool buttonHighlighted = false;
};
AccessibilityStatus accessibilityStatus(bool granted, ZorvLanguage language);

// How a shell runs the command-line tool: "zorvkill" when $PATH finds it, else the program installed
// beside the app (quoted when the shell needs it), else "zorvkill".
std::string toolProgramText(bool foundOnPath, const std::optional<std::string>& besideApp);
// The command the command-line card copies, and the list it shows; both the same in every language.
std::string commandLineCopyText(std::string_view program);
std::string commandLineList(std::string_view program);

// One tip of the right-click card.
struct RightClickTip {
    std::string icon;
    std::string title;
    std::string detail;
};
std::vector<RightClickTip> rightClickTips(ZorvLanguage language);

} // namespace zorv::app
