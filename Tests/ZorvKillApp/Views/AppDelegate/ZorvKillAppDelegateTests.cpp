/*
 * Drives the application delegate through launch, window visibility, reopen, quit, the tray menu
 * and file requests, with a fake host in place of the desktop. The host notes what it is asked in
 * a journal and keeps delayed work, so a test can compare the order of calls and decide when time
 * passes. Kills go through the view model and the fixture's executor into the fake's list of
 * actions, so the executor has to run until idle before that list means anything. Window changes
 * reach the model by way of Qt's event loop, which has to be pumped too.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/AppDelegate/ZorvKillAppDelegate.hpp"

#include <QAction>
#include <QMenu>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using zorv::app::KillStudioViewModel;
using zorv::app::ZorvKillAppDelegate;

namespace zorv::testing {
namespace {

// The application around the delegate: a plain window as the studio window, a pending command the
// test sets, delayed work kept for the test to run, and a journal of everything asked.
struct FakeHost final : ZorvKillAppDelegate::Host {
    std::optional<ZorvSuiteCommandEnvelope> pending;
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> delayed;
    std::vector<std::string> journal;
    // Made once the application exists.
    std::unique_ptr<QWidget> windowOwner{(qtTestApplication(), new QWidget)};
    // Bound to the widget owned above, so it has to stay declared after windowOwner.
    QWidget& window = *windowOwner;

    std::optional<ZorvSuiteCommandEnvelope> peekPendingCommand(double maxAgeSeconds) override {
        // The cast cuts the age to whole seconds, so 25.0 is written as "peek 25".
        journal.push_back("peek " + std::to_string(static_cast<int>(maxAgeSeconds)));
        return pending;
    }
    void after(std::chrono::milliseconds delay, std::function<void()> work) override {
        delayed.emplace_back(delay, std::move(work));
    }
    void activateApplication() override { journal.push_back("activate"); }
    QWidget* studioWindow() override { return &window; }
    void bringStudioWindowToFront() override {
        journal.push_back("front");
        // Really shows the widget, so a test can read the outcome from the window as well as from
        // the journal.
        window.show();
    }
    void postReopenStudioWindow() override { journal.push_back("reopen"); }
    void resumeAllFrozenProcesses(KillStudioViewModel&) override { journal.push_back("resume frozen"); }
    void restoreActiveFocusSession(KillStudioViewModel&) override { journal.push_back("restore focus"); }
    void flushUsageHistory(KillStudioViewModel&) override { journal.push_back("flush usage"); }
    void clearLiveStatus() override { journal.push_back("clear live status"); }
    bool covered = false;
    // Cover checks are counted here and kept out of the journal, so they do not disturb the tests
    // that compare the whole journal.
    int coverChecks = 0;
    bool isStudioWindowCovered() override {
        ++coverChecks;
        return covered;
    }
    bool acceptForceKill = true;
    bool confirmForceKill(const std::vector<std::filesystem::path>& apps, ZorvLanguage) override {
        // Writes down how many apps the question covers, not which ones.
        journal.push_back("confirm force kill of " + std::to_string(apps.size()));
        return acceptForceKill;
    }
};

class AppDelegateTest : public StudioViewModelFixture {
protected:
    AppDelegateTest() { qtTestApplication(); }

    // Tests that need processes fill fake->nextSnapshot before calling this, as the model then
    // knows them without a further refresh.
    ZorvKillAppDelegate& delegateWithModel() {
        auto& model = make();
        delegate.setViewModel(&model);
        return delegate;
    }

    // Runs the delayed launch decision and the visibility checks queued on Qt's loop.
    void settle() {
        for (auto& [delay, work] : host.delayed) {
            work();
        }
        host.delayed.clear();
        // Handling one event can post another, so a single pass might stop short of the final
        // state.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // The target is zorvKill whatever the kind, so the ramToggleHUD case of the launch test is
    // addressed to this app too.
    ZorvSuiteCommandEnvelope command(ZorvSuiteCommandKind kind) {
        ZorvSuiteCommandEnvelope envelope;
        envelope.kind = kind;
        envelope.targetApp = ZorvSuiteApp::zorvKill;
        return envelope;
    }

    // The delegate is built from the host, so the host must be declared first; it is then also
    // destroyed after the delegate.
    FakeHost host;
    ZorvKillAppDelegate delegate{host};
};

} // namespace

TEST_F(AppDelegateTest, ALaunchForAnOverlayKeepsTheStudioWindowAwayOtherwiseItComesForward) {
    struct Case {
        const char* what;
        std::optional<ZorvSuiteCommandKind> pending;
        bool studioForward;
    };
    // A pending command is not enough to hold the studio window back: inspecting a process and
    // opening the ports still bring it forward, while a command for an overlay keeps it away, even
    // an overlay of another app.
    const std::vector<Case> cases = {
        {"no command", std::nullopt, true},
        {"the crosshair", ZorvSuiteCommandKind::killOpenCrosshair, false},
        {"the quick-kill panel", ZorvSuiteCommandKind::killToggleQuickHUD, false},
        {"another app's overlay", ZorvSuiteCommandKind::ramToggleHUD, false},
        {"inspect a process", ZorvSuiteCommandKind::killInspectPID, true},
        {"open the ports", ZorvSuiteCommandKind::killOpenPorts, true},
    };
    auto& model = make();
    for (const auto& c : cases) {
        FakeHost fresh;
        ZorvKillAppDelegate launching(fresh);
        launching.setViewModel(&model);
        // The model is shared by all cases, so the flag is put back to true for each one; a false
        // left by the crosshair case would otherwise carry over into the next.
        model.isStudioWindowVisible.set(true);
        fresh.window.show(); // as the app entry shows it at start
        fresh.pending = c.pending ? std::optional(command(*c.pending)) : std::nullopt;

        launching.applicationDidFinishLaunching();
        // Finishing the launch just peeks at the command and schedules work. Nothing is activated
        // or fronted until the test runs that work by hand below.
        EXPECT_EQ(fresh.journal, std::vector<std::string>{"peek 25"}) << c.what;
        ASSERT_EQ(fresh.delayed.size(), 1u) << c.what;
        EXPECT_EQ(fresh.delayed[0].first, 100ms) << c.what;
        fresh.delayed[0].second();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(fresh.window.isVisible(), c.studioForward) << c.what;
        EXPECT_EQ(model.isStudioWindowVisible(), c.studioForward) << c.what;
        if (c.studioForward) {
            EXPECT_EQ(fresh.journal, (std::vector<std::string>{"peek 25", "activate", "front"})) << c.what;
        }
        fresh.window.hide();
    }
}

TEST_F(AppDelegateTest, TheStudioWindowCountsAsVisibleOnlyWhenShownAndNotMinimised) {
    delegateWithModel().applicationDidFinishLaunching();
    auto& vm = *viewModel;
    host.window.show();
    // The model learns of a window change through queued work, so each change needs a settle
    // before the flag is read. This first one also runs the launch decision, which fronts the
    // window as no command is pending.
    settle();
    EXPECT_TRUE(vm.isStudioWindowVisible());
    host.window.showMinimized();
    settle();
    EXPECT_FALSE(vm.isStudioWindowVisible());
    host.window.showNormal();
    settle();
    EXPECT_TRUE(vm.isStudioWindowVisible());
    host.window.close();
    settle();
    EXPECT_FALSE(vm.isStudioWindowVisible());
}

// The cover is looked at with each new snapshot, not on a timer of its own; only a covered window asks
// for a timed recheck (one at a time), as its uncovering may come with no event.
TEST_F(AppDelegateTest, TheCoverIsCheckedWithEachSnapshotAndOnATimerOnlyWhileCovered) {
    delegateWithModel().applicationDidFinishLaunching();
    auto& vm = *viewModel;
    host.window.show();
    settle();
    ASSERT_TRUE(vm.isStudioWindowVisible());
    // Moves the timestamp on by two seconds so that the new snapshot differs from the old one; a
    // published value does not announce a set to an equal value.
    auto nextSnapshot = [&vm] {
        auto next = vm.snapshot();
        next.timestamp += 2s;
        vm.snapshot.set(std::move(next));
    };

    // Launch and settling may have checked the cover already, so the test measures from here
    // instead of from zero.
    const int checks = host.coverChecks;
    nextSnapshot();
    // The count has risen with no events pumped in between, so the check runs within the set
    // itself.
    EXPECT_EQ(host.coverChecks, checks + 1);
    EXPECT_TRUE(host.delayed.empty()); // nothing timed while the window is uncovered

    host.covered = true;
    nextSnapshot();
    nextSnapshot();
    // Two snapshots arrived while covered but one recheck is waiting: the second snapshot finds it
    // pending and adds none.
    ASSERT_EQ(host.delayed.size(), 1u);
    EXPECT_EQ(host.delayed[0].first, ZorvKillAppDelegate::coverCheckInterval);

    // Still covered at the recheck: another one is asked for; uncovered at the next: none.
    auto recheck = std::move(host.delayed[0].second);
    // The work is moved out before the list is emptied, as clearing would destroy it. Running it
    // against an empty list means that a size of 1 afterwards can come only from the new request.
    host.delayed.clear();
    recheck();
    ASSERT_EQ(host.delayed.size(), 1u);
    host.covered = false;
    recheck = std::move(host.delayed[0].second);
    host.delayed.clear();
    const int beforeUncovered = host.coverChecks;
    recheck();
    // The recheck looks at the cover once more, finds it gone and lets the timer lapse; from then
    // on the next snapshot does the checking.
    EXPECT_EQ(host.coverChecks, beforeUncovered + 1);
    EXPECT_TRUE(host.delayed.empty());

    // After the quit nothing is checked or asked for any more.
    host.covered = true;
    // The cover is set to true beforehand, so a check that survived the quit would show twice: in
    // the count and as a new timed recheck.
    delegate.applicationWillTerminate();
    const int afterQuit = host.coverChecks;
    nextSnapshot();
    EXPECT_EQ(host.coverChecks, afterQuit);
    EXPECT_TRUE(host.delayed.empty());
}

TEST_F(AppDelegateTest, AReopenFrontsAVisibleWindowOrAsksForItAgain) {
    auto& d = delegateWithModel();
    // Set to false by hand, so that the true read below can come only from the reopen. No events
    // are pumped, so the delegate must set the flag directly and not wait for the window.
    viewModel->isStudioWindowVisible.set(false);
    EXPECT_TRUE(d.applicationShouldHandleReopen(false));
    EXPECT_EQ(host.journal, (std::vector<std::string>{"activate", "reopen"}));
    EXPECT_TRUE(viewModel->isStudioWindowVisible());

    host.journal.clear();
    viewModel->isStudioWindowVisible.set(false);
    // The argument picks the path: with true the existing window is fronted, with false the host
    // is asked to open it again. The application is activated first in both.
    EXPECT_TRUE(d.applicationShouldHandleReopen(true));
    EXPECT_EQ(host.journal, (std::vector<std::string>{"activate", "front"}));
    EXPECT_TRUE(viewModel->isStudioWindowVisible());
    EXPECT_FALSE(ZorvKillAppDelegate::applicationShouldTerminateAfterLastWindowClosed());
}

TEST_F(AppDelegateTest, QuitRunsItsStepsInOrderAndClearsTheLiveStatusEvenWithoutAViewModel) {
    delegateWithModel().applicationWillTerminate();
    EXPECT_EQ(host.journal,
              (std::vector<std::string>{"resume frozen", "restore focus", "flush usage", "clear live status"}));

    // The first three quit steps need a view model to work on. A delegate that never got one must
    // skip them and still reach the last step.
    FakeHost bare;
    ZorvKillAppDelegate alone(bare);
    alone.applicationWillTerminate();
    EXPECT_EQ(bare.journal, std::vector<std::string>{"clear live status"});
}

TEST_F(AppDelegateTest, TheTrayMenuKillsTreesAndOpensTheInstruments) {
    // The process that does not respond is expected as a kill item of its own at the top level,
    // the healthy one inside a submenu.
    fake->nextSnapshot.processes = {process(4120, "Editor", ProcessKind::regularApp, ProcessHealthState::notResponding),
                                    process(2210, "Browser")};
    // A process id can be used again after an exit, so the id and the start time together tell one
    // process from a later one.
    fake->nextSnapshot.processes[0].startTime = 111;
    fake->nextSnapshot.processes[1].startTime = 222;
    auto& d = delegateWithModel();
    QMenu menu;
    ASSERT_TRUE(d.fillDockMenu(menu));
    // By the time an item is chosen the snapshot may name other processes under those ids: the kill
    // checks the start times the menu saw.
    fake->nextSnapshot.processes[0].startTime = 999;
    fake->nextSnapshot.processes[1].startTime = 999;
    viewModel->refreshNow();
    executor.runUntilIdle();
    std::vector<QString> titles;
    QAction* killEditor = nullptr;
    QAction* killBrowser = nullptr;
    QAction* panel = nullptr;
    // Editor's item is matched by its full text. Browser's is taken as the first entry of a
    // submenu that has entries, and its text is checked after the loop.
    for (QAction* action : menu.actions()) {
        titles.push_back(action->text());
        if (action->text() == "Kill Editor (PID 4120)") {
            killEditor = action;
        } else if (action->text().startsWith("Quick Kill HUD")) {
            panel = action;
        } else if (action->menu() != nullptr && !action->menu()->actions().isEmpty()) {
            killBrowser = action->menu()->actions().first();
        }
    }
    ASSERT_NE(killEditor, nullptr);
    ASSERT_NE(killBrowser, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(killBrowser->text(), "Browser (PID 2210)");
    // "&" stays text instead of marking a shortcut letter.
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Target Window && Right-Click Kill (Alt+Super+X)"), titles.end());

    killEditor->trigger();
    killBrowser->trigger();
    executor.runUntilIdle();
    // The processes the menu named are gone: nothing is done, and the log and the message name them
    // as the menu did.
    EXPECT_TRUE(fake->actions.empty());
    // Each refused kill leaves a failed log entry. The toast holds one message, so the later
    // refusal, Browser's, is the one that remains.
    ASSERT_EQ(viewModel->logs().size(), 2u);
    EXPECT_FALSE(viewModel->logs()[0].succeeded || viewModel->logs()[1].succeeded);
    EXPECT_EQ(viewModel->toastMessage(), "Browser has exited.");

    // With 111 and 222 back in place, the same menu items match their processes again, so the
    // refusal above came from the start times alone.
    fake->nextSnapshot.processes[0].startTime = 111;
    fake->nextSnapshot.processes[1].startTime = 222;
    viewModel->refreshNow();
    executor.runUntilIdle();
    killEditor->trigger();
    killBrowser->trigger();
    executor.runUntilIdle();
    // The whole tree each time, never asked for confirmation.
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 4120},
                                                                               {KillAction::killTree, 2210}}));
    EXPECT_FALSE(viewModel->pendingConfirmation().has_value());
    // The start time seen by the menu travels with the kill down to the fake, beside the process
    // id.
    EXPECT_EQ(fake->actionStartTimes, (std::vector<std::uint64_t>{111, 222}));

    // The toggle leaves no entry in the host's journal, so a planted search text that it clears
    // serves as the sign.
    viewModel->hudSearchQuery.set("editor");
    panel->trigger();
    EXPECT_EQ(viewModel->hudSearchQuery(), ""); // the panel toggle ran

    // None of these tags may turn into a kill. For the POSIX kill call 0 means the caller's own
    // process group and a negative number a group, while process 1 is init. The count stays at the
    // two kills made above.
    for (std::int64_t tag : {0, 1, -5}) {
        d.handleDockKillProcess(tag, 111);
    }
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions.size(), 2u);
}

TEST_F(AppDelegateTest, TheTrayMenuOffersOnlyProcessesStillRunningWhenItOpens) {
    fake->nextSnapshot.processes = {process(4120, "Editor", ProcessKind::regularApp, ProcessHealthState::notResponding),
                                    process(4121, "Viewer", ProcessKind::regularApp, ProcessHealthState::notResponding),
                                    process(2210, "Browser"), process(2211, "Mail")};
    for (auto& entry : fake->nextSnapshot.processes) {
        // Start times equal the ids here, so Editor is process 4120 started at 4120. The later
        // process has id 4120 but start time 9999 and therefore is not Editor.
        entry.startTime = static_cast<std::uint64_t>(entry.pid);
    }
    auto& d = delegateWithModel();
    // Before the next refresh, Editor and Mail exit, and a later process takes Editor's id.
    ProcessEntry later = fake->nextSnapshot.processes[0];
    later.startTime = 9'999;
    fake->liveProcesses[4120] = later;
    fake->goneProcesses.insert(2211);
    QMenu menu;
    // The model's snapshot still lists all four processes, so Editor and Mail can be missing only
    // if filling the menu looks at what is running now.
    ASSERT_TRUE(d.fillDockMenu(menu));
    QStringList titles;
    for (QAction* action : menu.actions()) {
        titles << action->text();
        if (action->menu() != nullptr) {
            for (QAction* inner : action->menu()->actions()) {
                titles << inner->text();
            }
        }
    }
    EXPECT_TRUE(titles.contains("Kill Viewer (PID 4121)")) << titles.join("|").toStdString();
    EXPECT_TRUE(titles.contains("Browser (PID 2210)")) << titles.join("|").toStdString();
    // Searching the joined titles catches the name wherever it might appear, as a kill item or as
    // a submenu entry.
    EXPECT_FALSE(titles.join("|").contains("Editor"));
    EXPECT_FALSE(titles.join("|").contains("Mail"));
}

TEST_F(AppDelegateTest, WithoutAViewModelThereIsNoMenuAndNothingActs) {
    QMenu menu;
    // The leftover item shows that filling empties the menu even when it has nothing to put in and
    // returns false.
    menu.addAction("stale");
    EXPECT_FALSE(delegate.fillDockMenu(menu));
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_FALSE(delegate.dockMenuModel().has_value());
    delegate.handleDockKillProcess(4120, 111);
    delegate.handleDockCrosshair();
    delegate.forceKillSelectedApps({"file:///usr/share/applications/editor.desktop"});
    // Not even the force-kill question was asked.
    EXPECT_TRUE(host.journal.empty());
}

TEST_F(AppDelegateTest, TheFileServicesTakeFileURIsOnly) {
    struct Case {
        std::vector<std::string> uris;
        std::vector<std::filesystem::path> paths;
    };
    // Escapes are decoded, so "a%20b" becomes "a b". One URI of another scheme empties the whole
    // result, not just its own place in it, and a plain path without a scheme is not accepted
    // either.
    const std::vector<Case> cases = {
        {{"file:///home/ada/report.txt", "file:///tmp/a%20b"}, {"/home/ada/report.txt", "/tmp/a b"}},
        {{"file:///home/ada/report.txt", "https://example.com/x"}, {}},
        // A ".." stays for the kernel's walk to resolve: "lnk/.." is not the folder holding the link.
        {{"file:///srv/a/lnk/../file"}, {"/srv/a/lnk/../file"}},
        {{"/home/ada/report.txt"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvKillAppDelegate::extractFileURLs(c.uris), c.paths) << (c.uris.empty() ? "" : c.uris[0]);
    }

    fake->nextSnapshot.processes = {process(4120, "editor")};
    auto& d = delegateWithModel();
    // Building the model may have submitted refreshes already, so the count is compared with this
    // one. An unchanged count shows that a refused request is dropped before it queues a refresh.
    const std::size_t refreshes = executor.submitted(app::WorkPool::refresh);
    d.forceKillSelectedApps({"https://example.com/editor.desktop"});
    d.killProcessesLockingFiles({"smb://server/share/file"});
    executor.runUntilIdle();
    EXPECT_EQ(executor.submitted(app::WorkPool::refresh), refreshes);
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_FALSE(viewModel->toastMessage().has_value());
}

TEST_F(AppDelegateTest, FilesOpenedWithTheAppGoToTheUnlockPanel) {
    auto& d = delegateWithModel();
    host.window.hide();
    d.handleFileRequest("OpenFiles", {"file:///mnt/usb/notes.txt", "file:///tmp/other"});
    EXPECT_EQ(viewModel->selectedTab(), app::KillSidebarTab::portsAndLocks);
    // Two files were passed; the first is the one inspected.
    EXPECT_EQ(viewModel->inspectedLockPath(), "/mnt/usb/notes.txt");
    EXPECT_EQ(host.journal, std::vector<std::string>{"reopen"});

    host.journal.clear();
    // Whether the window is shown decides how it is brought back: hidden gave "reopen" above,
    // shown gives "front" here.
    host.window.show();
    d.handleFileRequest("OpenFiles", {"file:///tmp/other"});
    EXPECT_EQ(viewModel->inspectedLockPath(), "/tmp/other");
    EXPECT_EQ(host.journal, std::vector<std::string>{"front"});

    // Another method, or no file URI, changes nothing.
    host.journal.clear();
    d.handleFileRequest("Reopen", {"file:///tmp/third"});
    d.handleFileRequest("OpenFiles", {"https://example.com/x"});
    EXPECT_EQ(viewModel->inspectedLockPath(), "/tmp/other");
    EXPECT_TRUE(host.journal.empty());
}

TEST_F(AppDelegateTest, AnAppsDesktopEntryOrProgramOpenedWithTheAppIsForceKilledAndOtherFilesScanned) {
    TemporaryFolder folder;
    writeFile(folder / "editor.desktop", "[Desktop Entry]\nType=Application\nExec=editor\n");
    writeFile(folder / "player", "#!/bin/sh\n");
    // owner_all includes the execute permission, without which a script cannot be started as a
    // program.
    std::filesystem::permissions(folder / "player", std::filesystem::perms::owner_all);
    writeFile(folder / "notes.txt", "text");
    std::filesystem::create_directory(folder / "photos");
    EXPECT_TRUE(ZorvKillAppDelegate::namesAnApp(folder / "editor.desktop"));
    EXPECT_TRUE(ZorvKillAppDelegate::namesAnApp(folder / "player"));
    EXPECT_FALSE(ZorvKillAppDelegate::namesAnApp(folder / "notes.txt"));
    // Folders commonly carry execute permission too, so that alone must not make one an app.
    EXPECT_FALSE(ZorvKillAppDelegate::namesAnApp(folder / "photos"));
    EXPECT_FALSE(ZorvKillAppDelegate::namesAnApp(folder / "missing"));

    ProcessEntry player = process(4120, "player");
    player.executablePath = (folder / "player").string();
    player.executableKnown = true;
    fake->nextSnapshot.processes = {player};
    // The entry leads to /usr/bin/editor, which no process in the snapshot runs. The last request
    // of this test relies on that to get the "not currently running" message.
    fake->desktopFake.entryPrograms[folder / "editor.desktop"] = {"/usr/bin/editor", std::nullopt};
    auto& d = delegateWithModel();
    const auto uri = [&](const std::string& name) {
        return QUrl::fromLocalFile(QString::fromStdString((folder / name).string())).toString().toStdString();
    };
    // Declined: nothing is killed, the folder is still scanned.
    host.acceptForceKill = false;
    // A mixed request is split: the program goes to the force-kill question, the folder to the
    // lock scan. Declining the first must not stop the second.
    d.handleFileRequest("OpenFiles", {uri("player"), uri("photos")});
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_EQ(viewModel->inspectedLockPath(), (folder / "photos").string());
    // Only the first entry is compared, as the scan also brings up the studio window and adds to
    // the journal after the question.
    EXPECT_EQ(host.journal.front(), "confirm force kill of 1");

    host.acceptForceKill = true;
    d.handleFileRequest("OpenFiles", {uri("player"), uri("notes.txt")});
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 4120}}));
    EXPECT_EQ(viewModel->inspectedLockPath(), (folder / "notes.txt").string());

    // Only an app: no lock scan, and the studio window stays where it was.
    host.journal.clear();
    d.handleFileRequest("OpenFiles", {uri("editor.desktop")});
    executor.runUntilIdle();
    EXPECT_EQ(viewModel->inspectedLockPath(), (folder / "notes.txt").string());
    EXPECT_EQ(host.journal, std::vector<std::string>{"confirm force kill of 1"});
    EXPECT_EQ(viewModel->toastMessage(), "Selected app is not currently running.");
}

// A bus request to force-kill apps is a kill like any other: with confirmation on it asks first, and
// nothing is ended when the user declines; with confirmation off it acts at once.
TEST_F(AppDelegateTest, TheForceKillRequestAsksFirstWhenConfirmationIsOn) {
    ProcessEntry editor = process(4120, "editor");
    editor.executablePath = "/usr/bin/editor";
    editor.executableKnown = true;
    fake->nextSnapshot.processes = {editor};
    // The kill finds its target in two steps: the desktop entry gives the program /usr/bin/editor,
    // and process 4120 runs from that path.
    fake->desktopFake.entryPrograms["/usr/share/applications/editor.desktop"] = {"/usr/bin/editor", std::nullopt};
    auto& d = delegateWithModel();
    const std::vector<std::string> request = {"file:///usr/share/applications/editor.desktop"};
    using Acted = std::vector<std::pair<KillAction, std::int32_t>>;

    setConfirmBeforeKill(true);
    host.acceptForceKill = false;
    d.handleFileRequest("ForceKillApps", request);
    executor.runUntilIdle();
    EXPECT_EQ(host.journal, std::vector<std::string>{"confirm force kill of 1"});
    EXPECT_TRUE(fake->actions.empty());

    host.acceptForceKill = true;
    d.handleFileRequest("ForceKillApps", request);
    executor.runUntilIdle();
    // Exactly one kill, so the request declined before was dropped and not kept for later.
    EXPECT_EQ(fake->actions, (Acted{{KillAction::killTree, 4120}}));

    // Both records are emptied, so the kill found below can come only from the request made with
    // confirmation off.
    host.journal.clear();
    fake->actions.clear();
    setConfirmBeforeKill(false);
    d.handleFileRequest("ForceKillApps", request);
    executor.runUntilIdle();
    // An empty journal means no question was asked, and also that this request leaves the studio
    // window alone.
    EXPECT_TRUE(host.journal.empty());
    EXPECT_EQ(fake->actions, (Acted{{KillAction::killTree, 4120}}));
}

} // namespace zorv::testing
