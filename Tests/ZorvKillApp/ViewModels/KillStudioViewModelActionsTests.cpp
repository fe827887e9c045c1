/*
 * Drives the view model's kill, restore, restart and bulk actions against fake services and checks
 * what the user and the system would see. A test prepares the fake's snapshot and results, builds
 * the model with make(), calls a request method and then runs the executor, on which the queued
 * work happens. What reached the services is read from the fake's recorded actions, flags and
 * journal, and what the user is told from the model's toast, pending confirmation, pending
 * escalation and log. Those records add up over a test, so several tests clear them between steps.
 */
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace std::chrono_literals;
using zorv::app::PendingProcessAction;

namespace zorv {
namespace {

// The shared starting point is a snapshot with one critical daemon (PID 10), two troubled apps
// (100 and 200) and one app given no trouble (300), and a kill service that answers with success.
class KillStudioActionsTest : public testing::StudioViewModelFixture {
protected:
    KillStudioActionsTest() {
        ProcessEntry critical =
            process(10, "systemd-journald", ProcessKind::backgroundDaemon, ProcessHealthState::notResponding);
        // The daemon is made unresponsive as well as critical, so the kill of all troubled apps
        // would pick it by its health. Sparing it therefore proves that the critical flag counts.
        critical.isCriticalSystemProcess = true;
        fake->nextSnapshot.processes = {
            process(100, "Editor", ProcessKind::regularApp, ProcessHealthState::notResponding),
            process(200, "Player", ProcessKind::regularApp, ProcessHealthState::highLoad), process(300, "Finder"),
            critical};
        // Success is the default answer for the whole class. Tests about refusals replace
        // actionResult, and "done" turns up as the log detail where no more specific result was
        // given.
        fake->actionResult.succeeded = true;
        fake->actionResult.message = "done";
    }

    // Counts the snapshot passes recorded in the journal so far. The number includes any pass from
    // the model's start, so callers take it first and compare differences.
    std::size_t refreshes() const {
        return static_cast<std::size_t>(std::count(fake->journal.begin(), fake->journal.end(), "captureSnapshot"));
    }
};

// Runs each action with the setting off and on. A held action gives 0 runs after the first request
// and 1 after the second, which skips the confirmation; one that is not held gives 1 and then 2.
// Pause and resume must follow the second pattern even with the setting on.
TEST_F(KillStudioActionsTest, ConfirmationHoldsEveryActionButPauseAndResume) {
    auto& model = make();
    for (const KillAction action : allKillActions) {
        SCOPED_TRACE(std::string(rawValue(action)));
        for (const bool confirm : {false, true}) {
            setConfirmBeforeKill(confirm);
            // A request held in the previous pass may still be pending, and would make an action
            // that ran at once look held.
            model.pendingConfirmation.set(std::nullopt);
            fake->actions.clear();
            model.requestAction(action, process(100, "Editor"));
            executor.runUntilIdle();
            const bool held = confirm && action != KillAction::suspend && action != KillAction::resume;
            EXPECT_EQ(model.pendingConfirmation().has_value(), held);
            EXPECT_EQ(fake->actions.size(), held ? 0u : 1u);
            // Asked to skip confirmation, it runs at once.
            model.requestAction(action, process(100, "Editor"), true);
            executor.runUntilIdle();
            EXPECT_EQ(fake->actions.size(), held ? 1u : 2u);
        }
    }
    // The pending action is set by hand to test the confirmation apart from the request. It names
    // PID 200 and a tree kill, so the check also shows that both come from the pending value.
    model.pendingConfirmation.set(PendingProcessAction{process(200, "Player"), KillAction::killTree});
    fake->actions.clear();
    // Both confirmations come before the executor runs. The first must therefore take the pending
    // action away when it is called, not when the kill is done, or PID 200 would be killed twice.
    model.confirmPendingAction();
    model.confirmPendingAction(); // nothing pending any more
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 200}}));
    EXPECT_FALSE(model.pendingConfirmation().has_value());
}

// A refusal with requiresAdminPrivilege turns into an offer instead of an error, and accepting the
// offer sends an administrator kill whatever the first action was, even a pause. The administrator
// kill itself is the exception: its refusal becomes an error toast, or the offers would go round
// in a circle.
TEST_F(KillStudioActionsTest, AnActionRefusedForWantOfRightsIsOfferedAsTheAdministratorKillOnce) {
    struct Case {
        KillAction action;
        bool offered;
    };
    const std::vector<Case> cases{{KillAction::killTree, true},
                                  {KillAction::suspend, true},
                                  {KillAction::forceKill, true},
                                  {KillAction::adminForceKill, false}};
    auto& model = make();
    // Replaces the fixture's successful result as a whole, so the success flag falls back to its
    // default before the refusal is described.
    fake->actionResult = {};
    fake->actionResult.requiresAdminPrivilege = true;
    fake->actionResult.message = "Permission denied";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.action)));
        // The round before ends with a refused administrator kill, whose toast would otherwise be
        // taken for one shown in this round.
        model.pendingAdminEscalation.set(std::nullopt);
        model.toastMessage.set(std::nullopt);
        model.performAction(c.action, process(200, "Player"), false);
        executor.runUntilIdle();
        EXPECT_EQ(model.pendingAdminEscalation().has_value(), c.offered);
        EXPECT_EQ(model.toastMessage().has_value(), !c.offered);
        if (!c.offered) {
            EXPECT_EQ(*model.toastMessage(), "Permission denied");
            EXPECT_TRUE(model.toastIsError());
            continue;
        }
        EXPECT_EQ(model.pendingAdminEscalation()->action, c.action);
        // Drops the record of the refused first attempt, so the checks below see just what the
        // confirmation sends.
        fake->actions.clear();
        fake->bypassFlags.clear();
        // The fake still refuses at this point. The administrator kill sent here fails for want of
        // rights too, which is what puts the rule against a second offer to the test.
        model.confirmAdminEscalation();
        executor.runUntilIdle();
        // Always the administrator kill, past the guard list; and no second offer for it.
        EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::adminForceKill, 200}}));
        EXPECT_EQ(fake->bypassFlags, std::vector<bool>{true});
        EXPECT_FALSE(model.pendingAdminEscalation().has_value());
    }
    fake->actions.clear();
    model.confirmAdminEscalation(); // nothing pending
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
}

// Ties each kind of result to one way of telling the user: an alert that offers a way on, or a
// toast. The second half follows an accepted restore offer to its end, then checks the messages of
// the file manager and the start folder of the export panel.
TEST_F(KillStudioActionsTest, EveryMessageSaysWhatReallyHappenedByTheKindOfResult) {
    namespace shell = app::studioShell;
    auto& model = make();
    const ProcessEntry player = process(200, "Player");
    // One row of the table. When alert is set, toast and isError are not looked at, because the
    // loop then expects no toast at all.
    struct Case {
        const char* what;
        KillAction action;
        KillOperationResult result;
        // The alert's message and button when the system refused, else the toast.
        std::optional<std::pair<std::string, std::string>> alert;
        std::string toast;
        bool isError;
    };
    // Success and the need for rights are separate arguments because a failure can come without an
    // offer. The missing polkit agent is (false, false): retrying as administrator would not help,
    // so it ends as an error toast.
    auto outcome = [](bool succeeded, bool needsAdministrator, std::string message) {
        KillOperationResult result;
        result.succeeded = succeeded;
        result.requiresAdminPrivilege = needsAdministrator;
        result.message = std::move(message);
        return result;
    };
    // The service's own sentence opens the alert for a refused restore, with the question added
    // behind it. The kill alert instead builds its text from the process and its owner.
    const std::string restoreRefused = "Raising Player (PID 200) back to normal CPU priority needs the administrator: "
                                       "Linux lets a user lower a priority but not raise it again.";
    const std::vector<Case> cases = {
        {"a quit that went out", KillAction::gracefulQuit,
         outcome(true, false, "Sent graceful quit (SIGTERM) to Player (PID 200)."), std::nullopt,
         "Sent graceful quit (SIGTERM) to Player (PID 200).", false},
        {"a restore the system refused offers the restore, not a kill", KillAction::restoreNormalPriority,
         outcome(false, true, restoreRefused),
         std::pair<std::string, std::string>{restoreRefused + " Restore it with administrator authorization?",
                                             "Restore as Administrator"},
         "", false},
        {"a kill refused for want of rights offers the administrator kill", KillAction::forceKill,
         outcome(false, true, "Permission denied"),
         std::pair<std::string, std::string>{
             "Player (PID 200) is owned by 'someone'. Retry with administrator authorization?",
             "Kill as Administrator"},
         "", false},
        {"an administrator kill without a polkit agent says so plainly", KillAction::adminForceKill,
         outcome(false, false,
                 "No polkit authentication agent runs in this session, so nothing can ask for the administrator "
                 "password. Start the desktop's authentication agent and try again."),
         std::nullopt,
         "No polkit authentication agent runs in this session, so nothing can ask for the administrator password. "
         "Start the desktop's authentication agent and try again.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model.pendingAdminEscalation.set(std::nullopt);
        model.toastMessage.set(std::nullopt);
        fake->actionResult = c.result;
        ProcessEntry target = player;
        // The owner's name appears in the alert for a refused kill, "is owned by 'someone'", so
        // the target needs a known one.
        target.userName = "someone";
        model.performAction(c.action, target, false);
        executor.runUntilIdle();
        // Stops the test on a mismatch, since the code below dereferences the pending escalation
        // whenever the row expects an alert.
        ASSERT_EQ(model.pendingAdminEscalation().has_value(), c.alert.has_value());
        if (!c.alert) {
            EXPECT_EQ(model.toastMessage(), c.toast);
            EXPECT_EQ(model.toastIsError(), c.isError);
            continue;
        }
        EXPECT_FALSE(model.toastMessage().has_value()); // the alert says it, not a toast
        const auto alert = shell::administratorAlert(*model.pendingAdminEscalation(), ZorvLanguage::en);
        EXPECT_EQ(alert.message, c.alert->first);
        EXPECT_EQ(alert.confirmTitle, c.alert->second);
        // For Turkish the check goes no further than that there is a text.
        EXPECT_FALSE(shell::administratorAlert(*model.pendingAdminEscalation(), ZorvLanguage::tr).message.empty());
    }

    // The restore offered is the restore through the administrator prompt, and its toast is its own.
    fake->actionResult = outcome(false, true, restoreRefused);
    // The last row of the table ended in a toast, so a refused restore is needed again to have an
    // offer to accept.
    model.performAction(KillAction::restoreNormalPriority, player, false);
    executor.runUntilIdle();
    fake->actions.clear();
    // The administrator restore has a result and a record of its own. actionResult still holds the
    // refusal, so the success toast below can come just from this answer.
    fake->administratorRestoreResult =
        outcome(true, false, "Restored Player to normal CPU priority with administrator rights (nice 0, 1 proc).");
    model.confirmAdminEscalation();
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty()); // no kill
    EXPECT_EQ(fake->administratorRestores, std::vector<std::int32_t>{200});
    EXPECT_EQ(model.toastMessage(),
              "Restored Player to normal CPU priority with administrator rights (nice 0, 1 proc).");
    EXPECT_FALSE(model.toastIsError());
    ASSERT_FALSE(model.logs().empty());
    // The log keeps its newest entry in front, so this is the one the accepted restore wrote.
    EXPECT_EQ(model.logs().front().action, KillAction::restoreNormalPriority);

    // Show in File Manager: nothing to show it says so; shown, nothing is said.
    const auto shown = folder / "shown.txt";
    // The temporary stream is destroyed at the end of the statement, which closes the file, so it
    // exists on disk before it is shown.
    std::ofstream(shown) << "x";
    // The toast of the restore is still set, and the check that a successful reveal stays silent
    // would fail on it.
    model.toastMessage.set(std::nullopt);
    model.revealPathInFinder(shown.string());
    EXPECT_FALSE(model.toastMessage().has_value());
    fake->desktopFake.fileManagerAnswers = false;
    model.revealPathInFinder(shown.string());
    EXPECT_EQ(model.toastMessage(), "No file manager could show shown.txt: none answers on the session bus and the "
                                    "desktop opens folders with no application.");
    EXPECT_TRUE(model.toastIsError());

    // A CSV export's save panel starts in the user's own folders, never where another panel was left.
    model.exportLogsCSV();
    // back() on an empty list is undefined, so the test must stop here if no panel was asked for.
    ASSERT_FALSE(fake->desktopFake.saveRequests.empty());
    EXPECT_EQ(fake->desktopFake.saveRequests.back().initialFolder, app::KillStudioViewModel::exportFolder());
    const auto home = platform::paths::home();
    const auto start = fake->desktopFake.saveRequests.back().initialFolder;
    // Either the home folder or a folder directly in it will do. For a home of /home/u that allows
    // /home/u/Documents but not /home/u/Documents/old.
    EXPECT_TRUE(start == home || start.parent_path() == home) << start;
}

// The executor's clock stands still until advance() is called, so the quarter second can be
// checked to the millisecond: no refresh at 249 ms, both at 250 ms.
TEST_F(KillStudioActionsTest, EachActionLogsOnceAndRefreshesAQuarterSecondAfterItsResult) {
    auto& model = make();
    const auto before = refreshes();
    model.killByPID({100, 0, "Editor"}, KillAction::forceKill);
    model.killByPID({4321, 0, {}}, KillAction::forceKill); // not in the snapshot: read afresh
    executor.runUntilIdle();
    ASSERT_EQ(model.logs().size(), 2u);
    // Newest first, so the second request is at index 0. No name was known for PID 4321, and the
    // entry falls back to one made from the number.
    EXPECT_EQ(model.logs()[0].processName, "PID 4321");
    EXPECT_EQ(model.logs()[0].pid, 4321);
    EXPECT_EQ(model.logs()[1].processName, "Editor");
    EXPECT_EQ(refreshes(), before);
    executor.advance(249ms);
    EXPECT_EQ(refreshes(), before);
    executor.advance(1ms);
    // Each action schedules its own refresh and the two are not merged, hence 2 more and not 1.
    EXPECT_EQ(refreshes(), before + 2);
}

// The placeholder stands in for a process of which just the PID and the user id are given. The
// function is static, so the test needs neither model nor fixture.
TEST(KillStudioPlaceholder, NamesOnlyTheIdAndMatchesNoGuardRule) {
    const ProcessEntry entry = app::KillStudioViewModel::placeholderEntry(4321, 1000);
    EXPECT_EQ(entry.name, "PID 4321");
    EXPECT_EQ(entry.pgid, 4321);
    EXPECT_EQ(entry.ppid, 1);
    EXPECT_EQ(entry.userName, "uid:1000");
    EXPECT_EQ(entry.kind, ProcessKind::backgroundDaemon);
    EXPECT_EQ(entry.elapsedText, "-");
    EXPECT_FALSE(entry.isCriticalSystemProcess);
    EXPECT_TRUE(entry.isOwnedByCurrentUser);
    EXPECT_EQ(entry.startTime, 0u);
    // Both names in the rule are real ones, while the placeholder is called "PID 4321", so a guard
    // rule by name has nothing to match.
    const GuardedAppRule rule{ZorvUUID::random(), "Editor", std::nullopt, "Editor"};
    EXPECT_FALSE(rule.matches(entry));
}

TEST_F(KillStudioActionsTest, ABulkKillActsOnTheMarkedRowsStillRunningAndThenClearsTheMarks) {
    auto& model = make();
    // PID 999 is not in the snapshot. With no target left the request does nothing, and the mark
    // stays instead of being cleared as if a kill had gone out.
    model.selectedPIDs.set({999});
    model.killSelectedProcesses(KillAction::killTree);
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_EQ(model.selectedPIDs(), std::set<std::int32_t>{999});

    // Mixes the stale mark with two live ones. The stale one must not hold up the others, and once
    // the kills are sent it is cleared along with them.
    model.selectedPIDs.set({999, 200, 100});
    model.killSelectedProcesses(KillAction::killTree);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 100},
                                                                               {KillAction::killTree, 200}}));
    EXPECT_TRUE(model.selectedPIDs().empty());
}

// One request on many targets leaves one log entry per target with what became of it: the tree kill
// of a marked parent ends the marked processes below it (they are not tried alone), one below it that
// the kill did not reach is tried alone, and one that ended on its own before its turn gets no entry.
TEST_F(KillStudioActionsTest, ABulkTreeKillLogsOneEntryPerTargetAndNoneForOneThatEndedOnItsOwn) {
    const auto below = [](std::int32_t pid, std::int32_t parent) {
        ProcessEntry entry = process(pid, "worker");
        entry.ppid = parent;
        return entry;
    };
    // The tree is 500 with children 501 and 503, and 502 below 501. PID 600 stands apart from it,
    // and all five get marked.
    fake->nextSnapshot.processes = {process(500, "Server"), below(501, 500), below(502, 501), below(503, 500),
                                    process(600, "Other")};
    KillOperationResult tree;
    tree.succeeded = true;
    // Leaves out 503 although it is a child of 500. That omission is what makes the model try 503
    // alone, while 501 and 502 count as done.
    tree.affectedPIDs = {502, 501, 500};
    tree.message = "Killed Server process tree (3 processes).";
    // A result stored under a PID goes before the general one, so 500 gets the tree message and
    // 503 the fixture's "done".
    fake->actionResults[500] = tree;
    fake->goneProcesses = {600};
    auto& model = make();
    model.selectedPIDs.set({500, 501, 502, 503, 600});
    model.killSelectedProcesses(KillAction::killTree);
    executor.runUntilIdle();

    // Five marks lead to two kills: 501 and 502 went with the tree and 600 was gone before its
    // turn.
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 500},
                                                                               {KillAction::killTree, 503}}));
    std::map<std::int32_t, std::string> logged;
    for (const auto& entry : model.logs()) {
        EXPECT_TRUE(entry.succeeded) << entry.detail;
        // emplace() reports false for a PID that is already in the map, so filling the map also
        // catches a target logged twice.
        EXPECT_TRUE(logged.emplace(entry.pid, entry.detail).second) << entry.pid << " logged twice";
    }
    EXPECT_EQ(logged, (std::map<std::int32_t, std::string>{
                          {500, "Killed Server process tree (3 processes)."},
                          {501, "Killed worker (PID 501) with the process tree of Server (PID 500)."},
                          {502, "Killed worker (PID 502) with the process tree of Server (PID 500)."},
                          {503, "done"}}));
}

TEST_F(KillStudioActionsTest, KillingAllTroubledAppsSparesCriticalAndGuardedOnesWhateverTheSettings) {
    auto& model = make();
    ZorvKillSettings settings = model.settings();
    // The switch that protects critical processes is turned off on purpose. PID 10 must be spared
    // all the same, because one click here reaches many processes.
    settings.protectCriticalSystemProcesses = false;
    model.settings.set(settings);
    // The rule goes straight into the store, past the model, which learns of it by the reload on
    // the next line.
    store->addGuardRule({ZorvUUID::random(), "Player", std::nullopt, "player"});
    model.reloadPersistedState();

    model.killAllProblematic();
    executor.runUntilIdle();
    // Of the troubled processes 10, 100 and 200, the first is critical and the last guarded, which
    // leaves 100.
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 100}}));

    // Guarding the last candidate empties the list. That is a normal outcome, so the toast is
    // plain information and not an error.
    store->addGuardRule({ZorvUUID::random(), "Editor", std::nullopt, "Editor"});
    model.reloadPersistedState();
    fake->actions.clear();
    model.killAllProblematic();
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_EQ(model.toastMessage(), "No killable frozen or troubled apps right now.");
    EXPECT_FALSE(model.toastIsError());
}

TEST_F(KillStudioActionsTest, RestartingAShellProcessAsksFirstWhenConfirmationsAreOnAndSaysHowItCameBack) {
    auto& model = make();
    // The rule does not concern Finder. It is there so that the guard list is not empty and its
    // size of 1 shows that it was handed to the restart.
    store->addGuardRule({ZorvUUID::random(), "Editor", std::nullopt, "Editor"});
    model.reloadPersistedState();
    KillOperationResult quit;
    quit.action = KillAction::gracefulQuit;
    quit.succeeded = true;
    quit.affectedPIDs = {300};
    quit.message = "Sent graceful quit (SIGTERM) to Finder (PID 300).";
    // Holds the results of the signals sent, whether the restart succeeded, and the message for
    // the toast. Each signal result becomes a log entry, so the one quit gives one entry.
    fake->shellRestart = {{quit}, true, "Restarted Finder — the session started it again (PID 301)."};

    // Found by name in any case; nothing is claimed before the restart has answered.
    model.restartSystemShellProcess("finder");
    EXPECT_FALSE(model.toastMessage().has_value());
    executor.runUntilIdle();
    ASSERT_EQ(fake->shellRestartGuards.size(), 1u);
    EXPECT_EQ(fake->shellRestartGuards[0].size(), 1u); // the guard list goes along
    EXPECT_TRUE(fake->actions.empty());                // no bare kill past the guard list
    EXPECT_EQ(model.toastMessage(), "Restarted Finder — the session started it again (PID 301).");
    EXPECT_FALSE(model.toastIsError());
    ASSERT_EQ(model.logs().size(), 1u); // every signal sent is in the kill log
    EXPECT_EQ(model.logs()[0].action, KillAction::gracefulQuit);

    // With confirmations on it waits for the answer; a refusal is shown as an error.
    ZorvKillSettings settings = model.settings();
    settings.confirmBeforeKill = true;
    model.saveSettings(settings);
    // A guarded process gets no signal, so the list of results is empty and the message alone
    // carries the refusal.
    fake->shellRestart = {{}, false, "Finder is in your Guard List. Remove it from Guard List to quit."};
    model.restartSystemShellProcess("Finder");
    ASSERT_TRUE(model.pendingConfirmation().has_value());
    // This mark tells a pending restart from a pending kill. Without it the confirmation could not
    // know that it has to call the restart service.
    EXPECT_TRUE(model.pendingConfirmation()->restartsShellProcess);
    EXPECT_EQ(model.pendingConfirmation()->process.pid, 300);
    executor.runUntilIdle();
    // Still the one call from the first restart: the second waits for its confirmation even after
    // the executor has run dry.
    EXPECT_EQ(fake->shellRestartGuards.size(), 1u);
    model.confirmPendingAction();
    executor.runUntilIdle();
    EXPECT_EQ(fake->shellRestartGuards.size(), 2u);
    EXPECT_EQ(model.toastMessage(), "Finder is in your Guard List. Remove it from Guard List to quit.");
    EXPECT_TRUE(model.toastIsError());

    // A name that is not in the snapshot is reported straight away. Confirmations are still on, so
    // this also shows that the user is not asked about a process that is not there.
    model.restartSystemShellProcess("Dock");
    EXPECT_EQ(model.toastMessage(), "Dock process not found.");
    EXPECT_TRUE(model.toastIsError());
    EXPECT_FALSE(model.pendingConfirmation().has_value());
    executor.runUntilIdle();
    EXPECT_EQ(fake->shellRestartGuards.size(), 2u);
}

} // namespace
} // namespace zorv
