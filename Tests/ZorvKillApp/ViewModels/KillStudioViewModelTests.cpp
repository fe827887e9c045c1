/*
 * Drives the view model through construction, polling, refreshes, actions, toasts and shutdown
 * without a real clock or system. The fake services answer with prepared data and write each
 * recorded call into a journal, and the fixture adds the model's property announcements to the
 * same journal, so the order of work and publishing can be compared as one list. Nothing queued
 * runs until the executor is told to, and timers fire only when a test advances the time. Most
 * tests therefore build the model, run the executor until idle to get the first refresh over with,
 * and measure from there.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Support/FakeKillStudioServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using zorv::app::KillSidebarTab;
using zorv::app::KillStudioProperty;
using zorv::app::KillStudioViewModel;
using zorv::testing::FakeKillStudioServices;
using zorv::testing::ManualAppExecutor;
using zorv::testing::TemporaryFolder;

namespace zorv {
namespace {

// Turns an announcement into readable journal text. A property without a name here still gets an
// entry built from its number, so an unexpected announcement fails an exact journal comparison
// instead of vanishing from it.
std::string nameOf(KillStudioProperty property) {
    switch (property) {
    case KillStudioProperty::snapshot:
        return "snapshot";
    case KillStudioProperty::thermalBattery:
        return "thermalBattery";
    case KillStudioProperty::memoryLeakAlerts:
        return "memoryLeakAlerts";
    case KillStudioProperty::virtualMemorySummary:
        return "virtualMemorySummary";
    case KillStudioProperty::suiteRAMStatus:
        return "suiteRAMStatus";
    case KillStudioProperty::suitePulseStatus:
        return "suitePulseStatus";
    case KillStudioProperty::analyticsReport:
        return "analyticsReport";
    case KillStudioProperty::recentWatchdogEvents:
        return "recentWatchdogEvents";
    case KillStudioProperty::selectedPID:
        return "selectedPID";
    case KillStudioProperty::selectedDetail:
        return "selectedDetail";
    case KillStudioProperty::logs:
        return "logs";
    case KillStudioProperty::guardedRules:
        return "guardedRules";
    case KillStudioProperty::watchdogRules:
        return "watchdogRules";
    case KillStudioProperty::autoFreezeRules:
        return "autoFreezeRules";
    case KillStudioProperty::focusProfiles:
        return "focusProfiles";
    case KillStudioProperty::settings:
        return "settings";
    case KillStudioProperty::toastMessage:
        return "toastMessage";
    case KillStudioProperty::toastIsError:
        return "toastIsError";
    default:
        return "property " + std::to_string(static_cast<int>(property));
    }
}

ProcessEntry process(std::int32_t pid, std::string name, ProcessHealthState health = ProcessHealthState::healthy) {
    ProcessEntry entry;
    entry.pid = pid;
    entry.name = std::move(name);
    entry.healthState = health;
    entry.kind = ProcessKind::regularApp;
    return entry;
}

// The index goes into both the rule name and the summary, so a test can read from the text which
// events were kept and in what order. The default PID 700 is not among the fixture's processes.
WatchdogTriggerEvent event(int index, WatchdogResponseAction action, std::int32_t pid = 700) {
    WatchdogTriggerEvent trigger;
    trigger.id = ZorvUUID::random();
    trigger.rule.name = "Rule " + std::to_string(index);
    trigger.rule.action = action;
    trigger.process = process(pid, "Runaway");
    trigger.summary = "summary " + std::to_string(index);
    return trigger;
}

class KillStudioViewModelTest : public ::testing::Test {
protected:
    // The timestamp stays the same from one capture to the next, so a repeated refresh yields an
    // equal snapshot and no announcement. A test that wants one has to change the fake's data
    // first.
    KillStudioViewModelTest() : store(std::make_shared<KillHistoryAndGuardStore>(folder / "state.json")) {
        fake->nextSnapshot.timestamp = fake->clock;
        fake->nextSnapshot.processes = {process(100, "Editor"), process(200, "Player")};
    }

    // A view model whose announcements go into the fake's journal after its construction.
    KillStudioViewModel& make() {
        // Leaves the first refresh queued: right after this call the model holds its defaults, and
        // a test that needs processes must run the executor first.
        viewModel = std::make_unique<KillStudioViewModel>(store, fake, executor);
        QObject::connect(viewModel.get(), &KillStudioViewModel::propertyChanged,
                         [this](KillStudioProperty property) { fake->journal.push_back("set " + nameOf(property)); });
        return *viewModel;
    }

    std::size_t count(const std::string& entry) const {
        return static_cast<std::size_t>(std::count(fake->journal.begin(), fake->journal.end(), entry));
    }

    // The member order matters. The store is opened on a path inside this folder, so the folder
    // has to be declared, and with that constructed, before it.
    TemporaryFolder folder;
    std::shared_ptr<KillHistoryAndGuardStore> store;
    std::shared_ptr<FakeKillStudioServices> fake = std::make_shared<FakeKillStudioServices>();
    ManualAppExecutor executor;
    // Declared last and therefore destroyed first, while the executor, the fake and the store it
    // works with still exist.
    std::unique_ptr<KillStudioViewModel> viewModel;
};

TEST_F(KillStudioViewModelTest, ConstructionLoadsTheStateWiresTheSystemAndLeavesRefreshAndCrashScanForLater) {
    // A second store on the same file plays the part of the command-line tool. The fixture opened
    // its own store before these writes, so a new one is opened below to load the settings and the
    // guard rule.
    KillHistoryAndGuardStore tool(folder / "state.json");
    ZorvKillSettings settings;
    settings.refreshIntervalSeconds = 3;
    tool.updateSettings(settings);
    tool.addGuardRule({ZorvUUID::random(), "Editor", std::nullopt, "Editor"});
    fake->language = ZorvLanguage::tr;
    fake->launchAtLogin = true;
    store = std::make_shared<KillHistoryAndGuardStore>(folder / "state.json"); // the app starts after the tool

    auto& model = make();

    // The whole journal is compared before the executor has run. Neither a capture nor a crash
    // scan is in it, which proves that construction does not wait for the slow work.
    EXPECT_EQ(fake->journal,
              (std::vector<std::string>{"registerHotkey 40/2304", "registerHotkey 7/2304", "listenForSuiteCommands",
                                        "observeTelemetryUpdates", "observeDataChanged",
                                        "log ZorvKill initialized (zero-prompt startup, adaptive polling active)"}));
    // Defaults before the first refresh: the machine's memory in all three places, the window visible,
    // a full battery, the stored state and the kit's language.
    EXPECT_EQ(model.snapshot().totalMemoryBytes, fake->physicalMemory);
    EXPECT_EQ(model.virtualMemorySummary().physicalTotalBytes, fake->physicalMemory);
    EXPECT_EQ(model.virtualMemorySummary().pressureLevel, "normal");
    EXPECT_EQ(model.analyticsReport().hostPhysicalMemoryBytes, fake->physicalMemory);
    EXPECT_EQ(model.analyticsReport().range, UsageTimeRange::last24h);
    EXPECT_TRUE(model.isStudioWindowVisible());
    EXPECT_EQ(model.thermalBattery().batteryPercent, 100);
    EXPECT_FALSE(model.thermalBattery().hasBattery);
    EXPECT_EQ(model.settings().refreshIntervalSeconds, 3);
    ASSERT_EQ(model.guardedRules().size(), 1u);
    EXPECT_EQ(model.language(), ZorvLanguage::tr);
    EXPECT_TRUE(model.launchAtLogin());
    EXPECT_EQ(model.selectedTab(), KillSidebarTab::apps);

    // Once the GUI thread is free: the first refresh starts, then the crash-report scan, and both publish.
    fake->crashReports.resize(2);
    // The scan is queued at this point but has not begun, so the flag that shows loading is still
    // off.
    EXPECT_FALSE(model.isLoadingCrashReports());
    executor.runUntilIdle();
    EXPECT_EQ(count("captureSnapshot"), 1u);
    EXPECT_EQ(model.snapshot().processes.size(), 2u);
    // find returns the first match. If the capture were missing, the iterator would be the end of
    // the journal and the comparison of positions below would fail as well.
    const auto capture = std::find(fake->journal.begin(), fake->journal.end(), "captureSnapshot");
    const auto scan = std::find(fake->journal.begin(), fake->journal.end(), "scanCrashReports 50");
    ASSERT_NE(scan, fake->journal.end());
    EXPECT_LT(capture, scan);
    EXPECT_EQ(count("scanCrashReports 50"), 1u);
    EXPECT_EQ(model.crashReports().size(), 2u);
    EXPECT_FALSE(model.isLoadingCrashReports());
}

// The model is destroyed while its first work is still queued. The queued scan must notice that
// its owner is gone; otherwise it would run on a destroyed object.
TEST_F(KillStudioViewModelTest, TheStartUpCrashScanIsDroppedWhenTheViewModelIsGoneFirst) {
    fake->crashReports.resize(1);
    make();
    viewModel.reset();
    executor.runUntilIdle();
    EXPECT_EQ(count("scanCrashReports 50"), 0u);
}

// The fake keeps the callbacks even when it refuses the keys, so the test can still press them.
// Index 0 is the quick-kill panel and index 1 the crosshair, in the order of registration.
TEST_F(KillStudioViewModelTest, HotKeysThatAreRefusedAreQuietlyAbsentAndThoseGrantedAskForTheirPanels) {
    fake->refuseHotkeys = true;
    auto& model = make();
    int quickKill = 0;
    int crosshair = 0;
    QObject::connect(&model, &KillStudioViewModel::quickKillHUDToggleRequested, [&] { ++quickKill; });
    QObject::connect(&model, &KillStudioViewModel::crosshairToggleRequested, [&] { ++crosshair; });
    // Equal to the count of an undisturbed start, so the two refusals have added no line of their
    // own.
    EXPECT_EQ(fake->logLines.size(), 1u); // only the start-up line
    ASSERT_EQ(fake->hotkeyActions.size(), 2u);
    fake->hotkeyActions[0]();
    fake->hotkeyActions[1]();
    fake->hotkeyActions[1]();
    EXPECT_EQ(quickKill, 1);
    EXPECT_EQ(crosshair, 2);
    viewModel.reset();
    fake->hotkeyActions[0](); // the view model is gone: nothing happens
}

// The rows fit one rule: the interval but at least 1 s while visible, three times it but at least
// 8 s with automation, and eight times it but at least 20 s when idle. For 3 s that gives 3, 9 and
// 24; for 2 s the products 6 and 16 are below their floors, so 8 and 20 apply.
TEST(KillStudioPollingDelay, FollowsTheTableWithNaNCountingAsOneSecond) {
    struct Case {
        double interval;
        double visible;
        double automation;
        double idle;
    };
    const std::vector<Case> cases{
        {0.5, 1, 8, 20},          {1, 1, 8, 20}, {2, 2, 8, 20}, {3, 3, 9, 24}, {5, 5, 15, 40}, {10, 10, 30, 80},
        {std::nan(""), 1, 8, 20}, {-4, 1, 8, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        // The two flags are visibility and automation. Here both are set and the result is still
        // the short delay, so visibility wins over automation.
        EXPECT_EQ(KillStudioViewModel::pollingDelay(c.interval, true, true),
                  std::chrono::milliseconds(std::llround(c.visible * 1000)));
        EXPECT_EQ(KillStudioViewModel::pollingDelay(c.interval, false, true),
                  std::chrono::milliseconds(std::llround(c.automation * 1000)));
        EXPECT_EQ(KillStudioViewModel::pollingDelay(c.interval, false, false),
                  std::chrono::milliseconds(std::llround(c.idle * 1000)));
    }
    // An endless interval is held to a finite wait.
    EXPECT_GT(KillStudioViewModel::pollingDelay(std::numeric_limits<double>::infinity(), true, false), 0ms);
}

// The loop picks its next wait at the end of a pass, so a change of state does not shorten or
// lengthen the wait already running. That is why each change below is followed first by the old
// wait and then by the new one.
TEST_F(KillStudioViewModelTest, TheLoopWakesAtTheCadenceOfItsStateAndKeepsItWhilePaused) {
    auto& model = make();
    executor.runUntilIdle();
    ASSERT_EQ(count("captureSnapshot"), 1u);
    // This one timer is the loop's next wake-up. The same count later shows that the loop neither
    // died nor doubled.
    EXPECT_EQ(executor.pendingTimers(), 1u);

    // The window hides during a 2 s wait: that wait is kept, the next one is 20 s (with none of the
    // preset watchdog rules on).
    model.watchdogRules.set({});
    model.setStudioWindowVisible(false);
    executor.advance(2000ms);
    EXPECT_EQ(count("captureSnapshot"), 2u);
    // One millisecond short of the new wait. Had the loop kept its 2 s rhythm, several captures
    // would have been counted by now.
    executor.advance(19999ms);
    EXPECT_EQ(count("captureSnapshot"), 2u);
    executor.advance(1ms);
    EXPECT_EQ(count("captureSnapshot"), 3u);

    // One enabled watchdog rule: 8 s from the next pass on.
    WatchdogRule rule;
    rule.isEnabled = true;
    model.watchdogRules.set({rule});
    // The 20 s wait chosen before the rule was enabled still runs out in full; the 8 s apply from
    // the pass that ends it.
    executor.advance(20000ms);
    EXPECT_EQ(count("captureSnapshot"), 4u);
    executor.advance(8000ms);
    EXPECT_EQ(count("captureSnapshot"), 5u);

    // The quick-kill panel alone brings back the base interval.
    model.setQuickKillPanelVisible(true);
    // Showing the panel causes no capture by itself: the 8 s wait under way ends first, and the 2
    // s after it come from the panel.
    executor.advance(8000ms);
    EXPECT_EQ(count("captureSnapshot"), 6u);
    executor.advance(2000ms);
    EXPECT_EQ(count("captureSnapshot"), 7u);

    // Paused: it keeps waking but samples nothing and writes no live status.
    model.isPollingPaused.set(true);
    const auto statuses = fake->publishedStatuses.size();
    // Long enough for five wake-ups at 2 s. Each of them must skip both the capture and the live
    // status.
    executor.advance(10000ms);
    EXPECT_EQ(count("captureSnapshot"), 7u);
    EXPECT_EQ(fake->publishedStatuses.size(), statuses);
    // A timer is still pending during the pause, which is why clearing the flag is enough to go on
    // and no restart is needed.
    EXPECT_EQ(executor.pendingTimers(), 1u);
    model.isPollingPaused.set(false);
    executor.advance(2000ms);
    EXPECT_EQ(count("captureSnapshot"), 8u);
}

// Calls startPolling twice before either restart can run. The earlier one has to recognise that it
// was replaced, or two loops would poll side by side and double the load.
TEST_F(KillStudioViewModelTest, RestartingTheLoopRefreshesAtOnceAndLeavesOneLoop) {
    auto& model = make();
    executor.runUntilIdle();
    ZorvKillSettings settings = model.settings();
    settings.refreshIntervalSeconds = 5;
    model.settings.set(settings);
    model.startPolling();
    model.startPolling();
    executor.runUntilIdle();
    // The first restart was overtaken before it ran: one immediate refresh, then one loop.
    EXPECT_EQ(count("captureSnapshot"), 2u);
    // The 2 s timer of the loop from construction has to be gone too, since a second timer would
    // show up here.
    EXPECT_EQ(executor.pendingTimers(), 1u);
    // The first wait of the new loop is the full 5 s from the changed settings, and the next check
    // repeats it to show a steady rhythm with no extra captures in between.
    executor.advance(5000ms);
    EXPECT_EQ(count("captureSnapshot"), 3u);
    executor.advance(4999ms);
    EXPECT_EQ(count("captureSnapshot"), 3u);
    executor.advance(1ms);
    EXPECT_EQ(count("captureSnapshot"), 4u);
}

// Fixes the order inside one refresh: all service calls come first and the announcements follow.
// The RAM status has to be read before the virtual memory summary, which receives it, and the
// memory reading comes before the capture that uses it.
TEST_F(KillStudioViewModelTest, ARefreshRunsItsStepsInOrderAndPublishesInOrder) {
    auto& model = make();
    executor.runUntilIdle();
    model.selectedTab.set(KillSidebarTab::analytics24h);
    model.selectedPID.set(999); // not in the next snapshot
    fake->ramStatus = ZorvRAMLiveStatus{};
    // An event that only notifies puts the watchdog and toast announcements into the list without
    // queuing an action on a process.
    fake->nextWatchdogEvents = {event(1, WatchdogResponseAction::notifyOnly)};
    fake->journal.clear();

    model.refreshNow();
    executor.runUntilIdle();

    // Only what changed is announced: the snapshot, the machine's figures, the report and the
    // (empty) detail are what they were, so they stay silent.
    const std::vector<std::string> expected{"readMemory",
                                            "captureSnapshot",
                                            "recordUsage",
                                            "buildUsageReport",
                                            "detectLeaks",
                                            "evaluateWatchdog",
                                            "sampleThermalBattery",
                                            "readRAMStatus",
                                            "summarizeVirtualMemory with the RAM status",
                                            "readPulseStatus",
                                            "publishKillStatus",
                                            "set suiteRAMStatus",
                                            "set recentWatchdogEvents",
                                            "set toastMessage",
                                            "set toastIsError",
                                            "set selectedPID"};
    EXPECT_EQ(fake->journal, expected);
    // The one reading of the machine's memory serves the snapshot and the summary alike.
    EXPECT_EQ(fake->memoryGivenToSnapshot, fake->memory);
    EXPECT_EQ(fake->memoryGivenToSummary, fake->memory);

    // Changed figures are announced, in the order of publishing.
    fake->journal.clear();
    // A newer timestamp alone makes the snapshot unequal to the last one, so it is announced
    // although its processes are the same.
    fake->nextSnapshot.timestamp += std::chrono::seconds(2);
    fake->virtualMemorySummary.swapUsedBytes += 4096;
    ResourceUsageReport report;
    report.apps.resize(2);
    fake->usageReport = report;
    model.refreshNow();
    executor.runUntilIdle();
    // Guards the step back by three from the end of the journal, which would be invalid on a
    // shorter one.
    ASSERT_GE(fake->journal.size(), 3u);
    const std::vector<std::string> announced(fake->journal.end() - 3, fake->journal.end());
    EXPECT_EQ(announced, (std::vector<std::string>{"set snapshot", "set virtualMemorySummary", "set analyticsReport"}));
    EXPECT_FALSE(model.selectedPID().has_value());
    EXPECT_TRUE(model.suiteRAMStatus().has_value());
}

TEST_F(KillStudioViewModelTest, TheReportIsRebuiltOnlyOnTheAnalyticsTabOrWhileItHasNoRows) {
    auto& model = make();
    executor.runUntilIdle();
    EXPECT_EQ(count("buildUsageReport"), 1u); // no rows yet
    // The first report came back without rows, so one is put in by hand. That ends the reason to
    // rebuild and leaves the selected tab as the only thing that can trigger it.
    ResourceUsageReport withRows = model.analyticsReport();
    withRows.apps.resize(1);
    model.analyticsReport.set(withRows);
    model.selectedPID.set(100); // still there: kept
    model.refreshNow();
    executor.runUntilIdle();
    // A full refresh has run and the count is still 1; the row set by hand also survived, so the
    // skipped report did not overwrite it with an empty one.
    EXPECT_EQ(count("buildUsageReport"), 1u);
    EXPECT_EQ(model.analyticsReport().apps.size(), 1u);
    EXPECT_EQ(model.selectedPID(), std::optional<std::int32_t>(100));
    model.selectedTab.set(KillSidebarTab::analytics24h);
    model.refreshNow();
    executor.runUntilIdle();
    EXPECT_EQ(count("buildUsageReport"), 2u);
}

// Covering the window slows the loop as hiding it does, but leaves the visibility flag set.
// Uncovering refreshes at once and also replaces the wait under way.
TEST_F(KillStudioViewModelTest, ACoveredWindowWaitsLikeAHiddenOneAndItsUncoveringRefreshesAtOnce) {
    auto& model = make();
    executor.runUntilIdle();
    model.watchdogRules.set({});
    model.setStudioWindowCovered(true);
    executor.advance(2000ms); // the wait under way is kept
    const auto captures = count("captureSnapshot");
    executor.advance(19999ms);
    EXPECT_EQ(count("captureSnapshot"), captures);
    EXPECT_TRUE(model.isStudioWindowVisible()); // the screens stay

    // The 20 s pass falls in the first millisecond of this step, and the next wait is then 4999 ms
    // old when the window is uncovered.
    executor.advance(5000ms);
    model.setStudioWindowCovered(false);
    executor.runUntilIdle();
    EXPECT_EQ(count("captureSnapshot"), captures + 2); // the 20 s pass, then one at once
    // The old wait would have had about 15 s left. A capture after 2 s therefore proves that
    // uncovering started the short rhythm anew.
    executor.advance(2000ms);
    EXPECT_EQ(count("captureSnapshot"), captures + 3);
    // Only a shown window's uncovering counts.
    model.setStudioWindowVisible(false);
    // For a hidden window neither call may cause a capture, because nobody would see the result.
    model.setStudioWindowCovered(true);
    model.setStudioWindowCovered(false);
    executor.runUntilIdle();
    EXPECT_EQ(count("captureSnapshot"), captures + 3);
}

// Choosing the analytics tab normally rebuilds the report on each pass. While the window is hidden
// that work is skipped, although snapshots are still taken.
TEST_F(KillStudioViewModelTest, AHiddenWindowsPassesLeaveTheReportAloneUntilTheWindowShows) {
    auto& model = make();
    executor.runUntilIdle();
    model.watchdogRules.set({});
    model.selectedTab.set(KillSidebarTab::analytics24h);
    model.setStudioWindowVisible(false);
    executor.runUntilIdle();
    const auto builds = count("buildUsageReport");
    const auto captures = count("captureSnapshot");
    // The tray's passes go on (every 20 s while hidden), without the window's report.
    executor.advance(60000ms);
    // The 2 s wait already running is kept, so passes fall at 2, 22 and 42 s. The check asks for
    // at least two of the three.
    EXPECT_GE(count("captureSnapshot"), captures + 2);
    EXPECT_EQ(count("buildUsageReport"), builds);
    // The first pass of the shown window brings it up to date, before any timer fires.
    fake->journal.clear();
    model.setStudioWindowVisible(true);
    executor.runUntilIdle();
    EXPECT_EQ(count("captureSnapshot"), 1u);
    EXPECT_EQ(count("buildUsageReport"), 1u);
    // The expected row count is taken from the fake's own answer, with zero standing for a fake
    // that was given no report.
    EXPECT_EQ(model.analyticsReport().apps.size(), fake->usageReport ? fake->usageReport->apps.size() : 0u);
}

// Gathers the inputs of the live status from three places, the snapshot, the leak detection and
// properties set on the model, and checks that one refresh brings them together in one message.
TEST_F(KillStudioViewModelTest, TheLiveStatusCarriesTheSnapshotsFiguresAndTheInputsOfTheRefresh) {
    auto& model = make();
    executor.runUntilIdle();
    fake->nextSnapshot.processes.clear();
    for (int i = 0; i < 8; ++i) {
        fake->nextSnapshot.processes.push_back(
            process(300 + i, "Hung " + std::to_string(i), ProcessHealthState::notResponding));
    }
    // The healthy process lands between Hung 1 and Hung 2, so the list of names must filter by
    // health and cannot just take the first entries.
    fake->nextSnapshot.processes.insert(fake->nextSnapshot.processes.begin() + 2, process(50, "Fine"));
    // Set by hand and different from each other, so the check shows that the status takes over the
    // snapshot's own counts: 9 processes, 8 unresponsive, 9 problematic.
    fake->nextSnapshot.unresponsiveCount = 8;
    fake->nextSnapshot.problematicCount = 9;
    fake->nextLeakAlerts[300] = MemoryLeakAlert{};
    model.autoFrozenPIDs.set({77, 78});
    model.listeningPorts.set(std::vector<ListeningPortEntry>(3));
    ActiveFocusSession session;
    session.profileName = "Deep Work";
    session.reclaimedMemoryBytes = 123456;
    model.activeFocusSession.set(session);

    model.refreshNow();
    executor.runUntilIdle();
    ASSERT_FALSE(fake->publishedStatuses.empty());
    const auto& status = fake->publishedStatuses.back();
    EXPECT_EQ(status.timestamp, fake->nextSnapshot.timestamp);
    EXPECT_EQ(status.senderPID, 4242);
    EXPECT_EQ(status.totalProcessCount, 9);
    EXPECT_EQ(status.unresponsiveCount, 8);
    EXPECT_EQ(status.problematicCount, 9);
    // Eight processes hang but only six names are sent, the first six in snapshot order. The full
    // number is still available in unresponsiveCount.
    EXPECT_EQ(status.unresponsiveAppNames,
              (std::vector<std::string>{"Hung 0", "Hung 1", "Hung 2", "Hung 3", "Hung 4", "Hung 5"}));
    EXPECT_EQ(status.memoryLeakCount, 1);
    EXPECT_EQ(status.autoFrozenPIDs, (std::vector<std::int32_t>{77, 78}));
    EXPECT_EQ(status.activeFocusProfileName, std::optional<std::string>("Deep Work"));
    EXPECT_EQ(status.reclaimedFocusBytes, 123456);
    EXPECT_EQ(status.listeningPortCount, 3);
}

// A failed capture must leave the last good snapshot on screen, skip the live status and log a
// warning. It must also schedule the next pass, or a single failure would end polling for good.
TEST_F(KillStudioViewModelTest, AFailedSamplingPublishesNothingAndTheLoopGoesOn) {
    auto& model = make();
    executor.runUntilIdle();
    const auto before = model.snapshot();
    fake->failCapture = true;
    // Makes the next successful capture differ from the current one, so a snapshot published by
    // mistake could not pass as unchanged.
    fake->nextSnapshot.processes.clear();
    fake->journal.clear();
    executor.advance(2000ms);
    EXPECT_EQ(count("captureSnapshot"), 1u);
    EXPECT_EQ(count("set snapshot"), 0u);
    EXPECT_EQ(count("publishKillStatus"), 0u);
    EXPECT_EQ(model.snapshot(), before);
    EXPECT_EQ(fake->logLines.back().first, ZorvLogLevel::warn);
    EXPECT_EQ(executor.pendingTimers(), 1u);
    fake->failCapture = false;
    executor.advance(2000ms);
    EXPECT_EQ(count("set snapshot"), 1u);
    EXPECT_TRUE(model.snapshot().processes.empty());
}

// Forty-five events exceed the forty that are kept. Trimming the visible list must not cost any
// event its alert or its response.
TEST_F(KillStudioViewModelTest, FortyFiveWatchdogEventsGiveFortyFiveAlertsAndResponsesAndKeepTheNewestForty) {
    auto& model = make();
    executor.runUntilIdle();
    ASSERT_TRUE(model.settings().enableDesktopNotifications);
    fake->actionResult.succeeded = true;
    fake->actionResult.message = "done";
    const std::vector<WatchdogResponseAction> responses{
        WatchdogResponseAction::notifyOnly, WatchdogResponseAction::throttleLowPriority,
        WatchdogResponseAction::suspendProcess, WatchdogResponseAction::forceKillTree};
    std::vector<WatchdogTriggerEvent> events;
    for (int i = 1; i <= 45; ++i) {
        // The remainder picks the response: event 1 throttles, 2 suspends, 3 kills the tree and 4
        // only notifies. Among 1 to 45 that gives 12 throttles and 11 of each other kind.
        events.push_back(event(i, responses[static_cast<std::size_t>(i) % 4], 1000 + i));
    }
    // The last one is a notification, so the toast it shows is the last word.
    events.back() = event(45, WatchdogResponseAction::notifyOnly, 1045);

    model.handleWatchdogEvents(events);

    // Read before the executor runs, so the alerts are posted inside the call and do not wait for
    // the responses.
    const auto& alerts = fake->notificationServer.posted;
    ASSERT_EQ(alerts.size(), 45u);
    EXPECT_EQ(alerts.front().message.title, "ZorvKill \u2022 Rule 1");
    EXPECT_EQ(alerts.front().message.body, "summary 1");
    ASSERT_EQ(model.recentWatchdogEvents().size(), 40u);
    EXPECT_EQ(model.recentWatchdogEvents().front().summary, "summary 45");
    // The list runs from newest to oldest. With forty kept out of 45 the oldest one left is number
    // 6, and 1 to 5 are dropped.
    EXPECT_EQ(model.recentWatchdogEvents().back().summary, "summary 6");
    // notifyOnly also shows an error toast.
    EXPECT_EQ(model.toastMessage(), std::optional<std::string>("summary 45"));
    EXPECT_TRUE(model.toastIsError());

    executor.runUntilIdle();
    std::size_t throttles = 0;
    std::size_t suspends = 0;
    std::size_t treeKills = 0;
    for (const auto& [action, pid] : fake->actions) {
        throttles += action == KillAction::throttleLowPriority;
        suspends += action == KillAction::suspend;
        treeKills += action == KillAction::killTree;
    }
    // One fewer than the remainder gives, because event 45 would have throttled and was replaced
    // by a notification.
    EXPECT_EQ(throttles, 11u);
    EXPECT_EQ(suspends, 11u);
    EXPECT_EQ(treeKills, 11u);
    // Each applied response is in the kill log, which the view model reloaded.
    EXPECT_EQ(model.logs().size(), 33u);
}

// A refusal for lack of rights is neither a success nor a plain failure: the model keeps the
// action as a pending escalation and shows no toast that would compete with the offer.
TEST_F(KillStudioViewModelTest, AnActionNeedingAdministratorRightsIsOfferedAndRefreshesAQuarterSecondLater) {
    auto& model = make();
    executor.runUntilIdle();
    fake->actionResult.succeeded = false;
    fake->actionResult.requiresAdminPrivilege = true;
    fake->actionResult.message = "Operation not permitted";
    const auto captures = count("captureSnapshot");
    model.performAction(KillAction::forceKill, process(200, "Player"), false);
    executor.runUntilIdle();
    ASSERT_TRUE(model.pendingAdminEscalation().has_value());
    EXPECT_EQ(model.pendingAdminEscalation()->process.pid, 200);
    EXPECT_FALSE(model.toastMessage().has_value());
    EXPECT_EQ(fake->logLines.back(),
              std::make_pair(ZorvLogLevel::warn, std::string("Action forceKill on PID 200 (Player) requires admin "
                                                             "privileges")));
    // The attempt is recorded in the kill log even though it did not succeed.
    EXPECT_EQ(model.logs().size(), 1u);
    executor.advance(249ms);
    EXPECT_EQ(count("captureSnapshot"), captures);
    executor.advance(1ms);
    EXPECT_EQ(count("captureSnapshot"), captures + 1);
}

// A state file that gives no guard list one can trust (truncated, a null list, a list given twice)
// leaves it unknown: every act it might forbid is refused and said so, a guard rule or a setting made
// meanwhile is not written, the file stays as it was byte for byte, and a resume (which the guard list
// never forbids) still acts.
TEST_F(KillStudioViewModelTest, WhileTheGuardListCannotBeReadNoActItMightForbidRuns) {
    // A complete guard rule for Player, the process the test acts on. It serves the text in which
    // the list is given twice, where a reader that kept the last list would find it empty and lose
    // the guard.
    const std::string rule = R"({"id":"2F1A3B4C-5D6E-4F70-8192-A3B4C5D6E7F8","displayName":"Player",)"
                             R"("executableName":"Player"})";
    for (const std::string& text :
         {std::string(R"({"guardedRules":[{"id":)"), std::string(R"({"guardedRules":null})"),
          R"({"guardedRules":[)" + rule + R"(],"guardedRules":[]})", std::string(R"({"settings":null})")}) {
        {
            // The inner block closes the stream, which flushes the text to disk before the store
            // below opens the file.
            std::ofstream file(folder / "state.json");
            file << text;
        }
        viewModel.reset();
        fake->actions.clear();
        store = std::make_shared<KillHistoryAndGuardStore>(folder / "state.json");
        auto& model = make();
        executor.runUntilIdle();
        // The three actions differ in force, and suspend does not even end the process, yet each
        // must be refused while the guard list is unknown.
        for (KillAction action : {KillAction::forceKill, KillAction::killTree, KillAction::suspend}) {
            model.performAction(action, process(200, "Player"), false);
            executor.runUntilIdle();
            EXPECT_TRUE(fake->actions.empty()) << rawValue(action) << " " << text;
            ASSERT_TRUE(model.toastMessage().has_value());
            EXPECT_TRUE(model.toastIsError());
            EXPECT_NE(model.toastMessage()->find("cannot be read"), std::string::npos) << *model.toastMessage();
        }
        // Both a new guard and a changed setting would normally be saved. They are tried here so
        // that the comparison of the file at the end has something to catch.
        model.toggleGuard(process(100, "Editor"));
        auto settings = model.settings();
        settings.confirmBeforeKill = !settings.confirmBeforeKill;
        model.saveSettings(settings);
        executor.runUntilIdle();
        model.performAction(KillAction::resume, process(200, "Player"), false);
        executor.runUntilIdle();
        EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::resume, 200}})) << text;
        std::ifstream file(folder / "state.json");
        // The empty braces form the end-of-stream iterator, so the string holds the complete file,
        // including whatever might have been appended.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), text);
    }
}

// Each toast lasts 3200 ms from its own start. The first would run out 2200 ms after the second
// appears, so a leftover timer would take the second one away too early.
TEST_F(KillStudioViewModelTest, AToastStaysItsFullTimeAndASecondOneRestartsIt) {
    auto& model = make();
    executor.runUntilIdle();
    model.setStudioWindowVisible(false);
    model.showToast("first", true);
    executor.advance(1000ms);
    model.showToast("second", false);
    EXPECT_EQ(model.toastMessage(), std::optional<std::string>("second"));
    EXPECT_FALSE(model.toastIsError());
    // 3199 ms after the second toast and 4199 ms after the first: the old timer's moment has
    // passed without effect.
    executor.advance(3199ms);
    EXPECT_EQ(model.toastMessage(), std::optional<std::string>("second"));
    executor.advance(1ms);
    EXPECT_FALSE(model.toastMessage().has_value());
    EXPECT_FALSE(model.toastIsError());
    model.showToast("third", true);
    executor.advance(3200ms);
    EXPECT_FALSE(model.toastMessage().has_value());
    EXPECT_TRUE(model.toastIsError()); // the flag of the last toast stays
}

// The toggle leads from Turkish to English and from the other languages tried here to Turkish, so
// German does not come back after two toggles. Changes of language are also passed on to the
// services.
TEST_F(KillStudioViewModelTest, LanguageLaunchAtLoginAndAccessibility) {
    auto& model = make();
    executor.runUntilIdle();

    model.toggleLanguage();
    EXPECT_EQ(model.language(), ZorvLanguage::tr);
    model.toggleLanguage();
    EXPECT_EQ(model.language(), ZorvLanguage::en);
    model.setLanguage(ZorvLanguage::de);
    model.toggleLanguage();
    EXPECT_EQ(model.language(), ZorvLanguage::tr);
    EXPECT_EQ(fake->language, ZorvLanguage::tr);
    EXPECT_EQ(model.t("Name", "Ad"), "Ad");
    // Two of the three toggles ended in Turkish, the first and the one that started from German.
    EXPECT_EQ(count("setCurrentLanguage tr"), 2u);
    // A pass names apps and gives reasons in the interface's language, whatever the settings say.
    fake->language = ZorvLanguage::en;
    // The fake's language was just set to English, apart from the model's. The Turkish value found
    // afterwards can therefore only have been handed over by the model.
    model.refreshNow();
    executor.runUntilIdle();
    EXPECT_EQ(fake->captureLanguage, ZorvLanguage::tr);

    model.toggleLaunchAtLogin();
    EXPECT_TRUE(model.launchAtLogin());
    EXPECT_EQ(model.toastMessage(), std::optional<std::string>("Oturum açılışında başlatma açıldı"));
    EXPECT_FALSE(model.toastIsError());
    // From here on the system refuses the change. The model must keep showing the true state,
    // still on, and report an error instead of assuming success.
    fake->acceptLaunchAtLogin = false;
    model.setLanguage(ZorvLanguage::en);
    model.toggleLaunchAtLogin();
    // The refused first attempt left the state on, so the second toggle asks for off again and
    // does not swing back to on.
    model.toggleLaunchAtLogin();
    EXPECT_TRUE(model.launchAtLogin());
    EXPECT_EQ(count("setLaunchAtLogin off"), 2u); // asked again for the same change
    EXPECT_EQ(model.toastMessage(), std::optional<std::string>("Could not update the launch-at-login autostart entry"));
    EXPECT_TRUE(model.toastIsError());

    fake->journal.clear();
    model.requestAccessibilityPermission();
    // The permission is asked for first, then the settings are opened, and the toast comes last.
    // Its wording describes the state of detection, so it stays correct whatever became of the
    // settings page.
    EXPECT_EQ(fake->journal, (std::vector<std::string>{"isAccessibilityGranted prompt", "openAccessibilitySettings",
                                                       "set toastMessage", "set toastIsError"}));
    // The toast says what holds; it never claims a page was opened.
    EXPECT_EQ(model.toastMessage(), std::optional<std::string>("'Not Responding' detection is active: the X display "
                                                               "answers the hung-window check."));
    EXPECT_FALSE(model.toastIsError());
}

// Showing a hidden window adds one refresh next to the loop. Unlike uncovering, it does not
// replace the wait that is running.
TEST_F(KillStudioViewModelTest, TheWindowAppearingRefreshesOnceAndLeavesTheLoopsWaitAlone) {
    auto& model = make();
    executor.runUntilIdle();
    model.watchdogRules.set({});
    model.setStudioWindowVisible(false);
    executor.advance(2000ms); // this pass chooses the hidden 20 s wait
    const auto captures = count("captureSnapshot");
    executor.advance(5000ms);
    model.setStudioWindowVisible(true);
    // Repeats the current state on purpose: only a change from hidden to visible may refresh, so
    // one extra capture is expected and not two.
    model.setStudioWindowVisible(true);
    executor.runUntilIdle();
    EXPECT_EQ(count("captureSnapshot"), captures + 1);
    // With the 5000 ms from before this makes 19999 ms of the 20 s wait, so the loop's pass is due
    // in the next millisecond.
    executor.advance(14999ms);
    EXPECT_EQ(count("captureSnapshot"), captures + 1);
    executor.advance(1ms);
    EXPECT_EQ(count("captureSnapshot"), captures + 2);
    // The pass that ended the long wait saw the window and chose the 2 s rhythm again.
    executor.advance(2000ms);
    EXPECT_EQ(count("captureSnapshot"), captures + 3);
}

// Two stores work on one file, and the model's copy goes stale when the tool writes. The
// announcement is the cue to read the file again, so the new entry is absent before it and present
// after it.
TEST_F(KillStudioViewModelTest, AChangeTheToolMakesToTheStateFileIsTakenUpOnItsAnnouncement) {
    auto& model = make();
    executor.runUntilIdle();
    // Calling an empty std::function throws, so the test stops here if the model registered no
    // listener.
    ASSERT_TRUE(fake->dataChanged);

    KillHistoryAndGuardStore tool(folder / "state.json");
    KillLogEntry entry;
    entry.id = ZorvUUID::random();
    entry.processName = "Player";
    entry.pid = 200;
    tool.appendLog(entry);
    EXPECT_TRUE(model.logs().empty());

    const auto captures = count("captureSnapshot");
    fake->dataChanged();
    // The log is reloaded inside the callback, while the refresh it also asks for goes through the
    // executor and is counted afterwards.
    ASSERT_EQ(model.logs().size(), 1u);
    EXPECT_EQ(model.logs().front().processName, "Player");
    executor.runUntilIdle();
    EXPECT_EQ(count("captureSnapshot"), captures + 1);
}

// Destroys the model with a refresh queued, a toast running and the loop waiting. None of them may
// touch the model afterwards.
TEST_F(KillStudioViewModelTest, ResultsThatArriveAfterTheViewModelIsGoneAreDropped) {
    make();
    executor.runUntilIdle();
    viewModel->refreshNow();
    viewModel->showToast("bye", false);
    viewModel.reset();
    // Outlasts both the 2 s wait of the loop and the 3200 ms of the toast, so every timer left
    // behind gets its turn.
    executor.advance(10000ms);
    // Zero also shows that the loop ended, because a pass that had run on would have set a timer
    // for the next one.
    EXPECT_EQ(executor.pendingTimers(), 0u);
}

} // namespace
} // namespace zorv
