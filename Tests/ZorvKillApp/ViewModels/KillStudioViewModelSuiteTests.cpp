/*
 * Checks how the view model answers commands from the other suite apps and how its own commands
 * reach them. The tests build the model over a fake that records actions, log lines, sent requests
 * and a journal of service calls, while the fixture counts the window signals. Work is queued on a
 * manual executor, so a check made before runUntilIdle sees what happened inside the call, and one
 * made after it sees the queued result. The fake's records keep growing during a test, so a test
 * clears them or takes a count first and compares against it.
 */
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using zorv::app::KillStudioServices;
using zorv::app::KillStudioViewModel;

namespace zorv {
namespace {

class KillStudioSuiteTest : public testing::StudioViewModelFixture {
protected:
    // The processes have to be in the fake before makeAndWatch builds the model, because the tests
    // count on them being known as soon as it returns. They differ on purpose: 100 is a healthy
    // app, 200 a daemon and 300 an app that does not respond, which decides the tab chosen for 200
    // and the target of killAllFrozen.
    KillStudioSuiteTest() {
        fake->nextSnapshot.processes = {
            process(100, "Editor"), process(200, "indexer", ProcessKind::backgroundDaemon),
            process(300, "Player", ProcessKind::regularApp, ProcessHealthState::notResponding)};
        fake->actionResult.succeeded = true;
        // A text unlike any request toast, so a test can tell the toast of the finished action
        // from the one shown when the command arrived.
        fake->actionResult.message = "done";
    }

    // The counters are connected after the model is built, so they start from zero and hold just
    // the signals that the test's own commands cause.
    KillStudioViewModel& makeAndWatch() {
        auto& model = make();
        QObject::connect(&model, &KillStudioViewModel::studioWindowReopenRequested, [this] { ++reopens; });
        QObject::connect(&model, &KillStudioViewModel::crosshairToggleRequested, [this] { ++crosshairToggles; });
        QObject::connect(&model, &KillStudioViewModel::quickKillHUDToggleRequested, [this] { ++panelToggles; });
        return model;
    }

    // Matches whole journal entries, not prefixes, so an entry that carries arguments must be
    // spelled out in full.
    std::size_t count(const std::string& entry) const {
        return static_cast<std::size_t>(std::count(fake->journal.begin(), fake->journal.end(), entry));
    }

    // Addresses every command to zorvKill, even the kinds that belong to another app. A command
    // that is ignored is therefore turned down for its kind or its PID, not for its target.
    static ZorvSuiteCommandEnvelope envelope(ZorvSuiteCommandKind kind, std::optional<std::int32_t> pid = std::nullopt,
                                             std::optional<std::string> name = std::nullopt,
                                             ZorvSuiteApp from = ZorvSuiteApp::zorvRAM) {
        ZorvSuiteCommandEnvelope result;
        result.id = ZorvUUID::random();
        result.timestamp = Date(std::chrono::seconds(1'800'000'000)); // the fake's clock: written just now
        result.kind = kind;
        result.sourceApp = from;
        result.targetApp = ZorvSuiteApp::zorvKill;
        result.targetPID = pid;
        result.targetName = std::move(name);
        return result;
    }

    int reopens = 0;
    int crosshairToggles = 0;
    int panelToggles = 0;
};

// The confirmation setting is switched on to prove that a suite command bypasses it. Two toasts
// follow each other: the one naming the requester appears inside the handler call, and the result
// of the kill replaces it once the executor has run.
TEST_F(KillStudioSuiteTest, AProcessTreeCommandKillsWithoutConfirmationAndNamesTheRequestingApp) {
    auto& model = makeAndWatch();
    setConfirmBeforeKill(true);
    struct Case {
        ZorvLanguage language;
        std::optional<std::string> name;
        std::string toast;
    };
    // The name in the toast comes from the command alone. Without one the text falls back to "PID
    // 100", although the snapshot knows that process as Editor.
    const std::vector<Case> cases{
        {ZorvLanguage::en, "Editor", "Killing Editor tree (requested by ZorvPulse)"},
        {ZorvLanguage::en, std::nullopt, "Killing PID 100 tree (requested by ZorvPulse)"},
        {ZorvLanguage::tr, std::nullopt, "ZorvPulse isteğiyle PID 100 süreç ağacı öldürülüyor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        model.language.set(c.language);
        // All cases share one model and one fake, so the kills of the previous case must go before
        // the exact comparison below.
        fake->actions.clear();
        // Through the listener the view model registered, as the bus delivers it.
        fake->suiteCommandHandler(
            envelope(ZorvSuiteCommandKind::killProcessTree, 100, c.name, ZorvSuiteApp::zorvPulse));
        // Read before the executor runs; afterwards the message "done" has taken this toast's
        // place.
        EXPECT_EQ(model.toastMessage(), std::optional<std::string>(c.toast));
        EXPECT_FALSE(model.toastIsError());
        executor.runUntilIdle();
        EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 100}}));
        EXPECT_FALSE(model.pendingConfirmation().has_value());
        EXPECT_EQ(model.toastMessage(), std::optional<std::string>("done")); // the kill's own result
    }
}

// PIDs 0 and 1 and a missing PID are turned down for both kinds that need a process. The last two
// commands carry the usable PID 100, so only their kind can be the reason they are ignored.
TEST_F(KillStudioSuiteTest, CommandsWithoutAUsableProcessOrForAnotherAppDoNothingAtAll) {
    auto& model = makeAndWatch();
    // Building the model has already written to the log, so the check is against this count and
    // not against zero.
    const std::size_t logLines = fake->logLines.size();
    const std::vector<ZorvSuiteCommandEnvelope> ignored{
        envelope(ZorvSuiteCommandKind::killProcessTree, 1),  envelope(ZorvSuiteCommandKind::killProcessTree, 0),
        envelope(ZorvSuiteCommandKind::killProcessTree),     envelope(ZorvSuiteCommandKind::killInspectPID, 1),
        envelope(ZorvSuiteCommandKind::killInspectPID),      envelope(ZorvSuiteCommandKind::ramThawAll, 100),
        envelope(ZorvSuiteCommandKind::pulseToggleHUD, 100),
    };
    for (const auto& command : ignored) {
        SCOPED_TRACE(std::string(rawValue(command.kind)));
        model.handleSuiteCommand(command);
        // Without this a kill that was merely queued would go unnoticed by the checks after the
        // loop.
        executor.runUntilIdle();
    }
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_FALSE(model.toastMessage().has_value());
    EXPECT_EQ(fake->logLines.size(), logLines);
    EXPECT_EQ(reopens, 0);
    EXPECT_EQ(model.selectedTab(), app::KillSidebarTab::apps);
}

// There are two routes to a selection. A PID in the current snapshot is selected inside the call;
// an unknown one first needs a fresh snapshot, and until that arrives the old selection stays. The
// window is asked to reopen at once on both.
TEST_F(KillStudioSuiteTest, InspectingAProcessReopensAtOnceAndSelectsItOnceARefreshHasSeenIt) {
    auto& model = makeAndWatch();
    model.handleSuiteCommand(envelope(ZorvSuiteCommandKind::killInspectPID, 200));
    EXPECT_EQ(reopens, 1);
    EXPECT_EQ(model.selectedPID(), std::optional<std::int32_t>(200));
    EXPECT_EQ(model.selectedTab(), app::KillSidebarTab::allProcesses); // a daemon is not on the apps tab

    // A process started after the last refresh.
    fake->nextSnapshot.processes.push_back(process(400, "Newcomer"));
    // Taken before the command, so the check below proves that the unknown PID cost exactly one
    // extra capture.
    const std::size_t refreshes = count("captureSnapshot");
    model.handleSuiteCommand(envelope(ZorvSuiteCommandKind::killInspectPID, 400));
    EXPECT_EQ(reopens, 2);
    EXPECT_EQ(model.selectedPID(), std::optional<std::int32_t>(200));
    executor.runUntilIdle();
    EXPECT_EQ(count("captureSnapshot"), refreshes + 1);
    EXPECT_EQ(model.selectedPID(), std::optional<std::int32_t>(400));
}

// The tab and the reopen request take effect inside the call, while the data behind the tab
// arrives through the executor. The reopen count runs on through the test, hence 1, 2 and 3.
TEST_F(KillStudioSuiteTest, WindowCommandsPickTheirTabAndLoadWhatItShows) {
    auto& model = makeAndWatch();
    // Drops the report requests made so far, so that a request found below must come from opening
    // the analytics tab.
    fake->usageReportRequests.clear();
    model.handleSuiteCommand(envelope(ZorvSuiteCommandKind::killOpenAnalytics24h));
    executor.runUntilIdle();
    EXPECT_EQ(model.selectedTab(), app::KillSidebarTab::analytics24h);
    EXPECT_FALSE(fake->usageReportRequests.empty());
    EXPECT_EQ(reopens, 1);

    model.handleSuiteCommand(envelope(ZorvSuiteCommandKind::killOpenStartup));
    EXPECT_EQ(model.selectedTab(), app::KillSidebarTab::startup);
    EXPECT_EQ(reopens, 2);

    ListeningPortEntry port;
    port.portNumber = 8080;
    port.pid = 100;
    fake->ports = {port};
    model.handleSuiteCommand(envelope(ZorvSuiteCommandKind::killOpenPorts));
    EXPECT_EQ(model.selectedTab(), app::KillSidebarTab::portsAndLocks);
    EXPECT_EQ(reopens, 3);
    executor.runUntilIdle();
    EXPECT_EQ(model.listeningPorts().size(), 1u);
}

// The crosshair signal is a toggle, so sending it for an open crosshair would close it again. The
// second open command must therefore stay silent, while the panel command is itself a toggle and
// passes through both times.
TEST_F(KillStudioSuiteTest, CrosshairOpensOnceAndThePanelTogglesEachTimeAndFrozenAppsAreKilled) {
    auto& model = makeAndWatch();
    model.handleSuiteCommand(envelope(ZorvSuiteCommandKind::killOpenCrosshair));
    model.isCrosshairActive.set(true); // what the crosshair reports once it is open
    model.handleSuiteCommand(envelope(ZorvSuiteCommandKind::killOpenCrosshair));
    EXPECT_EQ(crosshairToggles, 1);

    model.handleSuiteCommand(envelope(ZorvSuiteCommandKind::killToggleQuickHUD));
    model.handleSuiteCommand(envelope(ZorvSuiteCommandKind::killToggleQuickHUD));
    EXPECT_EQ(panelToggles, 2);

    // Of the three processes only 300 is marked as not responding, so exactly one tree is killed
    // and the healthy 100 and 200 are left alone.
    model.handleSuiteCommand(envelope(ZorvSuiteCommandKind::killAllFrozen));
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 300}}));
}

// Follows a sender from the call to its last effect: the request runs on the blocking pool, the
// answer becomes a toast and a log line, and some senders ask for a refresh a little later.
TEST_F(KillStudioSuiteTest, SendersGoThroughTheBusOffTheGUIThreadAndReportTheAnswer) {
    auto& model = makeAndWatch();
    model.isPollingPaused.set(true); // only the senders refresh
    ProcessEntry editor = process(100, "Editor");
    // The block request carries this path as its payload; the freeze request for the same process
    // carries none.
    editor.executablePath = "/usr/bin/editor";

    // Builds the request the model is expected to send. It is later compared as a whole, so a
    // changed timeout or launch flag in the model fails the test just as a wrong PID does.
    auto request = [](ZorvSuiteCommandKind kind, ZorvSuiteApp to, std::optional<std::int32_t> pid = std::nullopt,
                      std::optional<std::string> name = std::nullopt,
                      std::optional<std::string> payload = std::nullopt) {
        KillStudioServices::SuiteCommandRequest r;
        r.kind = kind;
        r.from = ZorvSuiteApp::zorvKill;
        r.to = to;
        r.targetPID = pid;
        r.targetName = std::move(name);
        r.payload = std::move(payload);
        r.launchIfNeeded = true;
        r.bringToFront = false;
        r.timeoutSeconds = 45.0;
        return r;
    };
    struct Case {
        std::string label;
        std::function<void()> send;
        KillStudioServices::SuiteCommandRequest expected;
        bool succeeded;
        std::string summary;
        ZorvLanguage language;
        std::string toast;
        std::string log;
        // No value means that the sender must not cause a refresh, as with blocking network
        // access.
        std::optional<std::chrono::milliseconds> refreshAfter;
    };
    const auto freeze = [&] { model.freezeProcessInZorvRAM(editor); };
    const auto block = [&] { model.blockProcessInZorvWall(editor); };
    const auto freezeRequest = request(ZorvSuiteCommandKind::ramFreezePID, ZorvSuiteApp::zorvRAM, 100, "Editor");
    const auto blockRequest =
        request(ZorvSuiteCommandKind::wallBlockProcess, ZorvSuiteApp::zorvWall, 100, "Editor", "/usr/bin/editor");
    // An empty summary makes the model choose its own wording in the current language. A summary
    // from the bus is shown unchanged instead, as in the case of the app that is not installed.
    const std::vector<Case> cases{
        {"freeze", freeze, freezeRequest, true, "", ZorvLanguage::en, "Frozen Editor via ZorvRAM CLI",
         "ZorvRAM freeze PID 100 (Editor): ok=true Frozen Editor via ZorvRAM CLI", 250ms},
        {"freeze tr", freeze, freezeRequest, true, "", ZorvLanguage::tr, "Editor ZorvRAM CLI ile donduruldu",
         "ZorvRAM freeze PID 100 (Editor): ok=true Editor ZorvRAM CLI ile donduruldu", 250ms},
        {"freeze failed", freeze, freezeRequest, false, "", ZorvLanguage::en, "ZorvRAM CLI unavailable",
         "ZorvRAM freeze PID 100 (Editor): ok=false ZorvRAM CLI unavailable", 250ms},
        {"freeze, the bus's summary", freeze, freezeRequest, false, "ZorvRAM is not installed", ZorvLanguage::en,
         "ZorvRAM is not installed", "ZorvRAM freeze PID 100 (Editor): ok=false ZorvRAM is not installed", 250ms},
        {"thaw all", [&] { model.thawAllInZorvRAM(); },
         request(ZorvSuiteCommandKind::ramThawAll, ZorvSuiteApp::zorvRAM), false, "", ZorvLanguage::en,
         "Resumed frozen apps via ZorvRAM CLI", "ZorvRAM thaw-all: ok=false Resumed frozen apps via ZorvRAM CLI",
         250ms},
        {"smart offload", [&] { model.runZorvRAMSmartOffload(); },
         request(ZorvSuiteCommandKind::ramSmartOffload, ZorvSuiteApp::zorvRAM), true, "", ZorvLanguage::tr,
         "ZorvRAM Akıllı RAM Açma tamamlandı", "ZorvRAM smart offload: ok=true ZorvRAM Akıllı RAM Açma tamamlandı",
         300ms},
        {"block", block, blockRequest, true, "", ZorvLanguage::en, "Blocked Editor network access via ZorvWall CLI",
         "ZorvWall block Editor: ok=true Blocked Editor network access via ZorvWall CLI", std::nullopt},
        {"block failed", block, blockRequest, false, "", ZorvLanguage::tr, "ZorvWall CLI bulunamadı",
         "ZorvWall block Editor: ok=false ZorvWall CLI bulunamadı", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        model.language.set(c.language);
        // Clears the toast of the previous case, which could otherwise satisfy the check when two
        // cases expect the same text.
        model.toastMessage.set(std::nullopt);
        fake->executedSuiteCommands.clear();
        fake->logLines.clear();
        fake->suiteCommandResult = {};
        fake->suiteCommandResult.succeeded = c.succeeded;
        fake->suiteCommandResult.summary = c.summary;
        const std::size_t blockingJobs = executor.submitted(app::WorkPool::blocking);

        c.send();
        // Nothing has reached the bus yet: the call only handed the work to the blocking pool.
        EXPECT_TRUE(fake->executedSuiteCommands.empty());
        EXPECT_EQ(executor.submitted(app::WorkPool::blocking), blockingJobs + 1);
        executor.runUntilIdle();

        EXPECT_EQ(fake->executedSuiteCommands, std::vector<KillStudioServices::SuiteCommandRequest>{c.expected});
        EXPECT_EQ(model.toastMessage(), std::optional<std::string>(c.toast));
        EXPECT_EQ(model.toastIsError(), !c.succeeded);
        // Exactly one line is expected, and at info level even when the command failed; the
        // outcome is told by ok=true or ok=false in the text.
        EXPECT_EQ(fake->logLines, (std::vector<std::pair<ZorvLogLevel, std::string>>{{ZorvLogLevel::info, c.log}}));
        const std::size_t refreshes = count("captureSnapshot");
        if (c.refreshAfter) {
            // Pins the delay from both sides: for 250 ms nothing is captured after 249 ms, and the
            // capture comes with the next millisecond.
            executor.advance(*c.refreshAfter - 1ms);
            EXPECT_EQ(count("captureSnapshot"), refreshes);
            executor.advance(1ms);
            EXPECT_EQ(count("captureSnapshot"), refreshes + 1);
        } else {
            // As long as the longest delay in the table, so a refresh after either 250 or 300 ms
            // would be caught here.
            executor.advance(300ms);
            EXPECT_EQ(count("captureSnapshot"), refreshes);
        }
    }
}

// A path that does not exist ends in an error toast and reaches no file manager. An existing one
// goes to the desktop's file manager until the suite's own counts as installed, and from then on
// travels as a suite command.
TEST_F(KillStudioSuiteTest, RevealingAPathAsksAnInstalledFileManagerElseTheDesktopOne) {
    auto& model = makeAndWatch();
    const auto file = folder / "report.txt";
    testing::writeFile(file, "x");

    model.revealPathInZorvFinder("");
    model.revealPathInZorvFinder((folder / "missing.txt").string());
    EXPECT_EQ(model.toastMessage(), std::optional<std::string>("File not found on disk"));
    EXPECT_TRUE(model.toastIsError());
    EXPECT_TRUE(fake->sentSuiteCommands.empty());
    EXPECT_TRUE(fake->desktopFake.revealed.empty());

    model.revealPathInZorvFinder(file.string());
    EXPECT_EQ(fake->desktopFake.revealed, std::vector<std::filesystem::path>{file});

    // Changed while the model is alive: the next call already acts on it, so the choice is not
    // fixed at construction.
    fake->installedSuiteApps = {ZorvSuiteApp::zorvFinder};
    model.revealPathInZorvFinder(file.string());
    ASSERT_EQ(fake->sentSuiteCommands.size(), 1u);
    const auto& sent = fake->sentSuiteCommands.front();
    EXPECT_EQ(sent.kind, ZorvSuiteCommandKind::finderRevealPath);
    EXPECT_EQ(sent.from, ZorvSuiteApp::zorvKill);
    EXPECT_EQ(sent.to, ZorvSuiteApp::zorvFinder);
    EXPECT_EQ(sent.payload, std::optional<std::string>(file.string()));
    EXPECT_FALSE(sent.targetPID.has_value());
    EXPECT_FALSE(sent.targetName.has_value());
    EXPECT_TRUE(sent.launchIfNeeded);
    // A reveal is meant to be looked at, so it asks for the front, unlike the freeze and block
    // requests above, which set this to false.
    EXPECT_TRUE(sent.bringToFront);
    EXPECT_EQ(fake->desktopFake.revealed.size(), 1u); // the desktop's file manager was not asked again
}

// Telemetry updates are compared with the values already held. A property is announced when its
// value differs, and the untouched ones stay silent, so screens are not redrawn for nothing.
TEST_F(KillStudioSuiteTest, APeerAnnouncementPublishesOnlyWhatChangedAndFrozenMeansFrozenByTheRAMApp) {
    auto& model = makeAndWatch();
    std::vector<app::KillStudioProperty> announced;
    QObject::connect(&model, &KillStudioViewModel::propertyChanged,
                     [&announced](app::KillStudioProperty property) { announced.push_back(property); });
    // The refresh published the fake's answers already: the same answers again change nothing.
    fake->telemetryUpdated();
    EXPECT_TRUE(announced.empty());

    ZorvRAMLiveStatus status;
    status.senderPID = 77;
    fake->ramStatus = status;
    fake->virtualMemorySummary.frozenPIDs = {200};
    fake->telemetryUpdated();
    EXPECT_EQ(announced, (std::vector<app::KillStudioProperty>{app::KillStudioProperty::suiteRAMStatus,
                                                               app::KillStudioProperty::virtualMemorySummary}));
    EXPECT_EQ(model.suiteRAMStatus(), std::optional<ZorvRAMLiveStatus>(status));

    // PID 200 occurs just in the summary's frozen list and not in the status set above, so the
    // answer rests on the summary.
    EXPECT_TRUE(model.isFrozenByZorvRAM(process(200, "indexer")));
    // Paused by the app's own automation is not frozen by the RAM app.
    model.autoFrozenPIDs.set({100});
    EXPECT_FALSE(model.isFrozenByZorvRAM(process(100, "Editor")));
}

// Takes an alert through its whole round trip: the event is posted, the server answers with an id,
// and a pressed button comes back with that id and must find process 300 again.
TEST_F(KillStudioSuiteTest, AWatchdogAlertsButtonsKillOrPauseItsProcessWithoutConfirmation) {
    auto& model = makeAndWatch();
    setConfirmBeforeKill(true);
    WatchdogTriggerEvent event;
    event.id = ZorvUUID::random();
    event.rule.name = "Hang";
    event.process = process(300, "Player");
    event.summary = "Player stopped answering";
    model.handleWatchdogEvents({event});
    auto& server = fake->notificationServer;
    ASSERT_EQ(server.posted.size(), 1u);
    EXPECT_EQ(server.posted[0].message.actions.size(), 2u); // configured at construction
    // Gives the first posted alert the id 5, the same id that the button presses below carry.
    server.answer(0, 5);
    executor.runUntilIdle();
    // Whatever the rule itself may have done is discarded, so the list afterwards holds the
    // effects of the buttons alone.
    fake->actions.clear();

    // Both buttons are pressed before the executor runs, so the test also shows that queued
    // actions keep their order.
    server.invokeAction(5, "ZORVKILL_ACTION_KILL");
    server.invokeAction(5, "ZORVKILL_ACTION_PAUSE");
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 300},
                                                                               {KillAction::suspend, 300}}));
    EXPECT_FALSE(model.pendingConfirmation().has_value());
}

} // namespace
} // namespace zorv
