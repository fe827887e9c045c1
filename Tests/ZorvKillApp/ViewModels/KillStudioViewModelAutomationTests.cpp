/*
 * Covers what the view model does by itself or for many processes at once: auto-freeze, watchdog
 * rules, focus profiles, and continuing whatever was paused. Where a pause matters, the targets
 * are real sleeping children of the test, and their state as the kernel reports it is checked
 * after each step. The services and the clock are fakes, so delays pass through
 * executor.advance(), while signals take real time and are waited for. Changes to rules and
 * profiles are compared with the store as well, to show that they were saved. A test calls start()
 * before showProcesses(), which works on the model that start() built.
 */
#include "Support/ProcessTreeSupport.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/ProcessControl.hpp"

#include <gtest/gtest.h>

namespace zorv {
namespace {

using namespace std::chrono_literals;
using app::KillStudioProperty;
using testing::processStateLetter;
using testing::waitUntil;

// A signal takes effect a little after it is sent, so the state is polled instead of read once.
// 'T' is a stopped process and 'S' a sleeping one.
bool becomes(std::int32_t pid, char state) {
    return waitUntil([&] { return processStateLetter(pid) == state; });
}

// The view model over the fake services, with every toast it shows kept in order. Processes that a
// signal may reach are the test's own sleeping children.
class KillStudioAutomationTest : public testing::StudioViewModelFixture {
protected:
    // The signal names the property but carries no value, so the toast is read back from the
    // model. Clearing a toast also announces the property and adds nothing to the list. The
    // connection is made after the model is built, so toasts from its construction are not kept.
    app::KillStudioViewModel& start() {
        auto& model = make();
        QObject::connect(&model, &app::KillStudioViewModel::propertyChanged, [this](KillStudioProperty property) {
            if (property == KillStudioProperty::toastMessage && viewModel->toastMessage()) {
                toasts.push_back(*viewModel->toastMessage());
            }
        });
        return model;
    }

    // A sleeping child of the test, as the snapshot lists it.
    ProcessEntry child(std::string name) {
        const std::int32_t pid = children.start("/bin/sleep", {"600"});
        // A child that has just been started is still running. Waiting for its sleep gives every
        // test the same first state, the 'S' it later has to return to.
        EXPECT_TRUE(testing::waitUntilAsleep(pid));
        ProcessEntry entry = process(pid, std::move(name));
        // The real start time goes with the PID, so the entry describes this very child; it is 0
        // if the time cannot be read.
        entry.startTime = platform::makeProcessControl()->startTime(pid).value_or(0);
        return entry;
    }

    // Publishes `processes` as the next snapshot.
    void showProcesses(std::vector<ProcessEntry> processes) {
        fake->nextSnapshot.processes = std::move(processes);
        // The refresh is queued, so the new list is in the model once the executor has run dry.
        viewModel->refreshNow();
        executor.runUntilIdle();
    }

    testing::StartedProcesses children;
    std::vector<std::string> toasts;
};

// MARK: auto-freeze

TEST_F(KillStudioAutomationTest, TogglingAutoFreezeAddsARuleThenFlipsItAndTheCoordinatorFollows) {
    auto& model = start();
    ProcessEntry editor = child("Editor");
    editor.bundleIdentifier = "org.example.Editor.desktop";
    fake->autoFreezeDesktopFake->applications = {{editor.pid, "Editor", editor.bundleIdentifier, "sleep"}};

    model.toggleAutoFreeze(editor);
    ASSERT_EQ(model.autoFreezeRules().size(), 1u);
    // A copy, because the toggles below change the list and the identifier has to be compared
    // afterwards.
    const AutoFreezeAppRule rule = model.autoFreezeRules()[0];
    EXPECT_EQ(rule.displayName, "Editor");
    EXPECT_EQ(rule.executableName, "Editor");
    EXPECT_EQ(rule.bundleIdentifier, editor.bundleIdentifier);
    EXPECT_TRUE(rule.isEnabled);
    EXPECT_EQ(store->snapshot().autoFreezeRules, model.autoFreezeRules());
    EXPECT_TRUE(model.isAutoFreezeEnabled(editor));
    EXPECT_EQ(model.toastMessage(), "Auto-Freeze enabled for Editor when in background.");
    // In the background: frozen one delay (the default 8 s) later.
    executor.advance(8s);
    EXPECT_TRUE(becomes(editor.pid, 'T'));
    EXPECT_EQ(model.autoFrozenPIDs(), std::set<std::int32_t>{editor.pid});

    // The second toggle switches the rule off and keeps it, with the same identifier, so a third
    // one can switch it on again without adding a duplicate.
    model.toggleAutoFreeze(editor);
    ASSERT_EQ(model.autoFreezeRules().size(), 1u);
    EXPECT_FALSE(model.autoFreezeRules()[0].isEnabled);
    EXPECT_EQ(model.autoFreezeRules()[0].id, rule.id);
    EXPECT_FALSE(model.isAutoFreezeEnabled(editor));
    EXPECT_EQ(model.toastMessage(), "Auto-Freeze disabled for Editor.");
    EXPECT_TRUE(becomes(editor.pid, 'S')); // its rule is off: continued at once
    EXPECT_TRUE(model.autoFrozenPIDs().empty());

    model.toggleAutoFreeze(editor);
    EXPECT_TRUE(model.autoFreezeRules()[0].isEnabled);
    EXPECT_EQ(model.toastMessage(), "Auto-Freeze enabled for Editor when in background.");
}

// Two rules match one process in different ways, the first by executable name and the second by
// desktop id. The toggle flips the first and leaves the second, so the app is still frozen in the
// background and the toast has to say so.
TEST_F(KillStudioAutomationTest, AProcessWithoutDesktopIdFlipsTheRuleWithItsNameAndTheToastFollowsTheRules) {
    auto& model = start();
    store->addOrToggleAutoFreezeRule({ZorvUUID::random(), "Backup", std::nullopt, "backup-tool", true});
    store->addOrToggleAutoFreezeRule({ZorvUUID::random(), "Backup", std::string("org.example.Backup"), "other", true});
    model.reloadPersistedState();
    // The name and the identifier both differ from the rules in case, so neither rule would match
    // if case counted.
    ProcessEntry tool = process(500, "BACKUP-TOOL");
    tool.bundleIdentifier = "org.example.backup";

    model.toggleAutoFreeze(tool);
    ASSERT_EQ(model.autoFreezeRules().size(), 2u);
    EXPECT_FALSE(model.autoFreezeRules()[0].isEnabled);
    EXPECT_TRUE(model.autoFreezeRules()[1].isEnabled);
    // The second rule still matches by desktop id: the toast tells the rules as they stand.
    EXPECT_EQ(model.toastMessage(), "Auto-Freeze enabled for BACKUP-TOOL when in background.");
}

TEST_F(KillStudioAutomationTest, RemovingTheRuleOrWakingAllContinuesFrozenApps) {
    auto& model = start();
    const ProcessEntry editor = child("Editor");
    const ProcessEntry viewer = child("Viewer");
    fake->autoFreezeDesktopFake->applications = {{editor.pid, "Editor", std::nullopt, std::nullopt},
                                                 {viewer.pid, "Viewer", std::nullopt, std::nullopt}};
    model.toggleAutoFreeze(editor);
    model.toggleAutoFreeze(viewer);
    // Both apps wait out the same delay, so one step of the clock freezes both.
    executor.advance(8s);
    ASSERT_TRUE(becomes(editor.pid, 'T'));
    ASSERT_TRUE(becomes(viewer.pid, 'T'));

    // Rules are kept in the order they were added, so index 0 is the Editor's. Removing it must
    // continue that app and leave the Viewer stopped.
    model.removeAutoFreezeRule(model.autoFreezeRules()[0].id);
    EXPECT_EQ(model.autoFreezeRules().size(), 1u);
    EXPECT_EQ(store->snapshot().autoFreezeRules.size(), 1u);
    EXPECT_TRUE(becomes(editor.pid, 'S'));
    EXPECT_EQ(model.autoFrozenPIDs(), std::set<std::int32_t>{viewer.pid});

    model.wakeAllAutoFrozen();
    EXPECT_TRUE(becomes(viewer.pid, 'S'));
    EXPECT_TRUE(model.autoFrozenPIDs().empty());
    EXPECT_EQ(model.toastMessage(), "Resumed all auto-frozen background apps.");
    EXPECT_EQ(model.autoFreezeRules().size(), 1u); // the rules stay

    // A new delay from the settings reaches the coordinator.
    ZorvKillSettings settings = model.settings();
    // The coordinator takes at most 60 seconds: 90 goes in through the settings and 60 is what it
    // works with.
    settings.autoFreezeDelaySeconds = 90;
    model.saveSettings(settings);
    EXPECT_EQ(model.autoFreezeCoordinator().delaySeconds(), 60);
}

// MARK: watchdog rules

TEST_F(KillStudioAutomationTest, TheRuleComposerTrimsTheNameRaisesShortDurationsAndKeepsFiltersAsTyped) {
    auto& model = start();
    // The first three fields are what the user types, the last three what the rule must hold
    // afterwards.
    struct Case {
        std::string name;
        std::int64_t duration;
        std::string filter;
        std::string storedName;
        std::int64_t storedDuration;
        std::optional<std::string> storedFilter;
    };
    // Durations under 5 seconds are raised to 5, so 3 and -10 both become 5 while 60 stays. A name
    // loses its outer white space, and a blank one becomes "Custom Rule". A blank filter means no
    // filter, but any other keeps its spaces, as "  Browser " shows.
    const std::vector<Case> cases = {
        {"  Heavy CPU \n", 60, "", "Heavy CPU", 60, std::nullopt},
        {" \t\n", 3, "   ", "Custom Rule", 5, std::nullopt},
        {"Leak", 5, "  Browser ", "Leak", 5, std::string("  Browser ")},
        {"Hang", -10, "Editor", "Hang", 5, std::string("Editor")},
    };
    for (const auto& entry : cases) {
        model.addCustomWatchdogRule(entry.name, WatchdogConditionKind::memoryLimitExceeded, 1.5, entry.duration,
                                    WatchdogResponseAction::suspendProcess, entry.filter);
        // New rules are appended, so the last one is the rule just added, behind any presets.
        const WatchdogRule& added = model.watchdogRules().back();
        EXPECT_EQ(added.name, entry.storedName);
        EXPECT_EQ(added.durationSeconds, entry.storedDuration) << entry.name;
        EXPECT_EQ(added.targetAppNameFilter, entry.storedFilter) << entry.name;
        EXPECT_TRUE(added.isEnabled);
        EXPECT_EQ(added.thresholdValue, 1.5);
        EXPECT_EQ(added.condition, WatchdogConditionKind::memoryLimitExceeded);
        EXPECT_EQ(added.action, WatchdogResponseAction::suspendProcess);
        EXPECT_EQ(model.toastMessage(), "Added Watchdog rule: " + entry.storedName);
    }
    EXPECT_EQ(store->snapshot().watchdogRules, model.watchdogRules());

    // The fallback for a blank name follows the interface language too, not just the sentence
    // around it.
    model.setLanguage(ZorvLanguage::tr);
    model.addCustomWatchdogRule("", WatchdogConditionKind::notResponding, 0, 60, WatchdogResponseAction::notifyOnly,
                                "");
    EXPECT_EQ(model.toastMessage(), "Watchdog kuralı eklendi: Özel Kural");
}

// The text must be a number from its first to its last character, with either a comma or a point
// for the decimals. Anything else gives 100 instead of an error, so the composer always has a
// usable threshold.
TEST(KillStudioWatchdogThreshold, TheComposerTextBecomesANumberOrOneHundred) {
    // "1,5e1" is read as 1.5e1, which is 15, while "1,2,3" has one comma too many. A single plus
    // sign is allowed, but "++1" and "+-1" are not. "inf", "nan" and the overflowing "1e999" are
    // refused because a threshold must be finite. "1e2" gives 100 by its value, not by the
    // fallback.
    const std::vector<std::pair<std::string, double>> cases = {
        {"120", 120},  {"95,5", 95.5}, {"1,5", 1.5}, {"0.25", 0.25}, {"-3", -3},     {"+7", 7},      {"1e2", 100},
        {"1,5e1", 15}, {"", 100},      {" 12", 100}, {"12 ", 100},   {"abc", 100},   {"12abc", 100}, {"++1", 100},
        {"+-1", 100},  {"+", 100},     {"inf", 100}, {"nan", 100},   {"1e999", 100}, {"0x10", 100},  {"1,2,3", 100},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(app::KillStudioViewModel::watchdogThresholdFromText(text), value) << text;
    }
}

TEST_F(KillStudioAutomationTest, WatchdogRulesAreToggledRespondedToAndDeletedByIdentifier) {
    auto& model = start();
    // A copy of the list as it was at the start, against which each change is compared.
    const std::vector<WatchdogRule> presets = model.watchdogRules();
    ASSERT_FALSE(presets.empty());
    const ZorvUUID first = presets[0].id;
    int announcements = 0;
    // Counts how often the rule list is announced. That shows whether a call really changed
    // something, which the list alone cannot tell.
    QObject::connect(&model, &app::KillStudioViewModel::propertyChanged, [&](KillStudioProperty property) {
        announcements += property == KillStudioProperty::watchdogRules ? 1 : 0;
    });

    model.toggleWatchdogRule(first);
    EXPECT_EQ(model.watchdogRules()[0].isEnabled, !presets[0].isEnabled);
    model.updateWatchdogRuleAction(first, WatchdogResponseAction::forceKillTree);
    EXPECT_EQ(model.watchdogRules()[0].action, WatchdogResponseAction::forceKillTree);
    EXPECT_EQ(store->snapshot().watchdogRules, model.watchdogRules());
    // One announcement for the toggle and one for the new action.
    EXPECT_EQ(announcements, 2);

    // No rule has this identifier. Each of the three calls must then leave the list alone and stay
    // silent, so listeners do not redraw for nothing.
    const ZorvUUID unknown = ZorvUUID::random();
    model.toggleWatchdogRule(unknown);
    model.updateWatchdogRuleAction(unknown, WatchdogResponseAction::notifyOnly);
    EXPECT_EQ(announcements, 2); // nothing published, nothing written
    model.deleteWatchdogRule(unknown);
    EXPECT_EQ(announcements, 2); // the list is unchanged, so nothing is announced
    EXPECT_EQ(model.watchdogRules().size(), presets.size());

    model.deleteWatchdogRule(first);
    EXPECT_EQ(model.watchdogRules().size(), presets.size() - 1);
    EXPECT_EQ(store->snapshot().watchdogRules, model.watchdogRules());
}

TEST_F(KillStudioAutomationTest, TopPowerDrainsAreScoredFromCPUAndWakeUpsWithoutTheOwnAppOrSystemProcesses) {
    auto& model = start();
    auto entry = [](std::int32_t pid, double cpu, std::uint64_t wakeups) {
        ProcessEntry p = process(pid, "p" + std::to_string(pid));
        p.cpuPercent = cpu;
        p.energyWakeups = wakeups;
        return p;
    };
    // The app itself and the critical process get the highest figures of all, so they would head
    // the list if they were not left out.
    ProcessEntry own = entry(1, 99, 0);
    own.isOwnProcess = true;
    ProcessEntry critical = entry(2, 99, 9'000'000);
    critical.isCriticalSystemProcess = true;
    // PID 3 uses a third of the CPU of PID 5 yet scores 200 against 300, which shows that its
    // 500,000 wake-ups count as well.
    showProcesses({own, critical, entry(3, 10, 500'000), entry(4, 4.9, 0), entry(5, 30, 0), entry(6, 0, 1)});
    auto pids = [&] {
        std::vector<std::int32_t> result;
        for (const auto& p : model.topPowerDrainApps()) {
            result.push_back(p.pid);
        }
        return result;
    };
    // 300 before 200; the one with a single wake-up qualifies; 4.9 % without wake-ups does not.
    EXPECT_EQ(pids(), (std::vector<std::int32_t>{5, 3, 6}));

    // All five qualify, since 5 % is enough where 4.9 % was not. Three of them tie at 5 %, so PIDs
    // 10 and 12 fill the last two places and 14 drops out.
    showProcesses({entry(10, 5, 0), entry(11, 50, 0), entry(12, 5, 0), entry(13, 20, 0), entry(14, 5, 0)});
    EXPECT_EQ(pids(), (std::vector<std::int32_t>{11, 13, 10, 12})); // at most 4, ties in snapshot order
}

// MARK: focus profiles

FocusProfile profileNamed(std::string name, FocusActionMode mode, std::vector<std::string> targets) {
    // Each call makes a new identifier, so two profiles with the same name are still different
    // profiles.
    return FocusProfile{ZorvUUID::random(), std::move(name), mode, std::move(targets)};
}

// Follows a freeze profile through its whole life: choosing the processes, recording the session,
// the suspends themselves, the restore, and the refresh after it. The processes that must stay
// untouched are real children too, so a stray signal would show in their state.
TEST_F(KillStudioAutomationTest, AFreezeProfilePausesEveryProcessOfItsAppsAndRecordsTheSession) {
    auto& model = start();
    std::vector<ProcessEntry> processes;
    // All five belong to one app. "crashpad" does not have the app's name, so the folder
    // Editor.app in its path is what ties it to the target.
    for (const char* name : {"Editor", "Editor Helper", "Editor Helper (GPU)", "Editor Renderer", "crashpad"}) {
        ProcessEntry p = child(name);
        p.executablePath = "/opt/Editor.app/Contents/MacOS/" + std::string(name);
        p.memoryBytes = 100'000'000;
        processes.push_back(p);
    }
    ProcessEntry byIdentifier = child("mail-daemon");
    byIdentifier.bundleIdentifier = "org.example.Mail";
    byIdentifier.memoryBytes = 5;
    ProcessEntry guarded = child("Notes");
    // Each of the next two fits the target "editor" closely but must be left alone: one is the
    // app's own process, and "Editors" merely begins with the same letters.
    ProcessEntry own = child("editor");
    own.isOwnProcess = true;
    ProcessEntry unrelated = child("Editors");
    processes.insert(processes.end(), {byIdentifier, guarded, own, unrelated});
    showProcesses(processes);
    store->addGuardRule({ZorvUUID::random(), "Notes", std::nullopt, "Notes"});
    model.reloadPersistedState();
    // From here on the fake's suspend action really stops the process instead of just recording
    // the call.
    fake->pauseForReal = true;

    // The targets differ in case from what they name. The second is a bundle identifier and not a
    // name, and the third matches an app that the guard list protects.
    const FocusProfile profile =
        profileNamed("Deep Work", FocusActionMode::freeze, {"editor", "ORG.EXAMPLE.MAIL", "notes"});
    // The session is complete when this call returns, before any suspend has run. The suspends
    // wait on the executor until the idle run further down.
    model.activateFocusProfile(profile);
    ASSERT_TRUE(model.activeFocusSession().has_value());
    const ActiveFocusSession& session = *model.activeFocusSession();
    std::vector<std::int32_t> expected;
    // The first five entries are the Editor family, and the session lists PIDs in the order of the
    // snapshot.
    for (int i = 0; i < 5; ++i) {
        expected.push_back(processes[i].pid);
    }
    expected.push_back(byIdentifier.pid);
    EXPECT_EQ(session.frozenPIDs, expected);
    EXPECT_EQ(session.profileID, profile.id);
    EXPECT_EQ(session.profileName, "Deep Work");
    EXPECT_EQ(session.mode, FocusActionMode::freeze);
    EXPECT_TRUE(session.quitBundlePaths.empty());
    // Five processes of 100,000,000 bytes and one of 5 bytes.
    EXPECT_EQ(session.reclaimedMemoryBytes, 500'000'005);
    // Helpers are counted under their app, so six frozen processes make two names, and the toast
    // says 2 apps.
    EXPECT_EQ(session.affectedAppNames, (std::vector<std::string>{"Editor", "mail-daemon"}));
    EXPECT_EQ(model.toastMessage(),
              "Focus Mode ON: Froze 2 app(s) (saved CPU, " + ZorvByteFormatter::format(500'000'005) + " footprint).");

    executor.runUntilIdle(); // the suspend actions run
    for (std::int32_t pid : expected) {
        EXPECT_TRUE(becomes(pid, 'T')) << pid;
    }
    EXPECT_EQ(processStateLetter(guarded.pid), 'S');
    EXPECT_EQ(processStateLetter(own.pid), 'S');
    EXPECT_EQ(processStateLetter(unrelated.pid), 'S');
    EXPECT_EQ(fake->actions.size(), expected.size());
    // Each suspend asks for a refresh 250 ms later. They are let through here, so the count taken
    // after the restore rises by the restore's own refresh alone.
    executor.advance(250ms); // the actions' own refreshes
    executor.runUntilIdle();

    model.restoreActiveFocusSession();
    EXPECT_FALSE(model.activeFocusSession().has_value());
    EXPECT_EQ(model.toastMessage(), "Restored 'Deep Work' apps (2 apps).");
    for (std::int32_t pid : expected) {
        EXPECT_TRUE(becomes(pid, 'S')) << pid;
    }
    EXPECT_TRUE(fake->ledger.entries().empty());
    const auto passes = std::count(fake->journal.begin(), fake->journal.end(), "captureSnapshot");
    // The refresh after a restore comes at 350 ms: nothing at 349, one pass a millisecond later.
    executor.advance(349ms);
    EXPECT_EQ(std::count(fake->journal.begin(), fake->journal.end(), "captureSnapshot"), passes);
    executor.advance(1ms);
    executor.runUntilIdle();
    EXPECT_EQ(std::count(fake->journal.begin(), fake->journal.end(), "captureSnapshot"), passes + 1);

    model.restoreActiveFocusSession(); // no session: nothing
    EXPECT_EQ(model.toastMessage(), "Restored 'Deep Work' apps (2 apps).");
}

// Activation queues its suspends, but a restore continues the processes at once. If the restore
// comes first, the late stop would leave the app frozen with no session to undo it. The model
// therefore keeps the PID in the ledger and continues it again when the suspend has landed.
TEST_F(KillStudioAutomationTest, ARestoreThatOvertakesItsSuspendsContinuesThemOnceTheyLand) {
    auto& model = start();
    const ProcessEntry editor = child("Editor");
    showProcesses({editor});
    fake->pauseForReal = true;

    model.activateFocusProfile(profileNamed("Deep Work", FocusActionMode::freeze, {"Editor"}));
    model.restoreActiveFocusSession();              // before the suspend action has run
    EXPECT_TRUE(fake->ledger.contains(editor.pid)); // still on record until its suspend has landed
    executor.runUntilIdle();                        // now the suspend lands, then the second continue
    EXPECT_TRUE(becomes(editor.pid, 'S'));
    EXPECT_FALSE(fake->ledger.contains(editor.pid));

    // A second activation of the same app right after a restore keeps it paused.
    model.activateFocusProfile(profileNamed("Deep Work", FocusActionMode::freeze, {"Editor"}));
    model.restoreActiveFocusSession();
    // The continue left over from the restore is still to come when the new session claims the
    // same process. It must give way, or the new session would list a process that is running.
    model.activateFocusProfile(profileNamed("Again", FocusActionMode::freeze, {"Editor"}));
    executor.runUntilIdle();
    EXPECT_TRUE(becomes(editor.pid, 'T'));
    // Also leaves the child running at the end, although the second session was not restored by
    // hand.
    model.resumePausedProcessesForQuit();
    EXPECT_TRUE(becomes(editor.pid, 'S'));
}

TEST_F(KillStudioAutomationTest, AQuitProfileAsksEachAppToQuitAndRestoreReopensTheOnesStillInstalled) {
    auto& model = start();
    const auto installed = folder / "org.example.Editor.desktop";
    // Restore reopens an app just when its desktop file exists. This one is written to disk, while
    // gone.desktop further down is a path with no file behind it.
    testing::writeFile(installed, "[Desktop Entry]\n");
    ProcessEntry editor = process(9001, "Editor");
    editor.bundlePath = installed.string();
    editor.memoryBytes = 1000;
    // A second process of the same desktop file. It has to be asked to quit like the first, but
    // the app may be reopened just once.
    ProcessEntry editorWindow = process(9002, "Editor");
    editorWindow.bundlePath = installed.string();
    editorWindow.memoryBytes = 24;
    ProcessEntry removed = process(9003, "Player");
    removed.bundlePath = (folder / "gone.desktop").string();
    ProcessEntry bare = process(9004, "player");
    showProcesses({editor, editorWindow, removed, bare});

    // "PLAYER" matches both the Player with a desktop file and the bare player without one, which
    // has no path to record for a reopening.
    model.activateFocusProfile(profileNamed("RAM", FocusActionMode::quit, {"Editor", "PLAYER"}));
    ASSERT_TRUE(model.activeFocusSession().has_value());
    // The paths follow the snapshot with duplicates removed, while the names below come in
    // alphabetical order.
    EXPECT_EQ(model.activeFocusSession()->quitBundlePaths,
              (std::vector<std::string>{installed.string(), (folder / "gone.desktop").string()}));
    EXPECT_TRUE(model.activeFocusSession()->frozenPIDs.empty());
    EXPECT_EQ(model.activeFocusSession()->affectedAppNames,
              (std::vector<std::string>{"gone", "org.example.Editor", "player"})); // desktop-file stems, else names
    executor.runUntilIdle();
    ASSERT_EQ(fake->actions.size(), 4u);
    for (const auto& [action, pid] : fake->actions) {
        EXPECT_EQ(action, KillAction::gracefulQuit) << pid;
    }
    // A profile does not go past the guard list, unlike the administrator kill that the user
    // confirms.
    EXPECT_FALSE(fake->bypassFlags[0]);

    model.restoreActiveFocusSession();
    // One launch for the two Editor processes. The missing desktop file is skipped.
    EXPECT_EQ(fake->desktopFake.launched, (std::vector<std::filesystem::path>{installed}));
}

TEST_F(KillStudioAutomationTest, AProfileWithNothingRunningSaysSoAndANewProfileRestoresTheOneInForceFirst) {
    auto& model = start();
    const ProcessEntry editor = child("Editor");
    const ProcessEntry viewer = child("Viewer");
    showProcesses({editor, viewer});
    fake->pauseForReal = true;

    // With no process to act on, no session is opened, so there is nothing to restore later.
    model.activateFocusProfile(profileNamed("Empty", FocusActionMode::quit, {"Nothing"}));
    EXPECT_FALSE(model.activeFocusSession().has_value());
    EXPECT_EQ(model.toastMessage(), "None of the apps in 'Empty' are currently running.");

    model.activateFocusProfile(profileNamed("A", FocusActionMode::freeze, {"Editor"}));
    executor.runUntilIdle();
    ASSERT_TRUE(becomes(editor.pid, 'T'));
    // Leaves just the toasts of the switch in the list, whose order shows that A was restored
    // before B took hold.
    toasts.clear();
    const FocusProfile b = profileNamed("B", FocusActionMode::freeze, {"Viewer"});
    model.activateFocusProfile(b);
    EXPECT_EQ(toasts, (std::vector<std::string>{"Restored 'A' apps (1 apps).",
                                                "Focus Mode ON: Froze 1 app(s) (saved CPU, " +
                                                    ZorvByteFormatter::format(0) + " footprint)."}));
    EXPECT_EQ(model.activeFocusSession()->profileID, b.id);
    executor.runUntilIdle();
    EXPECT_TRUE(becomes(editor.pid, 'S'));
    EXPECT_TRUE(becomes(viewer.pid, 'T'));

    model.setLanguage(ZorvLanguage::tr);
    // The profile in force is restored before the targets of the new one are looked up, so B ends
    // even though this profile finds nothing to freeze.
    model.activateFocusProfile(profileNamed("Boş", FocusActionMode::freeze, {"yok"}));
    EXPECT_EQ(model.toastMessage(), "'Boş' profilindeki uygulamalardan şu an çalışan yok.");
    EXPECT_FALSE(model.activeFocusSession().has_value()); // B was restored first
    EXPECT_TRUE(becomes(viewer.pid, 'S'));
}

// The state file keeps the built-in names in English; every toast and alert names them in the
// interface language, and a name the user wrote stays as written.
TEST_F(KillStudioAutomationTest, ToastsAndAlertsNameTheBuiltInProfilesAndRulesInTheInterfaceLanguage) {
    auto& model = start();
    struct Case {
        ZorvLanguage language;
        std::string storedName;
        std::string shownName;
    };
    const std::vector<Case> cases = {
        {ZorvLanguage::tr, "Deep Work / AI Mode", "Derin Çalışma / Yapay Zekâ Modu"},
        {ZorvLanguage::tr, "Runaway CPU Guard (≥120% · 90s)", "Kaçak CPU Koruması (≥%120 · 90 sn)"},
        {ZorvLanguage::en, "Deep Work / AI Mode", "Deep Work / AI Mode"},
        {ZorvLanguage::tr, "Kendi Profilim", "Kendi Profilim"},
    };
    // Goes up by one for each case, so the distance from 4400 is also the number of notifications
    // expected so far: 4401 goes with 1.
    std::int32_t pid = 4400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedName + " in " + std::string(c.language.code()));
        model.setLanguage(c.language);
        const bool turkish = c.language == ZorvLanguage::tr;

        model.activateFocusProfile(profileNamed(c.storedName, FocusActionMode::freeze, {"nothing-runs-by-this-name"}));
        EXPECT_EQ(model.toastMessage(), turkish ? "'" + c.shownName + "' profilindeki uygulamalardan şu an çalışan yok."
                                                : "None of the apps in '" + c.shownName + "' are currently running.");

        // A session made by hand is enough for the restore message. It has no processes and no
        // apps, hence the 0 in the text.
        ActiveFocusSession session;
        session.profileName = c.storedName;
        model.activeFocusSession.set(session);
        model.restoreActiveFocusSession();
        EXPECT_EQ(model.toastMessage(), turkish ? "'" + c.shownName + "' uygulamaları geri yüklendi (0 uygulama)."
                                                : "Restored '" + c.shownName + "' apps (0 apps).");

        WatchdogTriggerEvent event;
        event.id = ZorvUUID::random();
        event.rule.name = c.storedName;
        // This response posts a notification and leaves the process alone, so the PID need not
        // belong to anything real.
        event.rule.action = WatchdogResponseAction::notifyOnly;
        event.process = process(++pid, "Runaway");
        event.summary = "summary";
        model.handleWatchdogEvents({event});
        ASSERT_EQ(fake->notificationServer.posted.size(), static_cast<std::size_t>(pid - 4400));
        EXPECT_EQ(fake->notificationServer.posted.back().message.title, "ZorvKill \u2022 " + c.shownName);
    }
}

TEST_F(KillStudioAutomationTest, AppNamesAreAddedTrimmedWithoutDuplicatesAndRemovedIgnoringCase) {
    auto& model = start();
    ASSERT_FALSE(model.focusProfiles().empty());
    FocusProfile profile = model.focusProfiles()[0];
    const ZorvUUID id = profile.id;
    // Reads the list anew on each call, since the model's profile changes while the copy above
    // does not.
    const auto names = [&] { return model.focusProfiles()[0].targetAppNames; };
    std::vector<std::string> expected = profile.targetAppNames;

    model.addAppToFocusProfile(id, "  Zorv Editor \n");
    expected.push_back("Zorv Editor");
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(store->snapshot().focusProfiles, model.focusProfiles());

    // The three calls below must change nothing, for a duplicate, a blank name and an unknown
    // profile in turn.
    model.addAppToFocusProfile(id, " ZORV EDITOR ");       // the same name in other letters
    model.addAppToFocusProfile(id, " \t ");                // blank
    model.addAppToFocusProfile(ZorvUUID::random(), "New"); // no such profile
    EXPECT_EQ(names(), expected);

    // This name begins with one already in the list but is not equal to it, so it is added, and
    // its removal must leave the shorter name in place.
    model.addAppToFocusProfile(id, "zorv editor 2");
    model.addAppToFocusProfile(id, "Other");
    model.removeAppFromFocusProfile(id, "ZORV EDITOR 2");
    model.removeAppFromFocusProfile(id, " Other "); // not trimmed: nothing matches
    expected.push_back("Other");
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(store->snapshot().focusProfiles, model.focusProfiles());
    // Editing a profile shows its result in the list itself, so no toast goes with it.
    EXPECT_TRUE(toasts.empty());
}

// MARK: what the app paused, at quit and at the next start

TEST_F(KillStudioAutomationTest, TheQuitContinuesEveryProcessTheAppPaused) {
    auto& model = start();
    const ProcessEntry editor = child("Editor");
    const ProcessEntry viewer = child("Viewer");
    fake->autoFreezeDesktopFake->applications = {{editor.pid, "Editor", std::nullopt, std::nullopt}};
    showProcesses({editor, viewer});
    fake->pauseForReal = true;
    // The two apps are paused in the two different ways, one by an auto-freeze rule and one by a
    // focus profile, because the quit has to undo both.
    model.toggleAutoFreeze(editor);
    executor.advance(8s);
    model.activateFocusProfile(profileNamed("Focus", FocusActionMode::freeze, {"Viewer"}));
    executor.runUntilIdle();
    ASSERT_TRUE(becomes(editor.pid, 'T'));
    ASSERT_TRUE(becomes(viewer.pid, 'T'));

    // The executor is not run after this call. Everything must be continued before it returns,
    // since at quit no later turn can be counted on.
    model.resumePausedProcessesForQuit();
    EXPECT_TRUE(becomes(editor.pid, 'S'));
    EXPECT_TRUE(becomes(viewer.pid, 'S'));
    EXPECT_FALSE(model.activeFocusSession().has_value());
    EXPECT_TRUE(model.autoFrozenPIDs().empty());
    EXPECT_TRUE(fake->ledger.entries().empty());
}

// Plays a run that ended without continuing what it had paused. The ledger on disk is then the one
// record of the stopped process, and the next start has to act on it.
TEST_F(KillStudioAutomationTest, AStartContinuesWhatThePreviousRunLeftPaused) {
    const ProcessEntry editor = child("Editor");
    {
        // The block ends this ledger before the model is built on the same folder, so what passes
        // between the two runs goes through the file.
        app::PausedProcessLedger previousRun(fake->ledgerFolder.path());
        ASSERT_TRUE(previousRun.pause(editor.pid));
    }
    ASSERT_TRUE(becomes(editor.pid, 'T'));
    // Building the model is enough: it continues the recorded processes with no further call.
    start();
    EXPECT_TRUE(becomes(editor.pid, 'S'));
    // The file on disk must be empty of entries too, or the next start would signal the same PID
    // again. A file that is not there counts as empty.
    EXPECT_TRUE(
        app::PausedProcessLedger::decode(
            platform::files::read(fake->ledgerFolder / std::string(app::PausedProcessLedger::fileName)).value_or(""))
            .empty());
}

} // namespace
} // namespace zorv
