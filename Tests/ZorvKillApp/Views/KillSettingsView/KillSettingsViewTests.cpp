/*
 * Checks the settings screen from its controls down to the state file on disk, and the presenter
 * functions behind it. The view tests work a switch, picker or slider by object name and then
 * compare the file, the model's settings and what the control shows. The launch-at-login switch
 * and the accessibility card are apart from this: one changes the fake system instead of the file,
 * the other follows the latest snapshot. The presenter tests cover picker selection, slider text
 * and position, the copied command and the status colours.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/KillSettingsView/KillSettingsPresenter.hpp"
#include "ZorvKillApp/Views/KillSettingsView/KillSettingsView.hpp"
#include "ZorvKillApp/Views/ScreenSupport/GlassSwitch.hpp"
#include "ZorvKillApp/Views/ScreenSupport/SegmentedPicker.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::KillSettingsView;
using app::screen::GlassSwitch;
using app::screen::SegmentedPicker;

class KillSettingsViewTest : public testing::StudioViewModelFixture {
protected:
    KillSettingsViewTest() { zorv::testing::qtTestApplication(); }

    // Reads the file itself, not the store's memory, so the tests see what was really written.
    // Content that does not parse gives a default value instead of a failure here.
    json::Json stateFile() const {
        std::ifstream file(store->storageURL());
        std::stringstream text;
        text << file.rdbuf();
        auto parsed = json::parse(text.str());
        return parsed ? *parsed : json::Json();
    }
};

// Each control, the settings key it must change, and how a user works it.
struct ControlCase {
    std::string key;
    std::function<void(KillSettingsView&)> act;
};

// Returns the action instead of performing it. The control is looked up when the action runs, so
// the table can be built before there is a view. A misspelt name gives a null pointer and a crash,
// not a failed check.
std::function<void(KillSettingsView&)> click(const char* name) {
    return [name](KillSettingsView& view) { view.findChild<GlassSwitch*>(name)->click(); };
}

// The option is a position counted from 0, not the value it stores.
std::function<void(KillSettingsView&)> choose(const char* name, std::size_t option) {
    return [name, option](KillSettingsView& view) { view.findChild<SegmentedPicker*>(name)->choose(option); };
}

TEST_F(KillSettingsViewTest, EachControlWritesExactlyItsOneFieldToTheStateFile) {
    // Each action must move its setting off the default, or there is no change to see. Both
    // pickers start on option 1, so options 2 and 3 are real changes.
    const std::vector<ControlCase> controls = {
        {"protectCriticalSystemProcesses", click("protectCriticalToggle")},
        {"confirmBeforeKill", click("confirmBeforeKillToggle")},
        {"showMenuBarBadge", click("menuBarBadgeToggle")},
        {"showMenuBarTelemetry", click("menuBarTelemetryToggle")},
        {"enableDesktopNotifications", click("desktopNotificationsToggle")},
        {"refreshIntervalSeconds", choose("refreshIntervalPicker", 2)},
        {"autoFreezeDelaySeconds", choose("autoFreezeDelayPicker", 3)},
        {"runawayCPUThreshold",
         [](KillSettingsView& view) {
             auto* slider = view.findChild<QSlider*>("runawayCPUSlider");
             slider->setValue(slider->maximum());
         }},
    };
    auto& model = make();
    // Another writer's log entry and guard rule are in the file too: a settings write keeps them.
    store->appendLog(
        KillLogEntry{ZorvUUID::random(), fake->clock, "editor", 41, {}, KillAction::forceKill, 1, true, ""});
    store->addGuardRule({ZorvUUID::random(), "Terminal", std::nullopt, "terminal"});
    // Writes a full set of defaults, so every key is in the file before the first comparison.
    store->updateSettings(ZorvKillSettings{});
    // The store was changed behind the model's back. Without the reload the model would still hold
    // what it had when it was made.
    model.reloadPersistedState();
    KillSettingsView view(model);

    for (const ControlCase& control : controls) {
        SCOPED_TRACE(control.key);
        // Read again for each control, because the changes pile up in the file from one round to
        // the next.
        const json::Json before = stateFile();
        control.act(view);
        const json::Json after = stateFile();
        // Has to come first: if the control changed nothing, the comparison below would pass
        // without proving anything.
        ASSERT_NE(after["settings"][control.key], before["settings"][control.key]);
        json::Json restored = after;
        // Putting the one old value back must give the earlier document again. Any other
        // difference, in another setting, the log or the guard rules, makes the comparison fail.
        restored["settings"][control.key] = before["settings"][control.key];
        EXPECT_EQ(restored, before);
        // The published settings follow the file.
        EXPECT_EQ(json::Json(model.settings()), after["settings"]);
    }
    // The slider was the last control worked, and its maximum is 180.
    EXPECT_EQ(stateFile()["settings"]["runawayCPUThreshold"], 180.0);
}

TEST_F(KillSettingsViewTest, LaunchAtLoginLeavesTheStateFileAloneAndSpringsBackWhenRefused) {
    auto& model = make();
    // Makes sure the file has content, so the comparisons below are between real documents.
    store->updateSettings(ZorvKillSettings{});
    KillSettingsView view(model);
    auto* toggle = view.findChild<GlassSwitch*>("launchAtLoginToggle");
    const json::Json before = stateFile();

    toggle->click();
    EXPECT_TRUE(fake->launchAtLogin);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(stateFile(), before);

    // The login entry is on after the first click, so this second click asks to turn it off. The
    // refusal must bring the switch back to on.
    fake->acceptLaunchAtLogin = false;
    toggle->click();
    EXPECT_TRUE(toggle->isChecked()) << "a refused change shows the state that stayed";
    EXPECT_TRUE(model.toastIsError());
    EXPECT_EQ(model.toastMessage(), "Could not update the launch-at-login autostart entry");
    EXPECT_EQ(stateFile(), before);
}

TEST_F(KillSettingsViewTest, ControlsShowTheStoredSettings) {
    auto& model = make();
    ZorvKillSettings stored;
    stored.refreshIntervalSeconds = 4; // no such option: no segment selected
    stored.runawayCPUThreshold = 97.9;
    stored.showMenuBarTelemetry = true;
    model.saveSettings(stored);
    KillSettingsView view(model);
    EXPECT_FALSE(view.findChild<SegmentedPicker*>("refreshIntervalPicker")->selected().has_value());
    // This setting was not touched, so the picker shows its default, option 1.
    EXPECT_EQ(view.findChild<SegmentedPicker*>("autoFreezeDelayPicker")->selected(), std::optional<std::size_t>(1));
    EXPECT_TRUE(view.findChild<GlassSwitch*>("menuBarTelemetryToggle")->isChecked());
    EXPECT_FALSE(view.findChild<GlassSwitch*>("confirmBeforeKillToggle")->isChecked());

    // Choosing a segment stores its value; the picker then shows it.
    view.findChild<SegmentedPicker*>("refreshIntervalPicker")->choose(2);
    EXPECT_EQ(model.settings().refreshIntervalSeconds, 3);
    EXPECT_EQ(view.findChild<SegmentedPicker*>("refreshIntervalPicker")->selected(), std::optional<std::size_t>(2));
    // The slider moves in steps of 5, each step a save of its own.
    auto* slider = view.findChild<QSlider*>("runawayCPUSlider");
    // The lowest position is 60, and that exact number is what gets stored.
    slider->setValue(slider->minimum());
    EXPECT_EQ(model.settings().runawayCPUThreshold, 60);
}

TEST_F(KillSettingsViewTest, AccessibilityStatusChangesOnlyWithTheNextSnapshot) {
    auto& model = make();
    KillSettingsView view(model);
    // Finds the label anew on each call, so it stays valid if the view rebuilds the card.
    auto status = [&] { return view.findChild<QLabel*>("accessibilityStatus")->text().toStdString(); };
    // The view is never shown, so isVisible() would be false in any case. isVisibleTo() tells
    // whether the label would appear if the view did.
    auto card = [&] { return view.findChild<QLabel*>("accessibilityStatus")->isVisibleTo(&view); };
    // Without a display the card says why detection is limited, and offers no button that could not act.
    EXPECT_EQ(status().rfind("No X display reachable", 0), 0u);
    EXPECT_TRUE(card());
    EXPECT_EQ(view.findChild<QAbstractButton*>("openAccessibilitySettings"), nullptr);
    fake->nextSnapshot.accessibilityEnabled = true;
    // The fake has a new answer ready, but nobody has asked for it yet, so the old text must still
    // stand.
    EXPECT_EQ(status().rfind("No X display reachable", 0), 0u);
    model.refreshNow();
    // refreshNow() leaves work with the executor; the snapshot reaches the view once that has run.
    executor.runUntilIdle();
    // With one there is nothing to grant: the card is gone.
    EXPECT_FALSE(card());
}

TEST(KillSettingsPresenter, PickerSelectionAndSliderText) {
    const ZorvKillSettings defaults;
    EXPECT_EQ(app::selectedOption(app::refreshIntervalPicker(), defaults), std::optional<std::size_t>(1));
    EXPECT_EQ(app::selectedOption(app::autoFreezeDelayPicker(), defaults), std::optional<std::size_t>(1));
    EXPECT_EQ(app::refreshIntervalPicker().options[1].text, "2s");
    EXPECT_EQ(app::autoFreezeDelayPicker().options[1].text, "8s");

    const double infinity = std::numeric_limits<double>::infinity();
    // Each row gives the threshold, its text and the slider position. The text drops the fraction
    // while the position goes to the nearest step of 5 within 60 to 180: 97.9 reads "97%" but sits
    // at 100. 500 is still written out, though the slider stops at 180. Infinities, not-a-number
    // and 1e300 have no usable whole number, so their text falls back to an end of the slider's
    // range.
    const std::vector<std::tuple<double, std::string, int>> cases = {
        {95, "95%", 95},           {97.9, "97%", 100},   {60, "60%", 60},         {180, "180%", 180},
        {-0.5, "0%", 60},          {500, "500%", 180},   {infinity, "180%", 180}, {-infinity, "60%", 60},
        {std::nan(""), "60%", 60}, {1e300, "180%", 180},
    };
    for (const auto& [threshold, text, position] : cases) {
        SCOPED_TRACE(threshold);
        EXPECT_EQ(app::runawayThresholdText(threshold), text);
        EXPECT_EQ(app::runawaySliderPosition(threshold), position);
    }
}

TEST(KillSettingsPresenter, TheCopiedCommandNamesTheToolWhereItReallyIs) {
    // Each row says whether the tool is on the path, where it lies beside the app, and the text
    // expected. A path with a space is put in single quotes. A single quote inside it closes the
    // quoting, adds an escaped quote and opens it again, so it's becomes 'it'\''s' in the shell.
    // With no known location the bare name is all there is to give.
    const std::vector<std::tuple<bool, std::optional<std::string>, std::string>> cases{
        {true, "/opt/zorv/bin/zorvkill", "zorvkill"}, // $PATH finds it: the bare name
        {false, "/opt/zorv/bin/zorvkill", "/opt/zorv/bin/zorvkill"},
        {false, "/home/ada/My Builds/zorvkill", "'/home/ada/My Builds/zorvkill'"},
        {false, "/tmp/it's/zorvkill", "'/tmp/it'\\''s/zorvkill'"},
        {false, std::nullopt, "zorvkill"},
    };
    for (const auto& [onPath, beside, program] : cases) {
        SCOPED_TRACE(program);
        EXPECT_EQ(app::toolProgramText(onPath, beside), program);
        EXPECT_EQ(app::commandLineCopyText(program), program + " status --json");
        // Only the start is compared: the program, two spaces and the first entry of the list.
        EXPECT_EQ(app::commandLineList(program).rfind(program + "  (status", 0), 0u);
    }
}

// The warning colour and the highlighted button go together, and both are gone once access is
// there.
TEST(KillSettingsPresenter, AccessibilityStatusColoursAndHighlight) {
    const auto missing = app::accessibilityStatus(false, ZorvLanguage::tr);
    EXPECT_EQ(missing.colour, ZorvGlassTokens::warning);
    EXPECT_TRUE(missing.buttonHighlighted);
    EXPECT_EQ(missing.text.rfind("X ekranına ulaşılamıyor", 0), 0u);
    const auto granted = app::accessibilityStatus(true, ZorvLanguage::en);
    EXPECT_EQ(granted.colour, ZorvGlassTokens::success);
    EXPECT_FALSE(granted.buttonHighlighted);
}

} // namespace
} // namespace zorv
