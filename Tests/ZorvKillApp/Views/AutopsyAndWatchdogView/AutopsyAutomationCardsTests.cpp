/*
 * Drives the watchdog, focus profile and auto-freeze cards through their widgets and checks what
 * reaches the store, the view's composer record and the screen. The tests save their rules or
 * profiles in the fixture's store before make() builds the view model, then build the view on that
 * model. Widgets are found by object name, so renaming one in the view breaks the lookups here.
 * The model's work runs on the fixture's executor, which a test must drain where an action does
 * not finish within the click. One test also stops and continues a real child process.
 */
#include "Support/ProcessTreeSupport.hpp"
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/AutopsyAndWatchdogView.hpp"
#include "ZorvKillApp/Views/ScreenSupport/GlassSwitch.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvPlatform/ProcessControl.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::AutopsyAndWatchdogView;

class AutopsyAutomationCardsTest : public testing::StudioViewModelFixture {
protected:
    // The application object has to exist before a test body builds its first widget, and the
    // fixture's constructor runs ahead of that.
    AutopsyAutomationCardsTest() { zorv::testing::qtTestApplication(); }

    // Types into a field as a user does: the field's text and its edit announcement.
    static void type(QLineEdit* field, const std::string& text) {
        // setText alone emits textChanged but not textEdited, which Qt keeps for edits by the
        // user. Without the explicit signal, a handler that listens for user edits would not hear
        // of the new text.
        field->setText(QString::fromStdString(text));
        emit field->textEdited(field->text());
    }

    // Fails with the object name when nothing matches. It searches anew on each call, so a test
    // does not hold on to a row widget that an earlier change may have replaced. findChild gives
    // back a single match; where several widgets share a name, the tests use findChildren and an
    // index.
    template <class T> static T* only(AutopsyAndWatchdogView& view, const char* name) {
        T* found = view.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Reads the rules back from the store, so a test sees what was saved and not just what the
    // view shows.
    std::vector<WatchdogRule> storedRules() const { return store->snapshot().watchdogRules; }
};

TEST_F(AutopsyAutomationCardsTest, AFreshScreenStartsFromTheComposersFirstValues) {
    // Two profiles, because each one has its own box for a new app name and both must start empty.
    store->saveFocusProfiles({{ZorvUUID::random(), "Work", FocusActionMode::freeze, {"Chat"}},
                              {ZorvUUID::random(), "Play", FocusActionMode::quit, {}}});
    auto& model = make();
    AutopsyAndWatchdogView view(model);
    EXPECT_EQ(view.composer(), app::WatchdogComposerState{});
    EXPECT_EQ(only<QLineEdit>(view, "composerName")->text(), "");
    EXPECT_EQ(only<QLineEdit>(view, "composerThreshold")->text(), "120");
    EXPECT_EQ(only<QComboBox>(view, "composerCondition")->currentIndex(), 0);
    EXPECT_EQ(only<QLineEdit>(view, "composerFilter")->text(), "");
    const auto boxes = view.findChildren<QLineEdit*>("focusAppField");
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0]->text().isEmpty() && boxes[1]->text().isEmpty());
}

TEST_F(AutopsyAutomationCardsTest, AddRuleAppendsToTheStateFileAndClearsOnlyNameAndFilter) {
    const WatchdogRule existing{ZorvUUID::random(),
                                "Existing",
                                true,
                                WatchdogConditionKind::notResponding,
                                0,
                                30,
                                WatchdogResponseAction::forceKillTree,
                                std::nullopt};
    store->saveWatchdogRules({existing});
    auto& model = make();
    AutopsyAndWatchdogView view(model);

    type(only<QLineEdit>(view, "composerName"), "  Night CPU  ");
    only<QComboBox>(view, "composerCondition")->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only when the user picks an entry.
    // The test therefore sets the index and then announces the choice, as a real pick would do
    // both.
    emit only<QComboBox>(view, "composerCondition")->activated(1);
    // The comma is a decimal separator here: "6,5" is stored as 6.5, while the field keeps the
    // text as typed.
    type(only<QLineEdit>(view, "composerThreshold"), "6,5");
    type(only<QLineEdit>(view, "composerFilter"), " slack ");
    only<QAbstractButton>(view, "composerAdd")->click();

    auto rules = storedRules();
    ASSERT_EQ(rules.size(), 2u);
    // The earlier rule must come through unchanged and stay first, so adding appends and does not
    // rewrite what was there.
    EXPECT_EQ(rules[0], existing);
    const WatchdogRule& added = rules[1];
    EXPECT_EQ(added.name, "Night CPU");
    EXPECT_TRUE(added.isEnabled);
    EXPECT_EQ(added.condition, WatchdogConditionKind::memoryLimitExceeded);
    EXPECT_EQ(added.thresholdValue, 6.5);
    EXPECT_EQ(added.durationSeconds, 60);
    EXPECT_EQ(added.action, WatchdogResponseAction::notifyOnly);
    // Unlike the name, which is trimmed to "Night CPU", the filter keeps its outer spaces. They
    // show up again inside the brackets of the sentence checked below.
    EXPECT_EQ(added.targetAppNameFilter, " slack ");
    EXPECT_EQ(model.toastMessage(), "Added Watchdog rule: Night CPU");

    // Name and filter start over; the condition and threshold carry on, in the record and the fields.
    app::WatchdogComposerState expected;
    // The rest of the expected record stays at its defaults, so comparing whole records also
    // proves that the name and filter were reset.
    expected.condition = WatchdogConditionKind::memoryLimitExceeded;
    expected.thresholdText = "6,5";
    EXPECT_EQ(view.composer(), expected);
    EXPECT_EQ(only<QLineEdit>(view, "composerName")->text(), "");
    EXPECT_EQ(only<QLineEdit>(view, "composerFilter")->text(), "");
    EXPECT_EQ(only<QLineEdit>(view, "composerThreshold")->text(), "6,5");
    EXPECT_EQ(only<QComboBox>(view, "composerCondition")->currentIndex(), 1);
    const auto sentences = view.findChildren<QLabel*>("watchdogSentence");
    ASSERT_EQ(sentences.size(), 2);
    EXPECT_EQ(sentences[1]->text().toStdString(), "Trigger when RAM \u2265 6.5 GB for 60s [ slack ]");

    // Not responding hides the threshold; its hidden text still becomes the rule's number. A blank
    // name is "Custom Rule", a blank filter none; text that is no number gives 100.
    only<QComboBox>(view, "composerCondition")->setCurrentIndex(2);
    emit only<QComboBox>(view, "composerCondition")->activated(2);
    EXPECT_TRUE(only<QLineEdit>(view, "composerThreshold")->isHidden());
    // Blanks are typed rather than leaving the fields empty, so this covers text that is only
    // spaces.
    type(only<QLineEdit>(view, "composerName"), "   ");
    type(only<QLineEdit>(view, "composerFilter"), "  ");
    only<QAbstractButton>(view, "composerAdd")->click();
    rules = storedRules();
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[2].name, "Custom Rule");
    EXPECT_EQ(rules[2].condition, WatchdogConditionKind::notResponding);
    EXPECT_EQ(rules[2].thresholdValue, 6.5);
    EXPECT_FALSE(rules[2].targetAppNameFilter);

    only<QComboBox>(view, "composerCondition")->setCurrentIndex(0);
    emit only<QComboBox>(view, "composerCondition")->activated(0);
    type(only<QLineEdit>(view, "composerThreshold"), "fast");
    only<QAbstractButton>(view, "composerAdd")->click();
    EXPECT_EQ(storedRules().back().thresholdValue, 100);
}

TEST_F(AutopsyAutomationCardsTest, RuleRowsSwitchChangeTheirResponseAndGo) {
    const WatchdogRule rule{ZorvUUID::random(),
                            "CPU",
                            true,
                            WatchdogConditionKind::sustainedHighCPU,
                            95.9,
                            60,
                            WatchdogResponseAction::notifyOnly,
                            std::nullopt};
    store->saveWatchdogRules({rule});
    auto& model = make();
    AutopsyAndWatchdogView view(model);
    // The CPU figure is cut to a whole number, not rounded: 95.9 reads 95%. The RAM sentence in
    // the test above keeps its decimal, 6.5 GB.
    EXPECT_EQ(only<QLabel>(view, "watchdogSentence")->text().toStdString(), "Trigger when CPU \u2265 95% for 60s");

    only<app::screen::GlassSwitch>(view, "watchdogEnabled")->click();
    EXPECT_FALSE(storedRules()[0].isEnabled);
    EXPECT_FALSE(only<app::screen::GlassSwitch>(view, "watchdogEnabled")->isChecked());
    only<app::screen::GlassSwitch>(view, "watchdogEnabled")->click();
    EXPECT_TRUE(storedRules()[0].isEnabled);

    // Only the signal is sent and the box's index is not set first. The index 2 read afterwards
    // must therefore come from the view following the stored rule.
    emit only<QComboBox>(view, "watchdogResponse")->activated(2);
    EXPECT_EQ(storedRules()[0].action, WatchdogResponseAction::suspendProcess);
    EXPECT_EQ(only<QComboBox>(view, "watchdogResponse")->currentIndex(), 2);

    only<QAbstractButton>(view, "deleteWatchdogRule")->click();
    EXPECT_TRUE(storedRules().empty());
    EXPECT_EQ(view.findChild<QWidget*>("watchdogRule"), nullptr);
    // The composer belongs to the card and not to a rule, so it stays when the last rule goes.
    EXPECT_NE(view.findChild<QWidget*>("watchdogComposer"), nullptr);
}

TEST_F(AutopsyAutomationCardsTest, ThePlusButtonAddsTheBoxsTextAndAlwaysEmptiesTheBox) {
    const ZorvUUID id = ZorvUUID::random();
    store->saveFocusProfiles({{id, "Work", FocusActionMode::freeze, {"Chat"}}});
    auto& model = make();
    AutopsyAndWatchdogView view(model);
    const std::vector<std::pair<std::string, std::vector<std::string>>> steps = {
        {"  Mail \n", {"Chat", "Mail"}}, // trimmed and added
        {"chat", {"Chat", "Mail"}},      // already there in another case
        {"   ", {"Chat", "Mail"}},       // blank
        {"", {"Chat", "Mail"}},          // nothing typed
    };
    for (const auto& [typed, apps] : steps) {
        SCOPED_TRACE(typed);
        type(only<QLineEdit>(view, "focusAppField"), typed);
        // The unfinished text is held per profile, keyed by its id, and untouched by trimming
        // until the button is pressed.
        EXPECT_EQ(view.composer().newFocusAppByProfile.at(id), typed);
        only<QAbstractButton>(view, "addFocusApp")->click();
        EXPECT_EQ(store->snapshot().focusProfiles[0].targetAppNames, apps);
        // Emptying the box leaves the profile's entry in the map with an empty string; at() would
        // throw if the entry were removed.
        EXPECT_EQ(view.composer().newFocusAppByProfile.at(id), "");
        EXPECT_EQ(only<QLineEdit>(view, "focusAppField")->text(), "");
    }
    view.findChildren<QAbstractButton*>("removeFocusApp").at(0)->click();
    EXPECT_EQ(store->snapshot().focusProfiles[0].targetAppNames, std::vector<std::string>{"Mail"});
}

// A profile's apps wrap onto further lines inside its box, which grows to hold them, each name whole;
// only a name wider than a whole line ends with "…", whole on hover. Every remove button shows, so Tab
// reaches each in sight.
TEST_F(AutopsyAutomationCardsTest, AppsWrapOntoFurtherLinesAndOnlyANameWiderThanALineIsShortened) {
    const std::string longName = "gsd-power-org.gnome.SettingsDaemon.Power.BackgroundPowerManagementHelper";
    const std::vector<std::string> apps = {"Slack",    "Discord",  "Microsoft Teams", "Spotify",
                                           "WhatsApp", "Telegram", longName};
    store->saveFocusProfiles({{ZorvUUID::random(), "Deep Work / AI Mode", FocusActionMode::freeze, apps}});
    auto& model = make();
    AutopsyAndWatchdogView view(model);
    // The width is fixed because the wrapping depends on it: the long name must be wider than a
    // line and each short one must fit.
    view.resize(700, 900);
    view.show();
    // Layout requests are posted events, and handling one can post more, so a few turns let the
    // geometry settle before it is measured.
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
    }
    auto* strip = only<QWidget>(view, "focusProfileApps");
    auto* box = only<QWidget>(view, "focusProfile");
    const auto names = strip->findChildren<ZorvElidedLabel*>("focusChipName");
    ASSERT_EQ(names.size(), static_cast<qsizetype>(apps.size()));
    std::set<int> lineTops;
    for (ZorvElidedLabel* name : names) {
        SCOPED_TRACE(name->text().toStdString());
        QWidget* chip = name->parentWidget();
        EXPECT_TRUE(strip->rect().contains(chip->geometry()));
        // Chips on the same line share a top edge, so the number of distinct values is the number
        // of lines.
        lineTops.insert(chip->y());
        const bool wide = name->text().toStdString() == longName;
        EXPECT_EQ(name->isElided(), wide);
        if (wide) {
            EXPECT_EQ(chip->width(), strip->width()) << "a name wider than a line takes the whole line";
            EXPECT_TRUE(name->toolTip().contains(name->text()));
        }
        const auto* remove = chip->findChild<QAbstractButton*>("removeFocusApp");
        ASSERT_NE(remove, nullptr);
        EXPECT_TRUE(chip->rect().contains(remove->geometry()));
        EXPECT_EQ(remove->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    }
    EXPECT_GE(lineTops.size(), 3u) << "the six short names take two lines or more, the long one its own";
    // The strip must have exactly the height its layout asks for at this width, so no line is cut
    // off and no space is left over.
    EXPECT_EQ(strip->height(), strip->layout()->heightForWidth(strip->width()));
    EXPECT_TRUE(box->rect().contains(QRect(strip->mapTo(box, QPoint(0, 0)), strip->size())))
        << "the profile box grows to hold every line";
}

// A freeze profile stops the test's own child through the screen's Activate and continues it on Restore.
TEST_F(AutopsyAutomationCardsTest, AFreezeProfileStopsTheChildAndRestoreContinuesIt) {
    zorv::testing::StartedProcesses children;
    const std::int32_t child = children.start("/bin/sleep", {"30"});
    ASSERT_TRUE(zorv::testing::waitUntilAsleep(child));
    auto control = platform::makeProcessControl();
    ProcessEntry entry = process(child, "sleeper");
    // The made-up entry gets the real child's start time, so pid and start time both describe the
    // process that will be stopped. The value is 0 if the start time cannot be read.
    entry.startTime = control->startTime(child).value_or(0);
    entry.memoryBytes = 2'000'000;
    fake->nextSnapshot.processes = {entry};
    // The fake's pause reaches its target for real: the snapshot holds this one child only.
    fake->pauseForReal = true;
    // The profile says "Sleeper" and the process is called "sleeper", so the freeze also depends
    // on names matching without regard to case.
    store->saveFocusProfiles({{ZorvUUID::random(), "Quiet", FocusActionMode::freeze, {"Sleeper"}}});
    auto& model = make();
    AutopsyAndWatchdogView view(model);
    EXPECT_EQ(view.findChild<QWidget*>("restoreFocus"), nullptr);

    only<QAbstractButton>(view, "activateFocus")->click();
    executor.runUntilIdle();
    // T is the state letter Linux gives a process stopped by a signal. The state is polled because
    // a signal need not have taken effect by the time the sending call returns.
    EXPECT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::processStateLetter(child) == 'T'; }));
    ASSERT_NE(view.findChild<QWidget*>("focusSession"), nullptr);
    EXPECT_TRUE(static_cast<ZorvButton*>(only<QAbstractButton>(view, "activateFocus"))->buttonStyle() ==
                ZorvButtonStyle(ZorvGlassButtonStyle{true}));

    only<QAbstractButton>(view, "restoreFocus")->click();
    executor.runUntilIdle();
    // Being asleep again shows that the child was continued: a stopped process stays in state T
    // until it gets a continue signal.
    EXPECT_TRUE(zorv::testing::waitUntilAsleep(child));
    EXPECT_EQ(view.findChild<QWidget*>("focusSession"), nullptr);
    EXPECT_EQ(view.findChild<QWidget*>("restoreFocus"), nullptr);
}

TEST_F(AutopsyAutomationCardsTest, WakeAllShowsWhileAnAppIsFrozenAndRemoveDropsTheRule) {
    const AutoFreezeAppRule kept{ZorvUUID::random(), "Chat", std::string("org.example.Chat"), "chat", true};
    const AutoFreezeAppRule dropped{ZorvUUID::random(), "Player", std::nullopt, "player", false};
    store->saveAutoFreezeRules({kept, dropped});
    auto& model = make();
    AutopsyAndWatchdogView view(model);
    EXPECT_EQ(view.findChild<QWidget*>("wakeAllAutoFrozen"), nullptr);
    EXPECT_EQ(view.findChildren<QWidget*>("autoFreezeRule").size(), 2);

    // The pids are set straight on the model, with no process behind them. The button must appear
    // from this change alone, without a refresh, and its count is the size of the set.
    model.autoFrozenPIDs.set({901, 902});
    ASSERT_NE(view.findChild<QAbstractButton*>("wakeAllAutoFrozen"), nullptr);
    EXPECT_EQ(view.findChild<QAbstractButton*>("wakeAllAutoFrozen")->text(), "Wake All (2)");
    view.findChild<QAbstractButton*>("wakeAllAutoFrozen")->click();
    EXPECT_EQ(model.toastMessage(), "Resumed all auto-frozen background apps.");
    EXPECT_TRUE(model.autoFrozenPIDs().empty());
    EXPECT_EQ(view.findChild<QWidget*>("wakeAllAutoFrozen"), nullptr);

    // Rows follow the stored order, so the second button belongs to the Player rule and the Chat
    // rule must remain as it was saved.
    view.findChildren<QAbstractButton*>("removeAutoFreezeRule").at(1)->click();
    EXPECT_EQ(store->snapshot().autoFreezeRules, std::vector<AutoFreezeAppRule>{kept});
    EXPECT_EQ(view.findChildren<QWidget*>("autoFreezeRule").size(), 1);
}

} // namespace
} // namespace zorv
