/*
 * Covers two jobs of one service: changing the CPU priority of a process tree and repairing an
 * application by killing it, clearing its saved window state and starting it again. Priority tests
 * use fakes to set errors, start times and processes that appear midway, and real threaded
 * children to see that each thread takes the value. The administrator path gets a canned answer or
 * runs its script directly. Repair tests share one log between signals and launches, so the order
 * of stop, kill and relaunch can be checked.
 */
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/FakeProcessActionPlatform.hpp"
#include "ZorvKillCore/Services/ProcessActionService.hpp"
#include "ZorvKillCore/Services/ProcessPriorityAndRepairService.hpp"
#include "ZorvKillCore/Services/ProcessTerminationService.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/Processes.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zorv;
using namespace zorv::testing;
namespace fs = std::filesystem;

namespace {

// Start time and process group are not set here; tests that depend on process identity or group
// membership fill them in afterwards.
ProcessEntry entry(std::int32_t pid, std::int32_t ppid, std::string name) {
    ProcessEntry process;
    process.pid = pid;
    process.ppid = ppid;
    process.name = std::move(name);
    return ProcessEntry::make(process);
}

// The caller keeps its own pointer to the control and so can read what the service did to it. The
// prompt made here is not handed out; a test that wants to look at the prompt replaces it.
ProcessActionPlatform
fakePlatform(const std::shared_ptr<FakeProcessControl>& control,
             const std::shared_ptr<FakeAppLauncher>& launcher = std::make_shared<FakeAppLauncher>()) {
    ProcessActionPlatform platform;
    platform.processControl = control;
    platform.appLauncher = launcher;
    platform.adminPrompt = std::make_shared<FakeAdminPrompt>();
    return platform;
}

} // namespace

// Priority.

TEST(ProcessPriorityAndRepairService, ThrottlesAndRestoresEveryThreadOfARealTree) {
    StartedProcesses processes;
    const std::string sleeper = ZORV_THREADED_SLEEPER;
    // The final wait keeps the shell alive as parent of both sleepers, so the tree holds together
    // while it is changed.
    const auto root = processes.startShell(sleeper + " 3 & " + sleeper + " 2 & wait");
    const auto children = processes.waitForChildren(root, 2);
    ASSERT_EQ(children.size(), 2u);
    // A sleeper started with 3 has four threads, the main one included, and one started with 2 has
    // three, which makes 7. Acting sooner could miss threads that do not exist yet.
    ASSERT_TRUE(
        waitUntil([&] { return threadNiceValues(children[0]).size() + threadNiceValues(children[1]).size() == 7; }));
    const std::vector<ProcessEntry> all{entry(root, ::getpid(), "sh"), entry(children[0], root, "sleeper"),
                                        entry(children[1], root, "sleeper")};
    ProcessActionPlatform platform;
    platform.appLauncher = std::make_shared<FakeAppLauncher>();
    const ProcessActionService service(platform);

    // The tree starts at this program's nice value: a runner at nice 15 or more leaves it as it is.
    const bool alreadyNice = ownNiceValue() >= 15;
    // The service gets the real process control, as only the launcher was replaced, so the values
    // read below come from the kernel.
    const auto throttled = service.execute(KillAction::throttleLowPriority, all[0], all, true, {}, false);
    EXPECT_TRUE(throttled.succeeded);
    EXPECT_EQ(throttled.action, KillAction::throttleLowPriority);
    if (alreadyNice) {
        EXPECT_TRUE(throttled.affectedPIDs.empty());
        EXPECT_EQ(throttled.message, "sh already runs at nice +15 or above; its priority is left as it is.");
    } else {
        EXPECT_EQ(throttled.affectedPIDs, (std::vector<std::int32_t>{root, children[0], children[1]}));
        EXPECT_EQ(throttled.message, "Throttled sh to low CPU priority (nice +15, 3 proc).");
    }
    for (auto pid : {root, children[0], children[1]}) {
        // Linux keeps a nice value for each thread, so the whole list is compared. Throttling only
        // ever raises the number: a run that starts at nice 17 expects 17 here, one that starts at
        // 0 expects 15.
        const auto values = threadNiceValues(pid);
        EXPECT_EQ(values, std::vector<int>(values.size(), std::max(15, ownNiceValue()))) << pid;
    }
    // The expected list above takes its length from the list that was read, so this count makes
    // sure that the first sleeper's four threads were really seen.
    EXPECT_EQ(threadNiceValues(children[0]).size(), 4u);

    const auto restored = service.execute(KillAction::restoreNormalPriority, all[0], all, true, {}, false);
    // The outcome depends on who runs the test, so both branches are spelled out: root gets every
    // thread back to 0, an ordinary user gets a request for administrator rights.
    if (::geteuid() == 0) {
        EXPECT_TRUE(restored.succeeded);
        EXPECT_EQ(restored.message, "Restored sh to normal CPU priority (nice 0).");
        for (auto pid : {root, children[0], children[1]}) {
            const auto values = threadNiceValues(pid);
            EXPECT_EQ(values, std::vector<int>(values.size(), 0)) << pid;
        }
    } else {
        // Lowering a nice value takes root, and the message says so (no owner is to blame).
        EXPECT_TRUE(restored.requiresAdminPrivilege);
        EXPECT_EQ(restored.message, "Raising sh (PID " + std::to_string(root) +
                                        ") back to normal CPU priority needs the administrator: Linux lets a user "
                                        "lower a priority but not raise it again.");
    }
}

TEST(ProcessPriorityAndRepairService, TheAdministratorPathSetsEveryThreadOfTheChosenTreeOnly) {
    // The fixed script run as this test's user: it may lower priority, which is enough to see it work.
    StartedProcesses processes;
    const std::string sleeper = ZORV_THREADED_SLEEPER;
    const auto root = processes.startShell(sleeper + " 3 & wait");
    const auto children = processes.waitForChildren(root, 1);
    ASSERT_EQ(children.size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return threadNiceValues(children[0]).size() == 4; }));
    // A start time that cannot be read becomes 0.
    auto started = [](std::int32_t pid) { return platform::processStartTime(pid).value_or(0); };
    auto tree = std::vector<ProcessEntry>{entry(root, ::getpid(), "sh"), entry(children[0], root, "sleeper")};
    // Id and start time together identify a process, since an id can be given out again after its
    // process ends. The administrator command carries both.
    tree[0].startTime = started(root);
    tree[1].startTime = started(children[0]);
    ProcessActionPlatform platform;
    platform.appLauncher = std::make_shared<FakeAppLauncher>();
    platform.adminPrompt = std::make_shared<DirectAdminPrompt>();
    const ProcessPriorityAndRepairService service(platform);
    // An ordinary user cannot go below the current nice value, so the target is 12 or the test's
    // own value if that is higher: own value 0 gives 12, own value 14 gives 14.
    const int wanted = std::max(12, ownNiceValue());

    // Root and child are both listed as affected, and the loop below confirms the value on each of
    // their threads.
    const auto result = service.setPriorityAsAdministrator(wanted, tree[0], tree);
    EXPECT_TRUE(result.succeeded) << result.message;
    EXPECT_EQ(result.affectedPIDs, (std::vector<std::int32_t>{root, children[0]}));
    for (auto pid : {root, children[0]}) {
        const auto values = threadNiceValues(pid);
        EXPECT_EQ(values, std::vector<int>(values.size(), wanted)) << pid;
    }

    // A child whose id names a later process than the one listed is left alone; the root still counts.
    tree[1].startTime -= 1;
    // A second value tells a changed process from an unchanged one: after 12 the root is asked to
    // take 14, capped at 19, the highest nice value there is.
    const auto partial = service.setPriorityAsAdministrator(std::min(wanted + 2, 19), tree[0], tree);
    EXPECT_TRUE(partial.succeeded) << partial.message;
    EXPECT_EQ(partial.affectedPIDs, std::vector<std::int32_t>{root});
    // The four threads still have the value from the first call, so the outdated start time kept
    // the child out of the second.
    EXPECT_EQ(threadNiceValues(children[0]), std::vector<int>(4, wanted));
}

TEST(ProcessPriorityAndRepairService, TheAdministratorRestoreSaysWhatThePromptAnswered) {
    using Outcome = platform::AdminCommandResult::Outcome;
    // Pairs what the prompt hands back with the result the service must make of it.
    struct Case {
        platform::AdminCommandResult answer;
        bool succeeded;
        std::string message;
    };
    // With status 3 the text decides: if it names 40, the chosen process, the act fails; if it
    // names only child 41, the act succeeds and the count drops from 2 to 1. Other endings are
    // told apart by the outcome first, so a dismissed dialog and a missing agent get messages of
    // their own.
    const std::vector<Case> cases = {
        {{Outcome::finished, 0, "", ""},
         true,
         "Restored App to normal CPU priority with administrator rights (nice 0, 2 proc)."},
        {{Outcome::finished, 3, "PID 40 is no longer the process that was chosen, or has ended; it was left alone.\n",
          ""},
         false,
         "App (PID 40) is no longer the process that was chosen; it was left alone."},
        // The kernel refused the chosen process itself; a refused child alone leaves the act a success.
        {{Outcome::finished, 3, "PID 40 was refused by the system (permission denied); it was left alone.\n", ""},
         false,
         "The system refused to change the priority of App (PID 40), even with administrator rights (permission "
         "denied); it was left alone."},
        {{Outcome::finished, 3, "PID 41 was refused by the system (permission denied); it was left alone.\n", ""},
         true,
         "Restored App to normal CPU priority with administrator rights (nice 0, 1 proc)."},
        {{Outcome::dismissed, 126, "", ""}, false, "Administrator authorization cancelled."},
        {{Outcome::noAgent, 127, "Error executing command as another user: No authentication agent found.", ""},
         false,
         "No polkit authentication agent runs in this session, so nothing can ask for the administrator password. "
         "Start the desktop's authentication agent and try again."},
        {{Outcome::unavailable, 0, "", "/usr/bin/pkexec"},
         false,
         "Cannot ask for administrator rights: /usr/bin/pkexec is not installed."},
        {{Outcome::finished, 1, "", ""}, false, "Could not change the priority of App with administrator rights."},
        // The tool's and pkexec's own English words stay out of the message.
        {{Outcome::finished, 1, "renice: failed to set priority for 40 (process ID): Permission denied", ""},
         false,
         "Could not change the priority of App with administrator rights."},
        {{Outcome::refused, 127, "Error executing command as another user: Not authorized", ""},
         false,
         "The administrator action was not allowed: polkit refused it or did not answer. Nothing was done; the log "
         "has pkexec's own message."},
    };
    const std::vector<ProcessEntry> all{entry(40, 1, "App"), entry(41, 40, "Helper")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto control = std::make_shared<FakeProcessControl>();
        // The start time 9 is found only in this table and not in the entries above, yet it
        // appears in the expected command, so the service must read it from the process control
        // before it asks.
        control->processes = {{40, {.startTime = 9}}, {41, {.startTime = 9}}};
        auto platform = fakePlatform(control);
        auto prompt = std::make_shared<FakeAdminPrompt>();
        prompt->answer = c.answer;
        platform.adminPrompt = prompt;
        const auto result = ProcessPriorityAndRepairService(platform).setPriorityAsAdministrator(0, all[0], all);
        EXPECT_EQ(result.succeeded, c.succeeded);
        EXPECT_EQ(result.action, KillAction::restoreNormalPriority);
        // This stays false even on failure: the administrator was already asked, so the result
        // must not call for the same step again.
        EXPECT_FALSE(result.requiresAdminPrivilege);
        EXPECT_EQ(result.message, c.message);
        // The whole tree goes into a single command, so the user meets one dialog and not one for
        // each process.
        ASSERT_EQ(prompt->commands.size(), 1u);
        EXPECT_EQ(prompt->commands[0], platform::checkedPriorityCommand({{40, 9}, {41, 9}}, 0));
    }

    // The chosen process is gone: nothing is asked.
    auto control = std::make_shared<FakeProcessControl>();
    auto prompt = std::make_shared<FakeAdminPrompt>();
    auto platform = fakePlatform(control);
    platform.adminPrompt = prompt;
    const auto gone = ProcessPriorityAndRepairService(platform).setPriorityAsAdministrator(0, all[0], all);
    EXPECT_FALSE(gone.succeeded);
    EXPECT_EQ(gone.message, "App (PID 40) had already exited, so its priority was not changed.");
    EXPECT_TRUE(prompt->commands.empty());
}

TEST(ProcessPriorityAndRepairService, ClampsAndReportsWhatWasSet) {
    // Sets the value asked for beside the value the process must end up with and the action and
    // message reported for it.
    struct Case {
        std::int32_t requested;
        int set;
        KillAction action;
        std::string message;
    };
    // Requests are limited to the range from -20 to 19, so 25 becomes 19 and -30 becomes -20. The
    // message shows the limited value, and the value also selects the action: 15 and 19 are
    // reported as a throttle, 0 and -20 as a restore.
    const Case cases[] = {
        {25, 19, KillAction::throttleLowPriority, "Throttled App to low CPU priority (nice +19, 1 proc)."},
        {15, 15, KillAction::throttleLowPriority, "Throttled App to low CPU priority (nice +15, 1 proc)."},
        {0, 0, KillAction::restoreNormalPriority, "Restored App to normal CPU priority (nice 0)."},
        {-30, -20, KillAction::restoreNormalPriority, "Restored App to normal CPU priority (nice -20)."},
    };
    for (const Case& c : cases) {
        auto control = std::make_shared<FakeProcessControl>();
        // Starting at 7 makes each case a real change, since 7 is below both throttle values and
        // above both restore values.
        control->processes[10] = {.nice = 7};
        const auto result = ProcessPriorityAndRepairService(fakePlatform(control))
                                .setPriority(c.requested, entry(10, 1, "App"), {}, true);
        EXPECT_TRUE(result.succeeded) << c.requested;
        EXPECT_EQ(result.action, c.action);
        EXPECT_EQ(control->processes[10].nice, c.set);
        EXPECT_EQ(result.message, c.message);
    }
}

TEST(ProcessPriorityAndRepairService, CountsOnlyChangedProcessesAndReportsDenials) {
    const std::vector<ProcessEntry> all{entry(20, 1, "App"), entry(21, 20, "Helper"), entry(22, 20, "Other")};

    auto mixed = std::make_shared<FakeProcessControl>();
    // One denied child does not spoil the act: 20 and 22 change, 21 is missing from the affected
    // ids and from the count of 2, and administrator rights are not asked for.
    mixed->processes = {{20, {}}, {21, {.priorityError = EPERM}}, {22, {}}};
    const auto partial = ProcessPriorityAndRepairService(fakePlatform(mixed)).setPriority(15, all[0], all, true);
    EXPECT_TRUE(partial.succeeded);
    EXPECT_FALSE(partial.requiresAdminPrivilege);
    EXPECT_EQ(partial.affectedPIDs, (std::vector<std::int32_t>{20, 22}));
    EXPECT_EQ(partial.message, "Throttled App to low CPU priority (nice +15, 2 proc).");

    auto denied = std::make_shared<FakeProcessControl>();
    // When no process could be changed and the errors are denials, the result asks for the
    // administrator. EACCES and EPERM both count as a denial.
    denied->processes = {
        {20, {.priorityError = EACCES}}, {21, {.priorityError = EPERM}}, {22, {.priorityError = EACCES}}};
    const auto refused = ProcessPriorityAndRepairService(fakePlatform(denied)).setPriority(15, all[0], all, true);
    EXPECT_FALSE(refused.succeeded);
    EXPECT_TRUE(refused.requiresAdminPrivilege);
    EXPECT_TRUE(refused.affectedPIDs.empty());
    EXPECT_EQ(refused.message, "Permission denied changing priority for App (elevated priority requires root).");

    // Below 2 nothing is touched; another error is no denial.
    auto other = std::make_shared<FakeProcessControl>();
    other->processes = {{1, {}}, {30, {.priorityError = EINVAL}}};
    const ProcessPriorityAndRepairService service(fakePlatform(other));
    // The fake would accept a change to process 1, so its failure comes from the service's own
    // lower limit. Process 30 is tried and fails with EINVAL, which administrator rights would not
    // cure.
    for (const auto& target : {entry(1, 0, "init"), entry(30, 1, "Odd")}) {
        const auto result = service.setPriority(15, target, {}, true);
        EXPECT_FALSE(result.succeeded);
        EXPECT_FALSE(result.requiresAdminPrivilege);
        EXPECT_EQ(result.message, "Could not change priority for " + target.name + ".");
    }
    EXPECT_EQ(other->processes[1].nice, 0);
}

// What a tree starts while its priority changes: a child of a process of the tree takes the value too; a
// process left below the target's parent in the target's process group without the value may be the
// tree's and is named, one of another group is not; and a look at what started that could not be made
// is said. Whatever is named leaves the act incomplete (the tool then exits non-zero).
// What a tree starts while the administrator dialog is open is on no command: a child a process of the
// tree started before it took the value, and a process left below the target's parent in the target's
// group, are named when they lack the value, and the act is incomplete; one of another group is not.
TEST(ProcessPriorityAndRepairService, WhatATreeStartsDuringTheAdministratorDialogIsNamed) {
    // The group has to match the one given to the processes started later, because a process that
    // has lost its parent in the tree can be tied to it only by group.
    auto app = entry(40, 1, "App");
    app.pgid = 40;
    auto helper = entry(41, 40, "Helper");
    helper.pgid = 40;
    const std::vector<ProcessEntry> all{app, helper};
    auto control = std::make_shared<FakeProcessControl>();
    // The tree begins at 15 and is to return to 0, so processes that start at 15 during the dialog
    // visibly lack the new value.
    control->processes = {{40, {.startTime = 9, .nice = 15}}, {41, {.startTime = 9, .nice = 15}}};
    auto prompt = std::make_shared<FakeAdminPrompt>();
    prompt->answer = {platform::AdminCommandResult::Outcome::finished, 0, "", ""};
    // This runs while the dialog is open, when the command with 40 and 41 is already fixed.
    // Process 50 is a child of 41; 51 and 52 hang below process 1, the target's parent, with 51 in
    // the target's group 40 and 52 in group 77.
    prompt->duringDialog = [&] {
        for (const auto& started :
             {platform::StartedProcess{50, 41, 10, 40, ""}, platform::StartedProcess{51, 1, 11, 40, ""},
              platform::StartedProcess{52, 1, 12, 77, ""}}) {
            control->processes[started.pid] = {.startTime = started.startTime, .nice = 15};
            control->started.push_back(started);
            ++*control->lastIssued;
        }
    };
    auto platform = fakePlatform(control);
    platform.adminPrompt = prompt;
    // Supplies names for the message. Process 52 would also be called Stray if it were reported,
    // so its absence from the text below shows that it was left out.
    platform.describeProcesses = [](const std::vector<std::int32_t>& pids) {
        std::vector<ProcessEntry> named;
        for (const auto pid : pids) {
            named.push_back(entry(pid, 0, pid == 50 ? "Child" : "Stray"));
        }
        return named;
    };
    // The command itself worked for both listed processes, so the result is a success with a count
    // of 2 and is marked incomplete at the same time.
    const auto result = ProcessPriorityAndRepairService(platform).setPriorityAsAdministrator(0, app, all);
    EXPECT_TRUE(result.succeeded);
    EXPECT_TRUE(result.incomplete);
    const std::string why = ", it started as the tree's priority was changed and may be part of it)";
    EXPECT_EQ(result.message, "Restored App to normal CPU priority with administrator rights (nice 0, 2 proc). Left "
                              "at its priority: Child (PID 50" +
                                  why + ", Stray (PID 51" + why + ".");
}

TEST(ProcessPriorityAndRepairService, WhatATreeStartsMeanwhileTakesThePriorityOrIsNamed) {
    // Describes one process that appears midway, whether the look at started processes fails, and
    // what the result must then contain.
    struct Case {
        const char* what;
        platform::StartedProcess started;
        bool unreadable;
        std::vector<std::int32_t> changed;
        std::string said; // after the usual sentence
    };
    const std::string left = " Left at its priority: Stray (PID 31, it started as the tree's priority was "
                             "changed and may be part of it).";
    const std::string unchecked =
        " Not every process the tree started meanwhile could be checked: some may keep their priority.";
    // Process 30 is a child of 21 and so takes the value, raising the count from 2 to 3. Process
    // 31 hangs below the target's parent in group 20 and is only named, and 32 is in group 99 and
    // goes unmentioned. In the last case the same process 30 exists but cannot be seen, so the
    // message admits the gap.
    const Case cases[] = {
        {"a child of the tree", {30, 21, 7, 20, ""}, false, {20, 21, 30}, ""},
        {"left below the parent in the group", {31, 1, 8, 20, ""}, false, {20, 21}, left},
        {"left below the parent in another group", {32, 1, 9, 99, ""}, false, {20, 21}, ""},
        {"what started could not be read", {30, 21, 7, 20, ""}, true, {20, 21}, unchecked},
    };
    for (const auto& c : cases) {
        auto target = entry(20, 1, "App");
        target.pgid = 20;
        auto helper = entry(21, 20, "Helper");
        helper.pgid = 20;
        const std::vector<ProcessEntry> all{target, helper};
        auto control = std::make_shared<FakeProcessControl>();
        control->processes = {{20, {}}, {21, {}}};
        // The extra process is tied to the moment 21 gets its value, so it is missing from the
        // snapshot and can be found only by looking again.
        control->startsBeforePriority[21] = {c.started};
        control->startedUnreadable = c.unreadable;
        auto platform = fakePlatform(control);
        platform.describeProcesses = [](const std::vector<std::int32_t>& pids) {
            std::vector<ProcessEntry> named;
            for (const auto pid : pids) {
                named.push_back(entry(pid, 0, pid == 31 ? "Stray" : "Started"));
            }
            return named;
        };
        // The service receives only the address of this object, so it has to outlive the call.
        const TreeSparing sparing(false, {}, 4242);
        const auto result = ProcessPriorityAndRepairService(platform).setPriority(15, target, all, true, &sparing);
        EXPECT_TRUE(result.succeeded) << c.what;
        auto changed = result.affectedPIDs;
        // The ids are sorted because the order in which a late child joins the list is not part of
        // what is checked.
        std::sort(changed.begin(), changed.end());
        EXPECT_EQ(changed, c.changed) << c.what;
        const std::string count = std::to_string(c.changed.size());
        EXPECT_EQ(result.message, "Throttled App to low CPU priority (nice +15, " + count + " proc)." + c.said)
            << c.what;
        // The incomplete mark and the extra sentence go together: one without the other would hide
        // the gap from either the caller or the reader.
        EXPECT_EQ(result.incomplete, !c.said.empty()) << c.what;
    }
}

TEST(ProcessPriorityAndRepairService, ThrottleNeverRaisesAPriority) {
    const std::vector<ProcessEntry> all{entry(20, 1, "App"), entry(21, 20, "Helper")};
    auto control = std::make_shared<FakeProcessControl>();
    // With a target of 15, process 20 at 19 must stay where it is, because setting 15 would speed
    // it up. Process 21 goes from 3 to 15 and is the only one counted.
    control->processes = {{20, {.nice = 19}}, {21, {.nice = 3}}};
    const ProcessPriorityAndRepairService service(fakePlatform(control));
    const auto mixed = service.setPriority(15, all[0], all, true);
    EXPECT_TRUE(mixed.succeeded);
    EXPECT_EQ(mixed.affectedPIDs, std::vector<std::int32_t>{21});
    EXPECT_EQ(control->processes[20].nice, 19);
    EXPECT_EQ(control->processes[21].nice, 15);

    // Now the values are 19 and 15, so nothing is left to change. That is still a success, with an
    // empty list and a message of its own.
    const auto kept = service.setPriority(15, all[0], all, true);
    EXPECT_TRUE(kept.succeeded);
    EXPECT_TRUE(kept.affectedPIDs.empty());
    EXPECT_EQ(kept.message, "App already runs at nice +15 or above; its priority is left as it is.");
    EXPECT_EQ(control->processes[20].nice, 19);

    // On a real process: nice 19 stays 19.
    StartedProcesses processes;
    // The nice tool sets its own priority and then turns into sleep under the same id. The wait
    // below is needed because until then the process still has the value it inherited.
    const auto pid = processes.start("/usr/bin/nice", {"-n", "19", "/bin/sleep", "300"});
    ASSERT_TRUE(waitUntil([&] { return threadNiceValues(pid) == std::vector<int>{19}; }));
    ProcessActionPlatform real;
    real.appLauncher = std::make_shared<FakeAppLauncher>();
    const auto target = entry(pid, ::getpid(), "sleep");
    const auto result =
        ProcessActionService(real).execute(KillAction::throttleLowPriority, target, {target}, true, {}, false);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(threadNiceValues(pid), std::vector<int>{19});
}

TEST(ProcessPriorityAndRepairService, LeavesAReusedIdAlone) {
    auto control = std::make_shared<FakeProcessControl>();
    // For 40 the recorded and the current start time are both 3, so it is changed. For 41 the
    // snapshot says 4 and the system says 99, so it must be skipped.
    control->processes = {{40, {.startTime = 3}}, {41, {.startTime = 99}}};
    auto root = entry(40, 1, "App");
    root.startTime = 3;
    auto child = entry(41, 40, "Helper");
    child.startTime = 4; // the snapshot's process 41 has gone; a later one has its id
    const auto result =
        ProcessPriorityAndRepairService(fakePlatform(control)).setPriority(15, root, {root, child}, true);
    EXPECT_EQ(result.affectedPIDs, std::vector<std::int32_t>{40});
    EXPECT_EQ(control->processes[41].nice, 0);
}

// Saved state.

TEST(ProcessPriorityAndRepairService, SafeSavedStateURL) {
    const fs::path library = "/tmp/lib";
    // Blanks and line breaks around the identifier are trimmed before the suffix is added. Without
    // a second argument the Library folder in the user's home is the base.
    EXPECT_EQ(ProcessPriorityAndRepairService::safeSavedStateURL(" org.example.Editor.desktop \n", library),
              library / "Saved Application State" / "org.example.Editor.desktop.savedState");
    EXPECT_EQ(ProcessPriorityAndRepairService::safeSavedStateURL("com.example_app-2"),
              platform::paths::home() / "Library" / "Saved Application State" / "com.example_app-2.savedState");
    // The identifier becomes a folder name that repair later moves away, so anything that could
    // point elsewhere yields no path: a slash or a double dot. Empty names, inner blanks and
    // letters outside ASCII are turned down as well.
    for (const char* unsafe : {"", "  \n", "com/example", "com example", "com..example", "..", "../x", "é.app"}) {
        EXPECT_FALSE(ProcessPriorityAndRepairService::safeSavedStateURL(unsafe, library).has_value()) << unsafe;
    }
}

// Repair.

namespace {

// Holds one application with a helper process, fakes for signals and launches, and a temporary
// library folder, so a repair can run from start to end without touching a real process.
struct RepairSetup {
    TemporaryFolder library;
    std::shared_ptr<FakeProcessControl> control = std::make_shared<FakeProcessControl>();
    // The launcher writes to the log of the control, which puts signals and launches into one
    // sequence. Members are initialized in the order of their declaration, so control has to stay
    // above this line.
    std::shared_ptr<FakeAppLauncher> launcher = std::make_shared<FakeAppLauncher>(control->log);
    ProcessEntry app = [] {
        auto process = entry(50, 1, "Editor");
        process.bundleIdentifier = "org.example.Editor.desktop";
        process.bundlePath = "/usr/share/applications/org.example.Editor.desktop";
        return process;
    }();

    // Process 51 is the helper that repair adds to the snapshot; both must be in the table or
    // there would be nothing to signal.
    RepairSetup() { control->processes = {{50, {}}, {51, {}}}; }

    // Spells out the expected place by hand instead of asking safeSavedStateURL, so an error there
    // would show up in the tests.
    fs::path savedState() const {
        return library.path() / "Saved Application State" / "org.example.Editor.desktop.savedState";
    }

    // Termination and repair are built from the same platform and therefore act on the same fakes.
    // Protection of critical processes is on unless a test says otherwise.
    KillOperationResult repair(const ProcessEntry& target, bool protect = true) const {
        auto platform = fakePlatform(control, launcher);
        platform.libraryDirectory = library.path();
        const ProcessTerminationService termination(platform);
        return ProcessPriorityAndRepairService(platform).repairAndRelaunch(target, {target, entry(51, 50, "Helper")},
                                                                           termination, protect);
    }
};

} // namespace

TEST(ProcessPriorityAndRepairService, RepairMovesTheSavedStateToTheTrashAndRelaunches) {
    RepairSetup setup;
    // The saved state is a folder, and the file in it lets the test see that the contents move
    // along with it.
    writeFile(setup.savedState() / "windows.plist", "state");

    const auto result = setup.repair(setup.app);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.action, KillAction::repairResetStateAndRelaunch);
    // The ids are listed in the order of the kill, helper first, and not in the order of the
    // snapshot.
    EXPECT_EQ(result.affectedPIDs, (std::vector<std::int32_t>{51, 50}));
    EXPECT_EQ(result.message, "Repaired Editor: force killed, cleared corrupted Saved Window State, and relaunched.");
    EXPECT_FALSE(fs::exists(setup.savedState()));
    // The state is moved and not deleted, so the user can still get it back. In the freedesktop
    // trash layout the folder named files holds the trashed items.
    EXPECT_TRUE(fs::exists(platform::paths::applicationSupport() / "Trash" / "files" /
                           "org.example.Editor.desktop.savedState" / "windows.plist"));
    // The tree is stopped from the top down, then killed from the leaves up, then started again.
    EXPECT_EQ(setup.control->log->events, (std::vector<std::string>{"signal 50", "signal 51", "signal 51", "signal 50",
                                                                    "open " + *setup.app.bundlePath}));
}

TEST(ProcessPriorityAndRepairService, RepairWithoutSavedStateRelaunchesCleanly) {
    // The library folder is empty here. Repair then skips the clearing, still kills and
    // relaunches, and says that no saved state was found.
    RepairSetup setup;
    const auto clean = setup.repair(setup.app);
    EXPECT_TRUE(clean.succeeded);
    EXPECT_EQ(clean.message, "Force killed and cleanly relaunched Editor (no corrupted savedState found).");

    RepairSetup failing;
    // The launch comes last, so its error cannot undo the kill: the result fails but still lists
    // both ended processes, and the message gives the launcher's reason.
    failing.launcher->launchError = "Failed to execute child process";
    const auto failed = failing.repair(failing.app);
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.affectedPIDs, (std::vector<std::int32_t>{51, 50}));
    EXPECT_EQ(failed.message, "Killed Editor but relaunch failed: Failed to execute child process");
}

TEST(ProcessPriorityAndRepairService, RepairStopsBeforeAnythingWhenItCannotKill) {
    RepairSetup bare;
    auto noBundle = bare.app;
    // Without a desktop entry there would be no way to start the application again, so this has to
    // be noticed before the kill.
    noBundle.bundlePath.reset();
    const auto missing = bare.repair(noBundle);
    EXPECT_FALSE(missing.succeeded);
    EXPECT_EQ(missing.message, "Editor has no desktop entry to repair & relaunch it from.");

    RepairSetup critical;
    // The saved state exists here, so its survival shows that clearing waits for a kill that
    // worked.
    writeFile(critical.savedState() / "windows.plist", "state");
    auto protectedApp = critical.app;
    protectedApp.isCriticalSystemProcess = true;
    const auto refused = critical.repair(protectedApp);
    EXPECT_FALSE(refused.succeeded);
    // The refusal comes from the termination step inside the repair. Its message is passed on, but
    // the result is reported as a repair and without the protection mark.
    EXPECT_FALSE(refused.blockedByProtection);
    EXPECT_EQ(refused.action, KillAction::repairResetStateAndRelaunch);
    EXPECT_EQ(refused.message, "Editor is a critical system process and is protected.");
    EXPECT_TRUE(fs::exists(critical.savedState()));

    RepairSetup denied;
    // Both processes refuse signals, and the need for administrator rights found by the kill has
    // to reach the caller of the repair.
    denied.control->processes = {{50, {.signalError = EPERM}}, {51, {.signalError = EPERM}}};
    const auto needsAdmin = denied.repair(denied.app);
    EXPECT_FALSE(needsAdmin.succeeded);
    EXPECT_TRUE(needsAdmin.requiresAdminPrivilege);

    // In all three cases no signal was delivered and nothing was launched, so a repair that cannot
    // kill leaves the application running as it was.
    for (const RepairSetup* setup : {&bare, &critical, &denied}) {
        EXPECT_TRUE(setup->control->delivered.empty());
        EXPECT_TRUE(setup->launcher->launched.empty());
    }
}
