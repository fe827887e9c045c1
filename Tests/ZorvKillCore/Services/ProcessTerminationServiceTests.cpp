/*
 * Checks what a process action does and what it reports, from kill, quit, suspend and resume to
 * tree kill, relaunch, priority change and administrator kill. A test builds a snapshot of process
 * entries and passes a target to the service. It then compares the result's flags, affected ids
 * and exact message with the signals, launches and prompt commands that were recorded. Some tests
 * act on real sleepers and shells, while the rest use a fake process table where an id, start time
 * or signal error is set by hand. The start time ties the two sides together: an entry whose start
 * time differs from the live process's is treated as a process that has ended. Tests that switch
 * the interface language set a shared default and must remove it again before they end.
 */
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/FakeProcessActionPlatform.hpp"
#include "ZorvKillCore/Services/ProcessActionService.hpp"
#include "ZorvKillCore/Services/ProcessTerminationService.hpp"
#include "ZorvPlatform/Defaults.hpp"
#include "ZorvPlatform/Processes.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <linux/sched.h>
#include <map>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zorv;
using namespace zorv::testing;
using platform::AdminCommandResult;
using platform::ProcessSignal;

namespace {

// Start time 0 means it was not recorded, and the service then acts on the id alone: the suspend
// test below leaves it out and still reaches its real process. Pass the true start time wherever a
// reused id matters.
ProcessEntry entry(std::int32_t pid, std::int32_t ppid, std::string name, std::uint64_t startTime = 0) {
    ProcessEntry process;
    process.pid = pid;
    process.ppid = ppid;
    process.name = std::move(name);
    process.startTime = startTime;
    return ProcessEntry::make(process);
}

// The actions' one entry with process control, launcher and prompt as fakes sharing one event log.
struct FakeSetup {
    // Must stay declared before control and launcher. Members are initialised in declaration
    // order, and both of those take this pointer so that their events land in one sequence.
    std::shared_ptr<ActionLog> log = std::make_shared<ActionLog>();
    std::shared_ptr<FakeProcessControl> control = std::make_shared<FakeProcessControl>(log);
    std::shared_ptr<FakeAppLauncher> launcher = std::make_shared<FakeAppLauncher>(log);
    // The prompt gets no log, so a command sent to it appears in its own commands list and not in
    // the shared events.
    std::shared_ptr<FakeAdminPrompt> prompt = std::make_shared<FakeAdminPrompt>();

    // Each call builds a new service around the same fakes, so the process table, log and recorded
    // signals carry over from one run to the next within a setup. A test that needs a clean record
    // clears it or makes a second setup.
    ProcessActionService service() const {
        ProcessActionPlatform platform;
        platform.processControl = control;
        platform.appLauncher = launcher;
        platform.adminPrompt = prompt;
        return ProcessActionService(platform);
    }

    // Runs with an empty guard list and no bypass, so only the built-in protection rules can
    // refuse. With the default empty snapshot the target has no known descendants, and a tree kill
    // then covers the target alone.
    KillOperationResult run(KillAction action, const ProcessEntry& target, const std::vector<ProcessEntry>& all = {},
                            bool protect = true) const {
        return service().execute(action, target, all, protect, {}, false);
    }
};

// The same, with the real process control (and a fake launcher so nothing is started).
ProcessActionService realService(std::shared_ptr<FakeAppLauncher> launcher = std::make_shared<FakeAppLauncher>()) {
    // The process control is not set here, so the one that ProcessActionPlatform supplies by
    // itself does the signalling. The prompt is still a fake, so no test using this can open a
    // dialog.
    ProcessActionPlatform platform;
    platform.appLauncher = std::move(launcher);
    platform.adminPrompt = std::make_shared<FakeAdminPrompt>();
    return ProcessActionService(platform);
}

} // namespace

// Real processes.

TEST(ProcessTerminationService, ForceKillsARealProcess) {
    // The sleep lasts far longer than the test needs, so an end seen below comes from the kill and
    // not from the sleeper finishing by itself.
    StartedProcesses processes;
    const auto pid = processes.start("/bin/sleep", {"30"});
    // Read while the sleeper is alive, so the entry describes exactly this process. If the start
    // time cannot be read, the entry falls back to 0 and is matched by id only.
    const auto target = entry(pid, ::getpid(), "sleep", platform::processStartTime(pid).value_or(0));

    const auto result = realService().execute(KillAction::forceKill, target, {target}, true, {}, false);

    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.affectedPIDs, std::vector<std::int32_t>{pid});
    EXPECT_EQ(result.message, "Force killed sleep (PID " + std::to_string(pid) + ") with SIGKILL.");
    // A successful kill call only means the signal was accepted. The process ends a little later,
    // so its end has to be waited for.
    EXPECT_TRUE(waitUntil([&] { return hasEnded(pid); }));
}

TEST(ProcessTerminationService, KillsARealTreeLeavesFirst) {
    StartedProcesses processes;
    // root sh ─┬─ inner sh ── sleep (grandchild)
    //          └─ sleep
    // Each shell then becomes a sleep of its own rather than waiting for its children, so none ends by
    // itself when the kill takes its children first, however slowly the kill runs.
    const auto root = processes.startShell("/bin/sh -c '/bin/sleep 100 & exec /bin/sleep 100' & /bin/sleep 100 & "
                                           "exec /bin/sleep 100");
    // The shell starts its children after startShell has returned, so both must be waited for
    // before their ids can be used.
    const auto children = processes.waitForChildren(root, 2);
    ASSERT_EQ(children.size(), 2u);
    std::int32_t inner = 0;
    std::int32_t sleeper = 0;
    ASSERT_TRUE(waitUntil([&] {
        // The order of the two children is not relied on: the inner shell is the one that has a
        // child itself. Until it has started that child neither qualifies, so children[1] is
        // picked for now, the size check below fails and the next try chooses again.
        inner = childPIDs(children[0]).size() == 1 ? children[0] : children[1];
        sleeper = inner == children[0] ? children[1] : children[0];
        return childPIDs(inner).size() == 1;
    }));
    const auto grandchild = childPIDs(inner).front();
    // The entries carry no start times, so this test rests on ids and parent links alone. The
    // parent links are what the kill order is worked out from.
    const std::vector<ProcessEntry> all{entry(root, ::getpid(), "sh"), entry(inner, root, "sh"),
                                        entry(sleeper, root, "sleep"), entry(grandchild, inner, "sleep")};

    const auto result = realService().execute(KillAction::killTree, all[0], all, true, {}, false);

    EXPECT_TRUE(result.succeeded);
    EXPECT_FALSE(result.requiresAdminPrivilege);
    // A process comes after everything below it. The grandchild goes before inner, the sleeper has
    // nothing below it, and the root is last because both branches hang from it.
    EXPECT_EQ(result.affectedPIDs, (std::vector<std::int32_t>{grandchild, inner, sleeper, root}));
    EXPECT_EQ(result.message, "Killed sh process tree (4 processes).");
    for (auto pid : {root, inner, sleeper, grandchild}) {
        EXPECT_TRUE(waitUntil([&] { return hasEnded(pid); })) << pid;
    }
}

TEST(ProcessTerminationService, SuspendsAndResumesARealProcess) {
    StartedProcesses processes;
    const auto pid = processes.start("/bin/sleep", {"30"});
    const auto target = entry(pid, ::getpid(), "sleep");
    // One service is used for both steps and it is given the same entry twice. The resume
    // therefore works although the entry does not say that the process is stopped.
    const auto service = realService();
    const std::string pidText = std::to_string(pid);

    const auto suspended = service.execute(KillAction::suspend, target, {target}, true, {}, false);
    EXPECT_TRUE(suspended.succeeded);
    EXPECT_EQ(suspended.message, "Suspended sleep (PID " + pidText + ").");
    // T is the kernel's state letter for a process stopped by a signal, and S the one for an
    // interruptible sleep. Both changes follow the signal with a delay, hence the waits.
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'T'; }));

    const auto resumed = service.execute(KillAction::resume, target, {target}, true, {}, false);
    EXPECT_TRUE(resumed.succeeded);
    EXPECT_EQ(resumed.affectedPIDs, std::vector<std::int32_t>{pid});
    EXPECT_EQ(resumed.message, "Resumed sleep (PID " + pidText + ").");
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'S'; }));
}

// SIGTERM stays pending on a stopped process and takes effect only once the process runs again.
// Without the SIGCONT the quit would be reported as sent while the sleeper stayed in the list.
TEST(ProcessTerminationService, QuitOnAPausedRealProcessContinuesItSoItEnds) {
    StartedProcesses processes;
    const auto pid = processes.start("/bin/sleep", {"30"});
    const auto started = platform::processStartTime(pid).value_or(0);
    const auto service = realService();
    const auto running = entry(pid, ::getpid(), "sleep", started);
    ASSERT_TRUE(service.execute(KillAction::suspend, running, {running}, true, {}, false).succeeded);
    ASSERT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'T'; }));

    // The list shows it stopped: the quit reaches it now, not whenever it is resumed.
    auto paused = running;
    // The service learns of the pause from the entry, and this field is what tells it to add the
    // SIGCONT and word the message differently. The copy keeps the id and start time, so it still
    // names the same process.
    paused.bsdState = "T";
    const auto quit = service.execute(KillAction::gracefulQuit, paused, {paused}, true, {}, false);
    EXPECT_TRUE(quit.succeeded);
    EXPECT_EQ(quit.message, "Sent graceful quit (SIGTERM) to the paused sleep (PID " + std::to_string(pid) +
                                ") and continued it (SIGCONT) so it can quit.");
    EXPECT_TRUE(waitUntil([&] { return hasEnded(pid); }));
}

TEST(ProcessTerminationService, LeavesARealProcessAloneWhenItsIdNamesALaterProcess) {
    StartedProcesses processes;
    const auto pid = processes.start("/bin/sleep", {"30"});
    const auto started = platform::processStartTime(pid);
    ASSERT_TRUE(started.has_value());
    // The check at the end expects the letter S. A process that has only just started may still be
    // running, so it must first have settled into its sleep.
    ASSERT_TRUE(waitUntilAsleep(pid));
    // The snapshot saw an earlier process under this id.
    const auto earlier = entry(pid, ::getpid(), "sleep", *started - 1);

    // The chosen process had ended: nothing was done to it, and no result says otherwise.
    const auto service = realService();
    const auto who = "sleep (PID " + std::to_string(pid) + ")";
    // The id is alive and could be signalled, so only the start time, one less than the real one,
    // can stop the action. The wording is that of a process that has gone, because the one the
    // caller chose has.
    const auto killed = service.execute(KillAction::forceKill, earlier, {earlier}, true, {}, false);
    EXPECT_FALSE(killed.succeeded);
    EXPECT_TRUE(killed.affectedPIDs.empty());
    EXPECT_EQ(killed.message, who + " had already exited, so it was not killed.");
    const auto suspended = service.execute(KillAction::suspend, earlier, {earlier}, true, {}, false);
    EXPECT_FALSE(suspended.succeeded);
    EXPECT_EQ(suspended.message, who + " had already exited, so it was not paused.");
    const auto tree = service.execute(KillAction::killTree, earlier, {earlier}, true, {}, false);
    EXPECT_FALSE(tree.succeeded);
    EXPECT_TRUE(tree.affectedPIDs.empty());

    // That something does not happen cannot be waited for with a condition. This pause gives a
    // signal sent by mistake time to show in the state letter before it is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(processStateLetter(pid), 'S'); // never signalled
}

TEST(ProcessTerminationService, ATreeWhoseRootIdNamesALaterProcessLeavesThatProcesssChildrenAlone) {
    StartedProcesses processes;
    // The shell's wait keeps it blocked while its child sleeps, so the root too can be checked for
    // the letter S at the end.
    const auto root = processes.startShell("/bin/sleep 30 & wait");
    const auto children = processes.waitForChildren(root, 1);
    ASSERT_EQ(children.size(), 1u);
    ASSERT_TRUE(waitUntilAsleep(children[0]));
    const auto rootStarted = platform::processStartTime(root);
    const auto childStarted = platform::processStartTime(children[0]);
    // Both start times are required, since the case needs one wrong and one right. The child's
    // entry matches the live child exactly, so a check of each process by itself would let it be
    // killed. Only the mismatch at the root shows that this child belongs to another tree.
    ASSERT_TRUE(rootStarted && childStarted);
    // The caller saw an earlier process under the root's id; today's snapshot lists the later one's child.
    const std::vector<ProcessEntry> all{entry(root, ::getpid(), "sh", *rootStarted - 1),
                                        entry(children[0], root, "sleep", *childStarted)};

    const auto tree = realService().execute(KillAction::killTree, all[0], all, true, {}, false);
    EXPECT_FALSE(tree.succeeded); // the tree the caller chose had already gone
    EXPECT_EQ(tree.message, "sh (PID " + std::to_string(root) + ") had already exited, so it was not killed.");

    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The result alone would not show a child that was killed by mistake, so the live states of
    // both processes are read as well.
    EXPECT_EQ(processStateLetter(children[0]), 'S');
    EXPECT_EQ(processStateLetter(root), 'S');
}

// Protection.

TEST(ProcessTerminationService, EveryActionRefusesThisProgramOnItsOwn) {
    FakeSetup setup;
    // This program's id is put in the fake table as a live process that accepts signals. An empty
    // delivered list then proves that the action refused, not that there was nothing to signal.
    setup.control->processes[setup.control->ownPID] = {};
    auto app = entry(setup.control->ownPID, 1, "ZorvKill");
    // With a desktop entry set, the two relaunching actions cannot fail for want of one, so the
    // refusal they return has to come from the protection rule.
    app.bundlePath = "/usr/share/applications/org.example.ZorvKill.desktop";
    ProcessActionPlatform platform;
    platform.processControl = setup.control;
    platform.appLauncher = setup.launcher;
    platform.adminPrompt = setup.prompt;
    // Called directly and not through ProcessActionService, so the refusal is shown to sit in each
    // termination method itself, whichever way it is reached.
    const ProcessTerminationService termination(platform);

    // The last call also takes a callback, which must not run when the kill was refused. Its
    // failure text is the check, and only the tree-kill part of its result is compared with the
    // others.
    const KillOperationResult results[] = {
        termination.forceKill(app, false),
        termination.gracefulQuit(app, false),
        termination.suspend(app, false),
        termination.resume(app, false),
        termination.killTree(app, {app}, false),
        termination.killAndRelaunch(app, {app}, false),
        termination.adminForceKill(app, {app}, false),
        termination.killTreeAndRelaunch(app, {app}, false, {}, [] { FAIL() << "ran while nothing was stopped"; })
            .treeKill,
    };
    for (const auto& result : results) {
        EXPECT_TRUE(result.blockedByProtection) << rawValue(result.action);
        EXPECT_EQ(result.message, "ZorvKill cannot terminate itself. Use Quit instead.");
    }
    EXPECT_TRUE(setup.control->delivered.empty());
    EXPECT_TRUE(setup.launcher->launched.empty());
    EXPECT_TRUE(setup.prompt->commands.empty());
}

// Signal outcomes.

TEST(ProcessTerminationService, SingleSignalErrorsGiveTheirResults) {
    FakeSetup setup;
    // An error set on a table entry makes its signals fail with that errno. EPERM is the one that
    // leads to the administrator hint, while any other error is passed on in the system's own
    // words.
    setup.control->processes[10] = {.signalError = EPERM};
    setup.control->processes[11] = {.signalError = EINVAL};
    const auto denied = setup.run(KillAction::forceKill, entry(10, 1, "Editor"));
    EXPECT_FALSE(denied.succeeded);
    EXPECT_TRUE(denied.requiresAdminPrivilege);
    EXPECT_FALSE(denied.blockedByProtection);
    EXPECT_EQ(denied.message, "Permission denied for Editor (PID 10). Right-click → Kill as Admin.");

    const auto other = setup.run(KillAction::gracefulQuit, entry(11, 1, "Editor"));
    EXPECT_FALSE(other.succeeded);
    EXPECT_FALSE(other.requiresAdminPrivilege);
    EXPECT_EQ(other.message, std::string("Editor (PID 11) was not asked to quit: ") + std::strerror(EINVAL));

    // Already gone: no action counts as done, and each says which process and why.
    const std::vector<std::pair<KillAction, std::string>> goneCases = {
        {KillAction::forceKill, "killed"},
        {KillAction::killTree, "killed"},
        {KillAction::gracefulQuit, "asked to quit"},
        {KillAction::suspend, "paused"},
        {KillAction::resume, "resumed"},
    };
    // Id 12 is not in the table, so a signal to it fails as for a process that does not exist. The
    // five actions share one sentence and differ only in the verb.
    for (const auto& [action, verb] : goneCases) {
        const auto gone = setup.run(action, entry(12, 1, "Editor"), {entry(12, 1, "Editor")});
        EXPECT_FALSE(gone.succeeded) << rawValue(action);
        EXPECT_TRUE(gone.affectedPIDs.empty()) << rawValue(action);
        EXPECT_EQ(gone.message, "Editor (PID 12) had already exited, so it was not " + verb + ".");
    }

    // Ids below 2 are never signalled, even with protection off.
    for (std::int32_t pid : {1, 0, -1}) {
        // Each id is made live in the table, so only the service's own lower limit can refuse it.
        // To kill(), 0 means the caller's process group and -1 every process it may signal, so
        // letting either through would reach far more than one process.
        setup.control->processes[pid] = {};
        EXPECT_FALSE(setup.run(KillAction::forceKill, entry(pid, 0, "init"), {}, false).succeeded) << pid;
    }
    EXPECT_TRUE(setup.control->delivered.empty());
}

TEST(ProcessTerminationService, GracefulQuitAsksTheWindowsFirst) {
    FakeSetup setup;
    // The table and the entry hold the same start time, 500, so the identity check lets the quit
    // through.
    setup.control->processes[20] = {.startTime = 500};
    const auto result = setup.run(KillAction::gracefulQuit, entry(20, 1, "Editor", 500));
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.message, "Sent graceful quit (SIGTERM) to Editor (PID 20).");
    // The order matters: an application whose windows are asked to close first can act on that
    // before SIGTERM reaches it.
    EXPECT_EQ(setup.log->events, (std::vector<std::string>{"close 20", "signal 20"}));
    EXPECT_EQ(setup.control->signalled(ProcessSignal::terminate), std::vector<std::int32_t>{20});

    // The id now names a later process: neither it nor its windows are touched.
    setup.control->processes[21] = {.startTime = 900};
    // The log still holds the events of the first quit. Without clearing it the check for no
    // events would fail whatever the second run did.
    setup.log->events.clear();
    // The entry says 500 and the table 900. The identity must be checked before the windows are
    // asked to close, because checking only before the signal would leave a "close 21" in the log.
    setup.run(KillAction::gracefulQuit, entry(21, 1, "Editor", 500));
    EXPECT_TRUE(setup.log->events.empty());
}

// Trees.

TEST(ProcessTerminationService, TreeKillSkipsProtectedAndInvalidDescendants) {
    FakeSetup setup;
    auto& table = setup.control->processes;
    // These ids are live and would accept a signal, including 1 and this program's own. A
    // descendant that is left alone was therefore skipped by a rule and not by a failing signal.
    for (std::int32_t pid : {30, 31, 32, 33, 1, setup.control->ownPID}) {
        table[pid] = {.startTime = 100};
    }
    table[34] = {.startTime = 999}; // id handed out again since the snapshot
    auto critical = entry(33, 30, "watchdogd", 100);
    critical.isCriticalSystemProcess = true;
    // The snapshot is made to claim that process 1 and this program are children of 30. Parent
    // links are data that can be wrong or out of date, so the tree walk must drop such ids even
    // when they appear as descendants.
    const std::vector<ProcessEntry> all{entry(30, 2, "App", 100),       entry(31, 30, "Helper", 100),
                                        entry(32, 31, "Renderer", 100), critical,
                                        entry(1, 30, "init"),           entry(setup.control->ownPID, 30, "ZorvKill"),
                                        entry(34, 30, "Reused", 100)};

    const auto result = setup.run(KillAction::killTree, all[0], all, true);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(setup.control->signalled(ProcessSignal::kill), (std::vector<std::int32_t>{32, 31, 30}));
    // The reused id was left alone and, like any process already gone, is not counted as killed.
    EXPECT_EQ(result.affectedPIDs, (std::vector<std::int32_t>{32, 31, 30}));
    // Only the critical process is named as spared. Process 1, this program and the reused id are
    // left out of both the count and the message, so the total is 3: ids 32, 31 and 30.
    EXPECT_EQ(result.message,
              "Killed 3 processes of the App process tree. Spared: watchdogd (PID 33, a critical system process).");
    EXPECT_TRUE(table[34].alive);
    EXPECT_TRUE(table[33].alive);
    // A tree kill stops processes before killing them. This shows that the critical one was left
    // out from the start and not stopped first and spared later.
    EXPECT_FALSE(table[33].stopped);

    // Without critical protection the critical descendant goes too.
    FakeSetup open;
    // The open setup has its own table and holds only the root and the critical process. With
    // protection off the order is still leaves first: 33, then 30.
    open.control->processes = {{30, {.startTime = 100}}, {33, {.startTime = 100}}};
    const auto unprotected = open.run(KillAction::killTree, all[0], {all[0], critical}, false);
    EXPECT_EQ(unprotected.affectedPIDs, (std::vector<std::int32_t>{33, 30}));
    EXPECT_FALSE(open.control->processes[33].alive);
}

// The guard list protects what it names anywhere in a tree, not only at its root: a tree act leaves a
// guarded descendant and what it started alone, names it, and counts only what it reached.
TEST(ProcessTerminationService, TreeActsSpareGuardedDescendants) {
    // App 30 ─┬─ Helper 31 ── Renderer 32
    //         └─ Vault 33 ── Plugin 34        (Vault is guarded)
    const std::vector<ProcessEntry> all{entry(30, 2, "App", 5), entry(31, 30, "Helper", 5),
                                        entry(32, 31, "Renderer", 5), entry(33, 30, "Vault", 5),
                                        entry(34, 33, "Plugin", 5)};
    // The rule matches Vault alone. Plugin is covered only because it lies below Vault, which is
    // why the message counts it as "the 1 below it" and does not name it.
    const std::vector<GuardedAppRule> rules{{ZorvUUID::random(), "Vault", std::nullopt, "vault"}};
    const std::string spared = " Spared: Vault (PID 33, in your Guard List, with the 1 below it).";
    struct Case {
        KillAction action;
        bool bypassUserGuard;
        std::vector<std::int32_t> reached;
        std::string message;
        bool throughAdministrator = false; // the restore the system refused to the user, through the prompt
    };
    // A kill reports its processes leaves first, {32, 31, 30}, while a priority change reports the
    // target first and then its descendants, {30, 32, 31}. The last case bypasses the guard list,
    // so Vault and Plugin join in: 32, 31, 34, 33, 30, five in all.
    const std::vector<Case> cases{
        {KillAction::killTree, false, {32, 31, 30}, "Killed 3 processes of the App process tree." + spared},
        {KillAction::throttleLowPriority,
         false,
         {30, 32, 31},
         "Throttled App to low CPU priority (nice +15, 3 proc)." + spared},
        {KillAction::restoreNormalPriority,
         false,
         {30, 32, 31},
         "Restored App to normal CPU priority (nice 0)." + spared},
        {KillAction::restoreNormalPriority,
         false,
         {30, 32, 31},
         "Restored App to normal CPU priority with administrator rights (nice 0, 3 proc)." + spared,
         true},
        {KillAction::killTree, true, {32, 31, 34, 33, 30}, "Killed App process tree (5 processes)."},
    };
    for (const auto& c : cases) {
        FakeSetup setup;
        for (std::int32_t pid = 30; pid <= 34; ++pid) {
            // Nice 5 is neither the throttled value 15 nor the normal value 0, so a throttle and a
            // restore both show as a change. Start time 5 matches the snapshot, so no process
            // drops out as reused.
            setup.control->processes[pid] = {.startTime = 5, .nice = 5};
        }
        // The administrator restore has its own method and no bypass argument. It gets the same
        // guard rules, so a guarded branch has to be spared on that path too.
        const auto result = c.throughAdministrator
                                ? setup.service().restoreNormalPriorityAsAdministrator(all[0], all, true, rules)
                                : setup.service().execute(c.action, all[0], all, true, rules, c.bypassUserGuard);
        EXPECT_TRUE(result.succeeded) << result.message;
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.affectedPIDs, c.reached) << result.message;
        // The administrator's command names exactly the processes it may reach, each with its start time.
        std::vector<platform::ProcessIdentity> named;
        // The command is compared as a whole, so the identities must stand in the order the
        // service reports them: 30, 32, 31, each paired with start time 5.
        for (std::int32_t pid : c.reached) {
            named.push_back({pid, 5});
        }
        // For every other case the expected list is empty, which also proves that an ordinary
        // action never opens the prompt.
        const auto commands = c.throughAdministrator
                                  ? std::vector<std::vector<std::string>>{platform::checkedPriorityCommand(named, 0)}
                                  : std::vector<std::vector<std::string>>{};
        EXPECT_EQ(setup.prompt->commands, commands) << result.message;
        for (std::int32_t pid = 30; pid <= 34; ++pid) {
            const auto& process = setup.control->processes[pid];
            const bool reached = std::find(c.reached.begin(), c.reached.end(), pid) != c.reached.end();
            // A kill is read from the alive flag and a priority change from the nice value. In
            // both cases exactly the reached processes may differ from their starting state.
            const bool changed = c.action == KillAction::killTree ? !process.alive : process.nice != 5;
            // The prompt's command runs elsewhere: this table's priorities change only without it.
            EXPECT_EQ(changed, reached && !c.throughAdministrator) << rawValue(c.action) << " " << pid;
            if (!reached) {
                // Never stopped, not even for a moment.
                const auto stops = setup.control->signalled(ProcessSignal::stop);
                EXPECT_EQ(std::count(stops.begin(), stops.end(), pid), 0) << pid;
            }
        }
    }
}

TEST(ProcessTerminationService, TreeKillPermissionOutcomes) {
    const std::vector<ProcessEntry> all{entry(40, 1, "App"), entry(41, 40, "Helper")};

    FakeSetup none;
    // Both processes refuse the signal, so nothing was affected and the act fails as a whole. The
    // message then names only the root, not each process.
    none.control->processes = {{40, {.signalError = EPERM}}, {41, {.signalError = EPERM}}};
    const auto denied = none.run(KillAction::killTree, all[0], all);
    EXPECT_FALSE(denied.succeeded);
    EXPECT_TRUE(denied.requiresAdminPrivilege);
    EXPECT_EQ(denied.action, KillAction::killTree);
    EXPECT_TRUE(denied.affectedPIDs.empty());
    EXPECT_EQ(denied.message, "Permission denied for App (PID 40). Right-click → Kill as Admin.");

    FakeSetup some;
    some.control->processes = {{40, {}}, {41, {.signalError = EPERM}}};
    const auto partial = some.run(KillAction::killTree, all[0], all);
    // A tree kill that reached at least one process counts as succeeded, even when another
    // refused. Both flags are then true together, so a caller has to read requiresAdminPrivilege
    // as well to know that something is left.
    EXPECT_TRUE(partial.succeeded);
    EXPECT_TRUE(partial.requiresAdminPrivilege);
    EXPECT_EQ(partial.affectedPIDs, std::vector<std::int32_t>{40});
    EXPECT_EQ(partial.message, "Killed 1 process of the App process tree. Still running: Helper (PID 41, permission "
                               "denied).");

    FakeSetup broken;
    broken.control->processes = {{40, {.signalError = EINVAL}}};
    const auto failed = broken.run(KillAction::killTree, all[0], {all[0]});
    EXPECT_FALSE(failed.succeeded);
    // Administrator rights are suggested only for a permission error, since they would not help
    // against EINVAL.
    EXPECT_FALSE(failed.requiresAdminPrivilege);
    EXPECT_EQ(failed.message, std::string("App (PID 40) was not killed: ") + std::strerror(EINVAL));
}

TEST(ProcessTerminationService, TreeKillCountsOnlyTheProcessesItReached) {
    FakeSetup setup; // no such process: SIGKILL fails with ESRCH
    const auto result = setup.run(KillAction::killTree, entry(50, 1, "Gone"));
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.affectedPIDs.empty());
    EXPECT_EQ(result.message, "Gone (PID 50) had already exited, so it was not killed.");

    // A helper that ended before the kill is left out of the count; the root that was reached is in it.
    setup.control->processes = {{51, {}}};
    const auto partly =
        setup.run(KillAction::killTree, entry(51, 1, "App"), {entry(51, 1, "App"), entry(52, 51, "Helper")});
    EXPECT_TRUE(partly.succeeded);
    EXPECT_EQ(partly.affectedPIDs, std::vector<std::int32_t>{51});
    // The helper had already ended and nothing is left running, so this is the wording of a
    // complete kill with a count of 1. "Killed 1 process of the App process tree" is kept for a
    // tree of which something remains.
    EXPECT_EQ(partly.message, "Killed App process tree (1 process).");
}

// A lone target is killed at once, without a stop; what it started between the look at its children
// and its kill is ended when it is still its child, and named when it went to an ancestor in the
// target's process group: to the namespace's first process whatever its name, to another ancestor only
// while it bears the target's task name (the ancestor's own processes bear other names). Where whether
// anything started cannot be told, the target is stopped first like any tree.
TEST(ProcessTerminationService, WhatALoneTargetStartsAsItIsKilledIsEndedOrNamed) {
    struct Case {
        const char* what;
        // No value stands for a system where it cannot be told whether anything was started. The
        // last case uses it, and the target is then stopped before it is killed.
        std::optional<std::int64_t> lastIssued;
        // Each start is written as id, parent, start time, process group and task name. {51, 40,
        // 9, 50, "app"} is process 51 below 40, begun at 9, in group 50 and named app.
        std::vector<platform::StartedProcess> starts;
        std::vector<std::pair<std::int32_t, ProcessSignal>> delivered;
        std::string message;
        bool incomplete;
    };
    // The target is 50, its parent 40, its group 50 and its task name app. The cases change one
    // trait of the new process at a time: below 40 it counts with group 50 and name app, but not
    // with name sh or group 77. Below 1 the name worker does not matter. Below 60, which is no
    // ancestor of the target, it is ignored.
    const std::vector<Case> cases{
        {"nothing started", 300, {}, {{50, ProcessSignal::kill}}, "Killed App process tree (1 process).", false},
        {"a child still below it",
         300,
         {{51, 50, 9, 0, "app"}},
         {{50, ProcessSignal::kill}, {51, ProcessSignal::stop}, {51, ProcessSignal::kill}},
         "Killed App process tree (2 processes).",
         false},
        {"a child its ancestor took over",
         300,
         {{51, 40, 9, 50, "app"}},
         {{50, ProcessSignal::kill}},
         "Killed 1 process of the App process tree. Still running: Child (PID 51, it started as the tree was killed "
         "and may be part of it).",
         true},
        {"a child the first process took over, named anew",
         300,
         {{51, 1, 9, 50, "worker"}},
         {{50, ProcessSignal::kill}},
         "Killed 1 process of the App process tree. Still running: Child (PID 51, it started as the tree was killed "
         "and may be part of it).",
         true},
        {"a process its ancestor started of its own",
         300,
         {{51, 40, 9, 50, "sh"}},
         {{50, ProcessSignal::kill}},
         "Killed App process tree (1 process).",
         false},
        {"a process of another parent",
         300,
         {{51, 60, 9, 50, "app"}},
         {{50, ProcessSignal::kill}},
         "Killed App process tree (1 process).",
         false},
        {"a process of another group below its ancestor",
         300,
         {{51, 40, 9, 77, "app"}},
         {{50, ProcessSignal::kill}},
         "Killed App process tree (1 process).",
         false},
        {"births cannot be told",
         std::nullopt,
         {},
         {{50, ProcessSignal::stop}, {50, ProcessSignal::kill}},
         "Killed App process tree (1 process).",
         false},
    };
    for (const auto& item : cases) {
        auto control = std::make_shared<FakeProcessControl>();
        // Process 60 is live but stands outside the target's line of ancestors, so the case with
        // another parent has a real process to hang the new one from.
        control->processes = {{40, {.startTime = 5}}, {50, {.startTime = 5}}, {60, {.startTime = 5}}};
        control->lastIssued = item.lastIssued;
        // The fake brings these processes into being just before the kill of 50 lands, which is
        // after the service has looked at the target's children.
        control->startsBeforeKill[50] = item.starts;
        ProcessActionPlatform platform;
        platform.processControl = control;
        platform.appLauncher = std::make_shared<FakeAppLauncher>();
        platform.adminPrompt = std::make_shared<FakeAdminPrompt>();
        // The name Child in the messages comes from this lookup and not from the task name of the
        // start. It gives start time 9, the same as in the cases.
        platform.describeProcesses = [](const std::vector<std::int32_t>& pids) {
            std::vector<ProcessEntry> named;
            for (auto pid : pids) {
                named.push_back(entry(pid, 0, "Child", 9));
            }
            return named;
        };
        std::vector<ProcessEntry> all{entry(40, 1, "Shell", 5), entry(50, 40, "App", 5), entry(60, 1, "Other", 5)};
        // The group and task name are what a newly started process is compared with. The helper
        // that builds entries does not set them, so without these two lines the cases would have
        // nothing to match.
        all[1].pgid = 50;
        all[1].taskName = "app";
        const auto result = ProcessActionService(platform).execute(KillAction::killTree, all[1], all, true, {}, false);
        EXPECT_TRUE(result.succeeded) << item.what;
        EXPECT_EQ(control->delivered, item.delivered) << item.what;
        EXPECT_EQ(result.message, item.message) << item.what;
        // An incomplete act still counts as succeeded, because the target itself was killed. The
        // flag only says that something which may belong to the tree is still running.
        EXPECT_EQ(result.incomplete, item.incomplete) << item.what;
    }
}

TEST(ProcessTerminationService, TreeKillSignalsOnceAndAgainOnlyWhatItCouldNotReachYet) {
    FakeSetup setup;
    setup.control->processes = {{60, {.startTime = 5}},
                                {61, {.startTime = 5, .signalError = EAGAIN}},
                                {62, {.startTime = 5, .signalError = EPERM}}};
    // 63 is gone: its signal fails with ESRCH.
    const std::vector<ProcessEntry> all{entry(60, 1, "App", 5), entry(61, 60, "Busy", 5), entry(62, 60, "Other", 5),
                                        entry(63, 60, "Gone", 5)};

    // The steady clock is used because the wall clock can be set while the test runs, which would
    // spoil the lower limit checked below.
    const auto started = std::chrono::steady_clock::now();
    const auto result = setup.run(KillAction::killTree, all[0], all);
    const auto elapsed = std::chrono::steady_clock::now() - started;

    EXPECT_TRUE(result.succeeded);
    EXPECT_TRUE(result.requiresAdminPrivilege);
    // Only 60 took its kill. 61 stays busy through both passes, 62 refuses and 63 is gone, so of
    // the four the message names 61 and 62 as still running and leaves 63 out.
    EXPECT_EQ(result.affectedPIDs, std::vector<std::int32_t>{60});
    // What is left is named, and the tree is not said to be killed.
    EXPECT_EQ(result.message, "Killed 1 process of the App process tree. Still running: Other (PID 62, permission "
                              "denied), Busy (PID 61, " +
                                  std::string(std::strerror(EAGAIN)) + ").");
    // The one that was stopped and killed takes two signals; the one not ours to signal and the gone one
    // are tried once; the one the signal could not reach for a passing reason is tried to stop again
    // after the wait, and then to kill.
    EXPECT_EQ(setup.control->signalAttempts, (std::map<std::int32_t, int>{{60, 2}, {61, 3}, {62, 1}, {63, 1}}));
    EXPECT_GE(elapsed, std::chrono::milliseconds(60)); // the wait between the passes
    // The protection rules ask the system about the target once.
    EXPECT_EQ(setup.control->kernelThreadQuestions[60], 1);

    // Every process took its signal: none is tried again.
    FakeSetup plain;
    // With no error set on either process, the delivered list shows the whole sequence for a tree
    // of two. The parent is stopped first so that it cannot start more children while the rest is
    // being dealt with.
    plain.control->processes = {{70, {.startTime = 5}}, {71, {.startTime = 5}}};
    const auto killed =
        plain.run(KillAction::killTree, entry(70, 1, "App", 5), {entry(70, 1, "App", 5), entry(71, 70, "Helper", 5)});
    EXPECT_EQ(killed.affectedPIDs, (std::vector<std::int32_t>{71, 70}));
    // Stopped from the top down, then killed from the leaves up.
    EXPECT_EQ(plain.control->delivered,
              (std::vector<std::pair<std::int32_t, ProcessSignal>>{{70, ProcessSignal::stop},
                                                                   {71, ProcessSignal::stop},
                                                                   {71, ProcessSignal::kill},
                                                                   {70, ProcessSignal::kill}}));
}

TEST(ProcessTerminationService, KernelThreadsAreNeverSignalledOrReniced) {
    FakeSetup setup;
    // The start time agrees with the entry, so the thread passes the identity check and only the
    // kernel-thread rule can refuse it.
    setup.control->processes[90] = {.startTime = 7, .kernelThread = true};
    const auto thread = entry(90, 2, "khungtaskd", 7);
    for (auto action : {KillAction::forceKill, KillAction::killTree, KillAction::gracefulQuit, KillAction::suspend,
                        KillAction::resume, KillAction::throttleLowPriority, KillAction::restoreNormalPriority,
                        KillAction::adminForceKill}) {
        // Run with critical protection off. The refusal does not depend on that setting, because
        // turning it off would not make a kernel thread take a signal.
        const auto result = setup.run(action, thread, {thread}, false);
        EXPECT_FALSE(result.succeeded) << rawValue(action);
        EXPECT_TRUE(result.blockedByProtection) << rawValue(action);
        EXPECT_TRUE(result.message.starts_with("khungtaskd (PID 90) is a kernel thread; the kernel ignores signals"))
            << result.message;
    }
    EXPECT_TRUE(setup.control->delivered.empty());
    // This catches a throttle that went through. A restore would leave 0 here as well, so for that
    // action the blocked flag above is the real check.
    EXPECT_EQ(setup.control->processes[90].nice, 0);
    EXPECT_TRUE(setup.prompt->commands.empty());
}

// Relaunch.

TEST(ProcessTerminationService, KillAndRelaunch) {
    auto app = entry(60, 1, "Editor");
    // The desktop entry is what the launcher is given to start the program again, and it is also
    // the last event expected in the log.
    app.bundlePath = "/usr/share/applications/org.example.Editor.desktop";
    const std::vector<ProcessEntry> all{app, entry(61, 60, "Helper")};

    FakeSetup setup;
    setup.control->processes = {{60, {}}, {61, {}}};
    const auto relaunched = setup.run(KillAction::killAndRelaunch, app, all);
    EXPECT_TRUE(relaunched.succeeded);
    EXPECT_EQ(relaunched.affectedPIDs, (std::vector<std::int32_t>{61, 60}));
    EXPECT_EQ(relaunched.message, "Force killed and relaunched Editor.");
    // Stopped from the top down, killed from the leaves up, then started again.
    EXPECT_EQ(setup.log->events, (std::vector<std::string>{"signal 60", "signal 61", "signal 61", "signal 60",
                                                           "open " + *app.bundlePath}));

    FakeSetup failing;
    failing.control->processes = {{60, {}}, {61, {}}};
    // The kill works and only the start fails. The result is then not a success, yet it must still
    // list both killed ids, since the program is gone and the user has to know.
    failing.launcher->launchError = "No such file or directory";
    const auto failed = failing.run(KillAction::killAndRelaunch, app, all);
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.affectedPIDs, (std::vector<std::int32_t>{61, 60}));
    EXPECT_EQ(failed.message, "Killed Editor, but relaunch failed: No such file or directory");

    FakeSetup denied;
    denied.control->processes = {{60, {.signalError = EPERM}}, {61, {.signalError = EPERM}}};
    const auto refused = denied.run(KillAction::killAndRelaunch, app, all);
    EXPECT_FALSE(refused.succeeded);
    // The refusal comes from the tree kill inside, but the result keeps the action that was asked
    // for. Nothing may be launched here, or a second copy would start beside the one still
    // running.
    EXPECT_TRUE(refused.requiresAdminPrivilege);
    EXPECT_EQ(refused.action, KillAction::killAndRelaunch);
    EXPECT_TRUE(denied.launcher->launched.empty());

    for (std::optional<std::string> bundle : {std::optional<std::string>(), std::optional<std::string>("")}) {
        FakeSetup bare;
        bare.control->processes = {{60, {}}};
        auto target = app;
        target.bundlePath = bundle;
        const auto result = bare.run(KillAction::killAndRelaunch, target, {target});
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.message, "Editor has no desktop entry to relaunch it from.");
        // The desktop entry is looked at before anything is signalled. Checking it after the kill
        // would end a program that could not be started again.
        EXPECT_TRUE(bare.log->events.empty());
    }
}

// Administrator kill.

TEST(ProcessTerminationService, AdminKillNamesOnlyLiveChosenProcesses) {
    FakeSetup setup;
    auto& table = setup.control->processes;
    // Process 73 starts at 8 here but at 5 in the snapshot, so its id now names another process.
    // 74 is missing from the table because it has exited. Neither may be put on the command.
    table = {{70, {.startTime = 5}}, {71, {.startTime = 5}}, {72, {.startTime = 5}}, {73, {.startTime = 8}}};
    table[setup.control->ownPID] = {};
    auto critical = entry(72, 70, "coreaudiod", 5);
    critical.isCriticalSystemProcess = true;
    const std::vector<ProcessEntry> all{entry(70, 1, "App", 5),
                                        entry(71, 70, "Helper", 5),
                                        critical,
                                        entry(73, 70, "Reused", 5),
                                        entry(74, 70, "Exited"),
                                        entry(1, 70, "init"),
                                        entry(setup.control->ownPID, 70, "ZorvKill")};
    // Outcome finished with exit status 0 is how the prompt reports that the command did its work.
    // The result's count is built on this answer.
    setup.prompt->answer = {AdminCommandResult::Outcome::finished, 0, "", ""};

    const auto result = setup.run(KillAction::adminForceKill, all[0], all, true);
    ASSERT_EQ(setup.prompt->commands.size(), 1u);
    // The command lists the root first, {70, 71}, while the result reports the leaves first, {71,
    // 70}. Each id goes with its start time so that the command can check it again when it runs,
    // after the dialog.
    EXPECT_EQ(setup.prompt->commands[0], platform::checkedKillCommand({{70, 5}, {71, 5}}, ProcessSignal::kill));
    EXPECT_TRUE(result.succeeded);
    EXPECT_FALSE(result.requiresAdminPrivilege);
    EXPECT_EQ(result.affectedPIDs, (std::vector<std::int32_t>{71, 70}));
    EXPECT_EQ(result.message, "Killed App with administrator privileges (2 processes). Spared: coreaudiod (PID 72, a "
                              "critical system process).");

    // Nothing left to name: the prompt is never shown.
    FakeSetup empty;
    // Process 1 is live in the table but lies below the lowest id that may be signalled. The list
    // of identities ends up empty, so the user is not asked for a password to do nothing.
    empty.control->processes[1] = {};
    const auto none = empty.run(KillAction::adminForceKill, entry(1, 0, "init"), {}, false);
    EXPECT_FALSE(none.succeeded);
    EXPECT_EQ(none.message, "No valid PIDs to terminate.");
    EXPECT_TRUE(empty.prompt->commands.empty());
}

// What the tree starts while the administrator dialog is open is on no command: once the tree is ended,
// a process left below the target's parent in the target's group that still runs may be its own and is
// named, and the act is incomplete; one of another group is not named.
TEST(ProcessTerminationService, AnAdministratorKillNamesWhatTheTreeLeftBehindDuringTheDialog) {
    auto app = entry(70, 1, "App", 5);
    // The group is what tells a stray of this tree from other children of process 1, which is the
    // target's parent here.
    app.pgid = 70;
    const std::vector<ProcessEntry> all{app};
    auto control = std::make_shared<FakeProcessControl>();
    control->processes = {{70, {.startTime = 5}}};
    auto prompt = std::make_shared<FakeAdminPrompt>();
    prompt->answer = {AdminCommandResult::Outcome::finished, 0, "", ""};
    // Runs while the prompt is open, after the command has been put together, so nothing started
    // here can be on it.
    prompt->duringDialog = [&] {
        for (const auto& started :
             {platform::StartedProcess{80, 1, 6, 70, ""}, platform::StartedProcess{81, 1, 7, 99, ""}}) {
            // Each new process goes into three places: the table, so that it counts as running,
            // the list of starts, and the last issued id, which rises by one each time. Process 80
            // shares the target's group 70, while 81 is in group 99 and must not be named.
            control->processes[started.pid] = {.startTime = started.startTime};
            control->started.push_back(started);
            ++*control->lastIssued;
        }
    };
    ProcessActionPlatform platform;
    platform.processControl = control;
    platform.appLauncher = std::make_shared<FakeAppLauncher>();
    platform.adminPrompt = prompt;
    platform.describeProcesses = [](const std::vector<std::int32_t>& pids) {
        std::vector<ProcessEntry> named;
        for (const auto pid : pids) {
            named.push_back(entry(pid, 1, "Stray"));
        }
        return named;
    };
    const auto result = ProcessActionService(platform).execute(KillAction::adminForceKill, app, all, true, {}, false);
    EXPECT_TRUE(result.succeeded);
    // The command did all it was asked to do, so the act succeeds. The stray 80 is what makes it
    // incomplete.
    EXPECT_TRUE(result.incomplete);
    EXPECT_EQ(result.message, "Killed App with administrator privileges (1 process). Still running: Stray (PID 80, it "
                              "started as the tree was killed and may be part of it).");
}

namespace {

// A sleeper started with a chosen process id (clone3 with set_tid, which needs administrator
// rights); -1 when the id cannot be had.
pid_t startSleeperWithID(pid_t wanted) {
    // Zeroed so that the fields not set here ask for nothing. With no flags and no stack given,
    // the call behaves like a plain fork.
    clone_args arguments{};
    // Makes the child's end reach this process as an ordinary child's would, so that waitpid can
    // collect it.
    arguments.exit_signal = SIGCHLD;
    // The kernel reads an array of ids through this address, one for each process id namespace.
    // The size of 1 sets the id in the present namespace only, and the parameter must stay alive
    // until the call returns.
    arguments.set_tid = reinterpret_cast<std::uintptr_t>(&wanted);
    arguments.set_tid_size = 1;
    const long pid = ::syscall(SYS_clone3, &arguments, sizeof arguments);
    // The child returns here with 0 and does nothing but exec. If that fails it leaves through
    // _exit, so the test program's exit handlers and buffered output are not run a second time in
    // the copy.
    if (pid == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid > 0 ? static_cast<pid_t>(pid) : -1;
}

} // namespace

TEST(ProcessTerminationService, AdminKillLeavesAloneAnIDHandedOutDuringTheDialog) {
    // This prompt really runs the command, and the process control is left at the platform's own.
    // The start-time check made by the command itself is therefore what is tested, not a fake of
    // it.
    auto prompt = std::make_shared<DirectAdminPrompt>();
    ProcessActionPlatform platform;
    platform.appLauncher = std::make_shared<FakeAppLauncher>();
    platform.adminPrompt = prompt;
    const ProcessActionService service(platform);

    // Unchanged: the fixed script ends the chosen process.
    StartedProcesses processes;
    const auto chosen = processes.start("/bin/sleep", {"30"});
    const auto target = entry(chosen, ::getpid(), "sleep", platform::processStartTime(chosen).value_or(0));
    const auto killed = service.execute(KillAction::adminForceKill, target, {target}, true, {}, false);
    EXPECT_TRUE(killed.succeeded) << killed.message;
    EXPECT_EQ(killed.affectedPIDs, std::vector<std::int32_t>{chosen});
    EXPECT_TRUE(waitUntil([&] { return hasEnded(chosen); }));

    // While the dialog is open the chosen process ends and a new one takes its id.
    const pid_t original = ::fork();
    // Forked by hand because the test must collect this child itself, at a chosen moment: an id
    // stays taken until its dead process has been waited for.
    if (original == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(original, 0);
    // Read while the first sleeper is alive, so the entry is correct when the action begins and
    // goes out of date only during the dialog.
    const auto stale = entry(original, ::getpid(), "sleep", platform::processStartTime(original).value_or(0));
    // Stays -1 when the id could not be had, which is how the test later decides whether to skip.
    pid_t successor = -1;
    prompt->duringDialog = [&] {
        ::kill(original, SIGKILL);
        ::waitpid(original, nullptr, 0);
        // Start times are counted in clock ticks, commonly 10 ms long. Without the pause the
        // successor could get the same start time as the original and could not be told from it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a later clock tick
        successor = startSleeperWithID(original);
    };
    const auto result = service.execute(KillAction::adminForceKill, stale, {stale}, true, {}, false);
    // This can only be asked after the action, because the attempt to take the id is made inside
    // it. The first sleeper has been ended and collected by then, so skipping leaves nothing
    // behind.
    if (successor < 0) {
        GTEST_SKIP() << "a process id cannot be chosen here (needs administrator rights)";
    }
    EXPECT_EQ(successor, original);
    // The prompt did run, but the command found another start time under the id. That has to come
    // back as a failure with no affected ids, not as a kill.
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.affectedPIDs.empty());
    EXPECT_EQ(result.message, "sleep (PID " + std::to_string(original) +
                                  ") is no longer the process that was chosen; it was left alone.");
    // The newcomer still lives: it settles into its sleep (a killed one would stay a zombie), which on
    // a busy machine can take a moment after its start.
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(successor) == 'S'; })) << processStateLetter(successor);
    ::kill(successor, SIGKILL);
    ::waitpid(successor, nullptr, 0);
}

TEST(ProcessTerminationService, AdminKillReportsThePromptsAnswer) {
    using Outcome = AdminCommandResult::Outcome;
    // The prompt's and the tools' own words never reach the screen: the message is the system's own,
    // in the interface language, and they are kept for the log.
    struct Case {
        // Written as outcome, exit status, the tool's own text and a second string. That second
        // string carries the missing program's path when the prompt is unavailable, or the reason
        // when it could not be started.
        AdminCommandResult answer;
        std::string message;
        // The text kept for the log, without the blanks around it: the two leading spaces and the
        // final line break of the first refused answer are gone.
        std::string detail;
    };
    const std::string refused = "The administrator action was not allowed: polkit refused it or did not answer. "
                                "Nothing was done; the log has pkexec's own message.";
    // The outcome alone does not settle the message. Three answers are finished with status 1: the
    // one whose text says the request was dismissed counts as a cancel and keeps no detail, the
    // blank one gives a plain failure, and the one with the tool's error gives the same failure
    // with that error as its detail.
    const Case cases[] = {
        {{Outcome::dismissed, 126, "", ""}, "Administrator authorization cancelled.", ""},
        {{Outcome::finished, 1, "Request dismissed: Operation Cancelled\n", ""},
         "Administrator authorization cancelled.",
         ""},
        {{Outcome::refused, 127, "  Error executing command as another user: Not authorized\n", ""},
         refused,
         "Error executing command as another user: Not authorized"},
        {{Outcome::refused, 127, "Error checking for authorization org.freedesktop.policykit.exec: GDBus.Error\n", ""},
         refused,
         "Error checking for authorization org.freedesktop.policykit.exec: GDBus.Error"},
        {{Outcome::finished, 1, " \n", ""}, "Admin kill failed.", ""},
        {{Outcome::finished, 1, "kill: (80): Operation not permitted\n", ""},
         "Admin kill failed.",
         "kill: (80): Operation not permitted"},
        {{Outcome::unavailable, 0, "", "/usr/bin/pkexec"},
         "Cannot ask for administrator rights: /usr/bin/pkexec is not installed.",
         ""},
        {{Outcome::failedToStart, 0, "", "Permission denied"},
         "The administrator prompt could not be started. Nothing was done; the log has the reason.",
         "Permission denied"},
        {{Outcome::noAgent, 127, "Error executing command as another user: No authentication agent found.\n", ""},
         "No polkit authentication agent runs in this session, so nothing can ask for the administrator password. "
         "Start the desktop's authentication agent and try again.",
         "Error executing command as another user: No authentication agent found."},
    };
    for (const Case& c : cases) {
        FakeSetup setup;
        // The process must be live, or the action would end before it reached the prompt and the
        // answer would not be used.
        setup.control->processes[80] = {};
        setup.prompt->answer = c.answer;
        const auto result = setup.run(KillAction::adminForceKill, entry(80, 1, "App"), {});
        EXPECT_FALSE(result.succeeded) << c.message;
        EXPECT_TRUE(result.affectedPIDs.empty());
        // The administrator path has already been tried, so a failure here must not send the user
        // back to it.
        EXPECT_FALSE(result.requiresAdminPrivilege);
        EXPECT_FALSE(result.blockedByProtection);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.systemDetail, c.detail) << c.message;
    }
    // In Turkish, with no English word of pkexec's.
    auto& defaults = platform::Defaults::standard();
    defaults.set("com.vantorel.preferredLanguage", "tr");
    FakeSetup setup;
    setup.control->processes[80] = {};
    setup.prompt->answer = {Outcome::refused, 127, "Error executing command as another user: Not authorized", ""};
    const auto turkish = setup.run(KillAction::adminForceKill, entry(80, 1, "App"), {});
    // The setting is shared by the whole test program. It is removed before the check so that the
    // tests that follow get their English messages again.
    defaults.remove("com.vantorel.preferredLanguage");
    EXPECT_EQ(turkish.message, "Yönetici işlemine izin verilmedi: polkit reddetti veya yanıt vermedi. Hiçbir şey "
                               "yapılmadı; pkexec'in kendi iletisi günlükte.");
}

TEST(ProcessTerminationService, MessagesFollowTheInterfaceLanguage) {
    auto& defaults = platform::Defaults::standard();
    defaults.set("com.vantorel.preferredLanguage", "tr");
    FakeSetup setup;
    // Three processes give three kinds of message: 90 refuses the signal, 91 is killed, and 92 is
    // not in the table and so counts as gone.
    setup.control->processes = {{90, {.signalError = EPERM}}, {91, {}}};
    const auto denied = setup.run(KillAction::suspend, entry(90, 1, "Editör"));
    const auto tree = setup.run(KillAction::killTree, entry(91, 1, "Editör"));
    const auto gone = setup.run(KillAction::suspend, entry(92, 1, "Editör"));
    // The texts checked below are still Turkish although the setting is gone: a message is put
    // into words when the action runs, not when the result is read.
    defaults.remove("com.vantorel.preferredLanguage");

    EXPECT_EQ(gone.message, "Editör (PID 92) zaten sonlanmıştı; duraklatılmadı.");
    EXPECT_EQ(denied.message, "Editör (PID 90) için yetki reddedildi. Sağ tık → Yönetici Yetkisiyle Öldür "
                              "seçeneğini kullanın.");
    EXPECT_EQ(tree.message, "Editör süreç ağacı öldürüldü (1 süreç).");
}
