/*
 * Runs the process commands against real processes started by the tests, then checks exit status,
 * output text, the kernel's view of the targets and the stored kill log. Some tests run the built
 * tool through runTool or a namespace helper. Others call the command functions in this process
 * with a string-backed console and a snapshot that was cut down or has gone stale, which fixes
 * what the command sees. The log and the guard rules are shared between the tool's runs and the
 * tests, so a test that counts entries calls clearState first. Starting, stopping and ending a
 * process take time, so such changes are polled for with waitUntil.
 */
#include "NamedSleepers.hpp"
#include "ScriptLines.hpp"
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ToolRun.hpp"
#include "ZorvKillCLI/ProcessCommands.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKillCore/Services/UnresponsiveDetectorService.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvPlatform/Announcements.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace zorv;
using zorv::testing::inPrivateProcessNamespace;
using zorv::testing::NamedSleepers;
using zorv::testing::runTool;
using zorv::testing::StartedProcesses;

namespace {

// Makes a new store for each call, because the entries to check were written through other store
// objects: those of a tool run or of the command function under test. The order is newest first,
// so index 0 is the last action.
std::vector<KillLogEntry> killLog() {
    return KillHistoryAndGuardStore().snapshot().logs;
}

// Drops the log and the guard rules together. The tests compare absolute entry counts, so entries
// left by an earlier test would break them. A folder that does not exist yet is no error for
// remove_all.
void clearState() {
    std::filesystem::remove_all(platform::paths::applicationSupport() / "ZorvKill");
}

} // namespace

// Follows two sleepers through pause, a resume of just one of them, and throttle, using other
// words for the commands (freeze, thaw-pid, brake). The steps build on each other: the second
// sleeper is still stopped when brake runs, and the final log count adds up the three runs.
TEST(ZorvKillProcessCommands, PauseResumeAndThrottleActOnEveryMatchAndLogEach) {
    clearState();
    NamedSleepers sleepers(2);
    auto pause = runTool({"freeze", sleepers.name()});
    ASSERT_EQ(pause.exitCode, 0) << pause.stderr;
    for (auto pid : sleepers.pids()) {
        EXPECT_TRUE(zorv::testing::waitUntil([pid] { return zorv::testing::processStateLetter(pid) == 'T'; }));
    }
    // One line of output per match, so two sleepers give two line feeds.
    EXPECT_EQ(std::count(pause.stdout.begin(), pause.stdout.end(), '\n'), 2);
    auto log = killLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].action, KillAction::suspend);
    EXPECT_TRUE(log[0].succeeded);

    // The id is given with a leading plus sign, which must be accepted as part of a number. The
    // reply must still call the action resume, whatever word was typed.
    auto resume = runTool({"thaw-pid", "+" + std::to_string(sleepers.pids()[0]), "--json"});
    ASSERT_EQ(resume.exitCode, 0);
    auto payload = *json::parse(resume.stdout);
    EXPECT_EQ(payload["action"], "resume");
    EXPECT_EQ(payload["killedCount"], 1);
    EXPECT_EQ(payload["summary"], payload["messages"][0]);
    EXPECT_TRUE(zorv::testing::waitUntilAsleep(sleepers.pids()[0]));
    // The sleeper whose id was not given must stay stopped, although it has the same name as the
    // resumed one.
    EXPECT_EQ(zorv::testing::processStateLetter(sleepers.pids()[1]), 'T');

    ASSERT_EQ(runTool({"brake", sleepers.name()}).exitCode, 0);
    for (auto pid : sleepers.pids()) {
        // Linux keeps a nice value per thread, so the threads are checked one by one and not just
        // the process. With the test at nice 0 the expected value is max(15, 0) = 15; with the
        // test at 19 it is 19.
        for (int nice : zorv::testing::threadNiceValues(pid)) {
            EXPECT_EQ(nice, std::max(15, zorv::testing::ownNiceValue())); // a nicer runner's children keep theirs
        }
    }
    // Two entries from the pause, one from the resume by id and two from the throttle make five.
    EXPECT_EQ(killLog().size(), 5u);
}

// A guard rule blocks the actions that would disturb a process, while resume stays open so that a
// guarded process can still be set going again.
TEST(ZorvKillProcessCommands, GuardListRefusesPauseButNotResume) {
    clearState();
    NamedSleepers sleepers(1);
    // The rule's display name differs from the sleeper's name on purpose: the match comes from the
    // last field, and the refusal below has to quote the sleeper's own name.
    KillHistoryAndGuardStore().addGuardRule(
        GuardedAppRule{ZorvUUID::random(), "Guarded", std::nullopt, sleepers.name()});
    auto pause = runTool({"pause", sleepers.name(), "--json"});
    EXPECT_EQ(pause.exitCode, 1);
    auto payload = *json::parse(pause.stdout);
    EXPECT_EQ(payload["ok"], false);
    EXPECT_EQ(payload["killedCount"], 0);
    EXPECT_EQ(payload["summary"], sleepers.name() + " is in your Guard List. Remove it from Guard List to pause.");
    // Still asleep and not stopped, so the refusal came before a signal was sent. The resume that
    // follows succeeds even though there is nothing to undo.
    EXPECT_EQ(zorv::testing::processStateLetter(sleepers.pids()[0]), 'S');
    EXPECT_EQ(runTool({"resume", sleepers.name()}).exitCode, 0);
    auto log = killLog();
    // The refusal is logged too. Newest first, log[1] is the refused pause and log[0] the resume.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_FALSE(log[1].succeeded);
    EXPECT_TRUE(log[0].succeeded);
}

// Checks that a kill by name reaches both matches, and that a target matching nothing fails with
// the same sentence on stderr and in the JSON reply without touching the log.
TEST(ZorvKillProcessCommands, KillEndsEveryMatchingTreeAndUnknownTargetsFail) {
    clearState();
    NamedSleepers sleepers(2);
    // Written in capitals to show that the case of the command word does not matter.
    auto kill = runTool({"KILL", sleepers.name()});
    ASSERT_EQ(kill.exitCode, 0) << kill.stderr;
    for (auto pid : sleepers.pids()) {
        EXPECT_TRUE(zorv::testing::waitUntil([pid] { return zorv::testing::hasEnded(pid); }));
    }
    EXPECT_EQ(killLog().size(), 2u);

    auto none = runTool({"kill", "NoSuchProcessAnywhere42"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.stderr, "No running process matched 'NoSuchProcessAnywhere42'.\n");
    auto noneJson = runTool({"kill", "NoSuchProcessAnywhere42", "--json"});
    // The whole line is compared, so the order of the keys, the absence of spaces and the closing
    // line feed are part of what is promised to scripts. The sentence stands under both error and
    // summary.
    EXPECT_EQ(noneJson.stdout, "{\"error\":\"No running process matched 'NoSuchProcessAnywhere42'.\",\"ok\":false,"
                               "\"summary\":\"No running process matched 'NoSuchProcessAnywhere42'.\"}\n");
    // Still the two entries of the real kill: the two runs that matched nothing added none.
    EXPECT_EQ(killLog().size(), 2u);
}

// Calls killFrozenIn directly, so that the snapshot can be edited first. Against the live table
// the command could pick unrelated processes of the machine.
TEST(ZorvKillProcessCommands, KillFrozenKillsOnlyTroubledCandidates) {
    clearState();
    NamedSleepers sleepers(2);
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    auto full = service.captureSnapshot(95);
    // Only the test's own sleepers go into the snapshot: one of them marked as running away.
    ProcessSnapshot snapshot = full;
    snapshot.processes.clear();
    for (const auto& process : full.processes) {
        if (process.pid == sleepers.pids()[0] || process.pid == sleepers.pids()[1]) {
            snapshot.processes.push_back(process);
        }
    }
    ASSERT_EQ(snapshot.processes.size(), 2u);
    // The state is set by hand, which makes one sleeper a candidate without having to load a
    // processor. The process itself stays an ordinary idle sleeper.
    snapshot.processes[0].healthState = ProcessHealthState::highLoad;
    // Both ids are read from the snapshot and not from sleepers.pids(), because the order of the
    // snapshot need not be the order in which the sleepers were started.
    const auto runaway = snapshot.processes[0].pid;
    const auto calm = snapshot.processes[1].pid;

    zorv::cli::StringSink out, err;
    cli::Console console{out, err};
    ASSERT_EQ(cli::killFrozenIn(console, true, snapshot), 0);
    auto payload = *json::parse(out.text());
    EXPECT_EQ(payload["killedCount"], 1);
    EXPECT_EQ(payload["killedNames"], json::Json::array({sleepers.name()}));
    EXPECT_EQ(payload["summary"], "Terminated 1 frozen process(es): " + sleepers.name() + ".");
    EXPECT_TRUE(zorv::testing::waitUntil([runaway] { return zorv::testing::hasEnded(runaway); }));
    EXPECT_EQ(zorv::testing::processStateLetter(calm), 'S');
    EXPECT_EQ(killLog().size(), 1u);

    zorv::cli::StringSink quietOut, quietErr;
    cli::Console quiet{quietOut, quietErr};
    // Removes the runaway's entry and leaves just the calm sleeper. Having no candidate is a
    // success with a message of its own, status 0, and adds nothing to the log.
    snapshot.processes.erase(snapshot.processes.begin());
    EXPECT_EQ(cli::killFrozenIn(quiet, false, snapshot), 0);
    EXPECT_EQ(quietOut.text(), "No frozen or unresponsive apps detected.\n");
    EXPECT_EQ(killLog().size(), 1u);
}

// Tells a process that stays in uninterruptible sleep from one that merely passes through it
// often. The state letter D alone cannot separate the two, so the writer appears in all three runs
// and must be spared each time, while the stuck pair joins only in the last.
TEST(ZorvKillProcessCommands, KillFrozenEndsWhatStaysStuckAndSparesABusyWriter) {
    clearState();
    zorv::testing::TemporaryFolder folder;
    StartedProcesses processes;
    // A vfork parent sleeps uninterruptibly until its child execs or exits, which gives a lasting
    // D state without any faulty device.
    const auto stuck = processes.start(ZORV_STATE_HELPER, {"vfork-wait"});
    // Synchronous writes put dd into short disk waits again and again. A million blocks of 4 KiB
    // are about 4 GB, meant to keep it busy for the length of the test.
    const auto writer = processes.start("/bin/dd", {"if=/dev/zero", "of=" + (folder / "out").string(), "bs=4k",
                                                    "count=1000000", "oflag=sync", "status=none"});
    // In D with its vfork child: a moment of D while it loads its program is not yet the wait.
    ASSERT_TRUE(zorv::testing::waitUntil([&] {
        return zorv::testing::processStateLetter(stuck) == 'D' && zorv::testing::childPIDs(stuck).size() == 1;
    }));
    // Kept now, because the child's id is needed to admit it to the snapshot of the last run,
    // beside its parent.
    const auto stuckChildren = zorv::testing::childPIDs(stuck);
    ASSERT_EQ(stuckChildren.size(), 1u);

    // A new service for each try, as each run of the tool is: its first pass watches the waits itself.
    for (int run = 0; run < 3; ++run) {
        auto full = ProcessSnapshotService(std::make_shared<UnresponsiveDetectorService>()).captureSnapshot(95);
        ProcessSnapshot snapshot = full;
        snapshot.processes.clear();
        for (const auto& process : full.processes) {
            // Runs 0 and 1 see the writer alone and must find nothing. Run 2 sees the writer, the
            // stuck parent and its child, and must still report a single process.
            if (process.pid == writer || (run == 2 && (process.pid == stuck || process.pid == stuckChildren[0]))) {
                snapshot.processes.push_back(process);
            }
        }
        zorv::cli::StringSink out, err;
        cli::Console console{out, err};
        const int status = cli::killFrozenIn(console, false, snapshot);
        if (run < 2) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(out.text(), "No frozen or unresponsive apps detected.\n");
        } else {
            // zorv-state-helper has 17 characters, so the kernel's task name holds just
            // zorv-state-help. The exact comparison fails if the cut name is printed or if the
            // child is counted as well.
            EXPECT_EQ(status, 0) << out.text();
            // The name ps shows, widened from the kernel's 15-byte cut.
            EXPECT_EQ(out.text(), "Terminated 1 frozen process(es): zorv-state-helper.\n");
        }
    }
    EXPECT_TRUE(zorv::testing::waitUntil([stuck] { return zorv::testing::hasEnded(stuck); }));
    EXPECT_NE(zorv::testing::processStateLetter(writer), '\0');
    EXPECT_FALSE(zorv::testing::hasEnded(writer));
}

// The same pause at a scale where a limit on matches, on log entries or on the size of the output
// would show.
TEST(ZorvKillProcessCommands, FiveHundredMatchesArePausedAndLoggedEach) {
    clearState();
    NamedSleepers sleepers(500);
    auto pause = runTool({"pause", sleepers.name(), "--json"});
    ASSERT_EQ(pause.exitCode, 0) << pause.stderr;
    EXPECT_EQ((*json::parse(pause.stdout))["killedCount"], 500);
    // Each wait gets ten seconds instead of the helper's default.
    for (auto pid : sleepers.pids()) {
        EXPECT_TRUE(zorv::testing::waitUntil([pid] { return zorv::testing::processStateLetter(pid) == 'T'; },
                                             std::chrono::seconds(10)))
            << pid;
    }
    const auto log = killLog();
    ASSERT_EQ(log.size(), 500u);
    // The size check and the set work together. With 500 entries, one process logged twice would
    // leave at most 499 different ids, and the comparison with the started ids would fail.
    std::set<std::int32_t> logged;
    for (const auto& entry : log) {
        EXPECT_EQ(entry.action, KillAction::suspend);
        EXPECT_TRUE(entry.succeeded);
        logged.insert(entry.pid);
    }
    EXPECT_EQ(logged, std::set<std::int32_t>(sleepers.pids().begin(), sleepers.pids().end()));
}

// The kernel runs a script through its interpreter, so the executable is the shell's. The tool
// must nevertheless find the process by the name of the script file.
TEST(ZorvKillProcessCommands, AScriptIsFoundByTheNameItWasStartedAs) {
    clearState();
    zorv::testing::TemporaryFolder folder;
    // At most 3 + 5 + 3 = 11 characters, which fits the 15 bytes of a kernel task name. The test's
    // own id keeps parallel runs from matching each other's script.
    const std::string name = "zvk" + std::to_string(::getpid() % 100000) + "job";
    const auto script = folder / name;
    // The loop keeps the shell alive as the parent of each sleep, so the process that carries the
    // script's name does not turn into sleep.
    zorv::testing::writeFile(script, "#!/bin/sh\nwhile :; do sleep 60; done\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    StartedProcesses processes;
    const auto pid = processes.startInOwnSession(script.string());
    // A child exists only once the shell has read the script and begun its loop. Acting earlier
    // could meet the process before it had taken the script's name.
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::childPIDs(pid).size() == 1; }));

    auto pause = runTool({"pause", name});
    ASSERT_EQ(pause.exitCode, 0) << pause.stdout << pause.stderr;
    // An interpreter's process is named by its script, the interpreter beside it.
    EXPECT_EQ(pause.stdout, "Suspended " + name + " (sh) (PID " + std::to_string(pid) + ").\n");
    EXPECT_TRUE(zorv::testing::waitUntil([pid] { return zorv::testing::processStateLetter(pid) == 'T'; }));
    EXPECT_EQ(runTool({"resume", name}).exitCode, 0);
}

// A zombie has exited and takes no signal, so the only useful answer names the parent that has to
// collect it. The same sentence is expected from kill, in the log and from kill-frozen.
TEST(ZorvKillProcessCommands, AZombieIsReportedAsNotKillableWithItsParent) {
    clearState();
    // Asked for no sleepers, this only supplies an unused name, under which a copy of sleep is
    // then started as the parent.
    NamedSleepers parentProgram(0);
    zorv::testing::TemporaryFolder folder;
    const auto parentPath = folder / parentProgram.name();
    std::filesystem::copy_file("/bin/sleep", parentPath);
    StartedProcesses processes;
    // The shell starts a child and becomes the program that never collects it.
    const auto parent = processes.startShell("/bin/true & exec " + parentPath.string() + " 300");
    std::int32_t zombie = 0;
    ASSERT_TRUE(zorv::testing::waitUntil([&] {
        for (auto child : zorv::testing::childPIDs(parent)) {
            // Both states are needed: the child has exited, and the parent is asleep.
            if (zorv::testing::processStateLetter(child) == 'Z' && zorv::testing::processStateLetter(parent) == 'S') {
                zombie = child;
                return true;
            }
        }
        return false;
    }));
    const std::string expected = "true (PID " + std::to_string(zombie) +
                                 ") is a zombie: it has already exited and cannot be killed. Its parent " +
                                 parentProgram.name() + " (PID " + std::to_string(parent) + ") must collect it.";

    auto kill = runTool({"kill", std::to_string(zombie)});
    EXPECT_EQ(kill.exitCode, 1);
    EXPECT_EQ(kill.stdout, expected + "\n");
    auto log = killLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].succeeded);
    EXPECT_EQ(log[0].detail, expected);
    EXPECT_EQ(log[0].affectedCount, 0);

    // kill-frozen over a snapshot of the zombie alone: nothing counted, the reason shown.
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    auto full = service.captureSnapshot(95);
    ProcessSnapshot snapshot = full;
    snapshot.processes.clear();
    for (const auto& process : full.processes) {
        // The parent goes into the snapshot as well. It is named in the message, and the last
        // check shows that it was not ended in the zombie's place.
        if (process.pid == zombie || process.pid == parent) {
            snapshot.processes.push_back(process);
        }
    }
    ASSERT_EQ(snapshot.processes.size(), 2u);
    zorv::cli::StringSink out, err;
    cli::Console console{out, err};
    // Status 1, unlike the case without candidates: something was found here, but nothing could be
    // ended.
    EXPECT_EQ(cli::killFrozenIn(console, false, snapshot), 1);
    EXPECT_EQ(out.text(), "Could not terminate any frozen process.\n" + expected + "\n");
    EXPECT_EQ(zorv::testing::processStateLetter(parent), 'S');
}

// Listens on the session bus while the tool runs as a separate process. It needs a bus of its own,
// since an announcement from another program on a shared bus would be counted too.
TEST(ZorvKillProcessCommandsOnSessionBus, ASuccessfulActionAnnouncesTheChange) {
    if (std::getenv("ZORV_TEST_PRIVATE_BUS") == nullptr) {
        GTEST_SKIP() << "needs a private session bus";
    }
    clearState();
    NamedSleepers sleepers(1);
    int announcements = 0;
    // Subscribed before the tool runs, because a bus signal is not repeated for late listeners.
    // The returned object is held to the end of the test to keep the subscription.
    auto observation = platform::Announcements::system().observe(
        "com.vantorel.suite.datachanged.zorvkill", [&](const std::string&, const std::string&) { ++announcements; });
    ASSERT_NE(observation, nullptr);
    ASSERT_EQ(runTool({"pause", sleepers.name()}).exitCode, 0);
    EXPECT_EQ(runTool({"kill", "NoSuchProcessAnywhere42"}).exitCode, 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The callback runs only when the main context is iterated. FALSE makes each iteration return
    // at once, so the two-second deadline is checked even if no announcement arrives.
    while (announcements == 0 && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
    }
    EXPECT_EQ(announcements, 1);
}

// Gives the command a listing that was true when taken but is stale when used. For a process named
// by its id, having ended already is a failure with status 1 and must not be claimed as the tool's
// work.
TEST(ZorvKillProcessCommands, AProcessThatExitsBetweenListingAndActIsNotReportedAsDone) {
    clearState();
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    StartedProcesses processes;
    const auto pid = processes.start("/bin/sleep", {"300"});
    ASSERT_TRUE(zorv::testing::waitUntilAsleep(pid));
    // Has to be taken while the process is alive; the signal comes afterwards, and the command
    // works from this old listing.
    const auto full = service.captureSnapshot(95);
    ProcessSnapshot snapshot = full;
    snapshot.processes.clear();
    for (const auto& process : full.processes) {
        if (process.pid == pid) {
            snapshot.processes.push_back(process);
        }
    }
    ASSERT_EQ(snapshot.processes.size(), 1u);
    // It ends after the listing; its parent (this test) has not collected it yet.
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::hasEnded(pid); }));

    const auto who = "sleep (PID " + std::to_string(pid) + ")";
    // The verb has to fit the action: a late kill says "so it was not killed", a late pause "so it
    // was not paused".
    for (const auto& [action, verb] : std::vector<std::pair<KillAction, std::string>>{
             {KillAction::killTree, "killed"}, {KillAction::suspend, "paused"}}) {
        zorv::cli::StringSink out, err;
        cli::Console console{out, err};
        EXPECT_EQ(cli::processActionIn(console, std::to_string(pid), action, false, snapshot), 1);
        EXPECT_EQ(out.text(), who + " had already exited, so it was not " + verb + ".\n");
    }
    zorv::cli::StringSink out, err;
    cli::Console console{out, err};
    EXPECT_EQ(cli::processActionIn(console, std::to_string(pid), KillAction::killTree, true, snapshot), 1);
    const auto reply = *json::parse(out.text());
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["killedCount"], 0);
    // No particular number of entries is required here, only that none of them claims success or
    // an affected process.
    for (const auto& entry : killLog()) {
        EXPECT_FALSE(entry.succeeded);
        EXPECT_EQ(entry.affectedCount, 0);
    }
}

// Processes of the name that end on their own between the listing and the act are one quiet line, in
// no log entry; the others are acted on and logged as usual.
TEST(ZorvKillProcessCommands, MatchesThatEndedOnTheirOwnAreOneLineAndNoLogEntry) {
    clearState();
    NamedSleepers sleepers(4);
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    // Taken while all four are alive, so the listing matches four although just one is left when
    // the command acts.
    const auto snapshot = service.actSnapshot();
    const auto& pids = sleepers.pids();
    for (std::size_t index = 0; index < 3; ++index) {
        ASSERT_EQ(::kill(pids[index], SIGKILL), 0);
        ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::hasEnded(pids[index]); }));
    }
    zorv::cli::StringSink out, err;
    cli::Console console{out, err};
    // Status 0, because one match was really killed. The three that ended earlier do not turn the
    // result into a failure, unlike a single process given by its id.
    EXPECT_EQ(cli::processActionIn(console, sleepers.name(), KillAction::killTree, false, snapshot), 0) << out.text();
    // Builds the list in the order of the ids, with a comma before the second and third entries
    // only: "n (PID 1), n (PID 2), n (PID 3)".
    std::string ended;
    for (std::size_t index = 0; index < 3; ++index) {
        ended += std::string(index == 0 ? "" : ", ") + sleepers.name() + " (PID " + std::to_string(pids[index]) + ")";
    }
    EXPECT_EQ(out.text(), "Killed " + sleepers.name() +
                              " process tree (1 process).\n3 of the matching processes had "
                              "already ended on their own: " +
                              ended + ".\n");
    const auto log = killLog();
    ASSERT_EQ(log.size(), 1u);
    // The survivor has index 3, the one the loop above did not signal.
    EXPECT_EQ(log[0].pid, pids[3]);
    EXPECT_TRUE(log[0].succeeded);
}

// Looks for a real kernel thread in /proc and expects pause and kill to refuse it with its name
// and the reason.
TEST(ZorvKillProcessCommands, KernelThreadsAreRefusedByName) {
    // A kernel thread the kernel's thread starter made; the kernel ignores what is sent to it, so even a
    // fault here could not end it.
    std::int32_t thread = 0;
    std::string name;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // Names that are not numbers, such as self, give 0 and are dropped below together with
        // processes 1 and 2. A missing stat means that the process ended during the walk.
        const auto pid = std::atoi(entry.path().filename().c_str());
        const auto stat = platform::files::read(entry.path() / "stat");
        if (pid <= 2 || !stat) {
            continue;
        }
        // A task name may itself contain spaces or brackets, so the fields are counted from the
        // last closing bracket. In "12 (kswapd0) S 2" that is index 11, and close + 2 = 13 is the
        // S.
        const auto close = stat->rfind(')');
        std::istringstream fields(stat->substr(close + 2));
        std::string state;
        std::int64_t ppid = 0, group = 0, session = 0, terminal = 0, foreground = 0;
        std::uint64_t flags = 0;
        fields >> state >> ppid >> group >> session >> terminal >> foreground >> flags;
        if (ppid == 2 && (flags & 0x00200000) != 0) {
            thread = pid;
            // With the opening bracket at index 3 and the closing one at 11, this takes 11 - 3 - 1
            // = 7 characters from index 4: kswapd0.
            name = stat->substr(stat->find('(') + 1, close - stat->find('(') - 1);
            break;
        }
    }
    // In a container, for instance, /proc may list no kernel threads at all; then there is nothing
    // to test.
    if (thread == 0) {
        GTEST_SKIP() << "no kernel thread is visible here";
    }
    for (const std::string command : {"pause", "kill"}) {
        auto result = runTool({command, std::to_string(thread)});
        EXPECT_EQ(result.exitCode, 1) << command;
        EXPECT_NE(result.stdout.find(name + " (PID " + std::to_string(thread) + ") is a kernel thread"),
                  std::string::npos)
            << result.stdout << result.stderr;
    }
}

// In a process namespace of its own whose /proc is still the one above (root only), the tool reaches
// the process the table names, and only when that process is in its namespace; its own id is the one
// the table gives it.
TEST(ZorvKillProcessCommands, InAProcessNamespaceUnderTheOuterProcTheToolsWordIsTrue) {
    StartedProcesses processes;
    const auto outsider = processes.start("/bin/sleep", {"300"});
    ASSERT_TRUE(zorv::testing::waitUntilAsleep(outsider));
    // The namespace's first process outlives the sleeper: when it ends, so does everything in there.
    const auto unshare =
        processes.start("/usr/bin/unshare", {"-p", "-f", "/bin/sh", "-c", "/bin/sleep 300 & exec /bin/sleep 301"});
    std::int32_t inner = 0;
    std::int32_t innerSleeper = 0;
    // The result of the wait is not used; innerSleeper tells whether it worked. Without the rights
    // to make a namespace unshare has no child, innerSleeper stays 0 and the test is skipped. The
    // task name check makes sure the shell has already become sleep.
    zorv::testing::waitUntil([&] {
        const auto shells = zorv::testing::childPIDs(unshare);
        if (shells.size() != 1) {
            return false;
        }
        inner = shells[0];
        const auto sleepers = zorv::testing::childPIDs(inner);
        innerSleeper = sleepers.size() == 1 ? sleepers[0] : 0;
        return innerSleeper != 0 && zorv::testing::taskName(inner) == "sleep" &&
               zorv::testing::processStateLetter(innerSleeper) == 'S';
    });
    if (innerSleeper == 0) {
        GTEST_SKIP() << "no process namespace of the test's own here";
    }
    // Only the process namespace is entered, so /proc stays the outer one. The ids passed to the
    // tool are therefore outer ids, which differ from those used inside.
    auto inNamespace = [&](const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"-t", std::to_string(inner), "-p", ZORVKILL_BINARY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return ZorvProcessRunner::run("/usr/bin/nsenter", all, std::nullopt, std::nullopt, true);
    };

    auto outside = inNamespace({"kill", std::to_string(outsider)});
    EXPECT_EQ(outside.exitCode, 1) << outside.stdout << outside.stderr;
    EXPECT_NE(outside.stdout.find("it runs outside this program's process namespace"), std::string::npos)
        << outside.stdout;
    // Gives a signal sent by mistake time to take effect before the outsider is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(zorv::testing::hasEnded(outsider));

    // The tool as the namespace's first process: the table's process 1 is the outer one, not the tool.
    auto first = ZorvProcessRunner::run("/usr/bin/unshare", {"-p", "-f", ZORVKILL_BINARY, "pause", "1"}, std::nullopt,
                                        std::nullopt, true);
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_EQ(first.stdout.find("cannot terminate itself"), std::string::npos) << first.stdout;

    // The id given is the sleeper's number in the outer table. The kill can only succeed if the
    // tool turns it into the number that the namespace uses.
    auto own = inNamespace({"kill", std::to_string(innerSleeper)});
    EXPECT_EQ(own.exitCode, 0) << own.stdout << own.stderr;
    EXPECT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::hasEnded(innerSleeper); }));
}

// A target typed by the user is echoed in messages. Raw escape sequences could retitle or clear
// the terminal, so text output replaces them and JSON escapes them.
TEST(ZorvKillProcessCommands, EscapeBytesInTheTargetNeverReachTheOutputRaw) {
    // The literal is split because a hexadecimal escape takes in as many hex digits as follow:
    // without the break, the 1 would become part of \x9B.
    const std::string target = "x\x1b]0;T\a\x1b[2J\xC2\x9B"
                               "1m";
    auto text = runTool({"kill", target});
    EXPECT_EQ(text.exitCode, 1);
    // Each escape and bell byte becomes one question mark, and the two bytes C2 9B, a single
    // control character in UTF-8, become one as well.
    EXPECT_EQ(text.stderr, "No running process matched 'x?]0;T??[2J?1m'.\n");
    auto unknown = runTool({target});
    // Command words are lowered before they are compared, so the T and J of the target come back
    // as t and j.
    EXPECT_EQ(unknown.stderr, "Unknown command 'x?]0;t??[2j?1m'. Run 'zorvkill help'.\n");
    auto json = runTool({"pause", target, "--json"});
    // In JSON nothing is lost: the raw byte is absent from the output, yet parsing gives back the
    // exact target. The local variable does not hide the namespace in json::parse, since a name
    // before :: is looked up only among namespaces and types.
    EXPECT_EQ(json.stdout.find('\x1b'), std::string::npos) << json.stdout;
    EXPECT_EQ((*json::parse(json.stdout))["error"], "No running process matched '" + target + "'.");
}

// A program whose name and folder hold escape sequences: whatever the tool says of them, on either
// stream and through a pipe as well as to a terminal, carries no control character but its own line
// feeds and tabs.
TEST(ZorvKillProcessCommands, AProcessNamedWithEscapeBytesReachesTheOutputOnlyCleaned) {
    clearState();
    zorv::testing::TemporaryFolder folder;
    const std::string name = "zv\x1b]0;T\a\x1b[2J"; // within the kernel's 15 bytes of task name
    const std::string shown = "zv?]0;T??[2J";
    const auto program = folder / name;
    const auto workplace = folder / "w\x1b[31m\xC2\x9B";
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::create_directory(workplace);
    StartedProcesses processes;
    // The shell receives the program as $0 and the folder as $1. It changes into the folder and
    // then becomes the program, which thus keeps the folder in use as its working directory, as
    // the locks command needs.
    const auto pid =
        processes.start("/bin/sh", {"-c", "cd \"$1\" && exec \"$0\" 300", program.string(), workplace.string()});
    ASSERT_TRUE(zorv::testing::waitUntil(
        [&] { return zorv::testing::taskName(pid) == name && zorv::testing::processStateLetter(pid) == 'S'; }));

    // Finds control bytes below 0x20 except line feed and tab, the delete byte, and C2 followed by
    // 80 to 9F, the UTF-8 form of the upper control characters. The cast matters: where char is
    // signed, C2 is -62 and would count as below 0x20. A C2 at the very end is not read past.
    auto hasControlBytes = [](const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F ||
                (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(text[i + 1]) <= 0x9F)) {
                return true;
            }
        }
        return false;
    };
    // Each run shows the cleaned name, or the cleaned folder once nothing holds it open.
    auto check = [&](const std::vector<std::string>& arguments, const std::string& expected) {
        const auto result = runTool(arguments);
        // Both streams are joined, because some of these messages go to stdout and others to
        // stderr.
        const std::string said = result.stdout + result.stderr;
        EXPECT_FALSE(hasControlBytes(said)) << arguments[0] << ": " << said;
        EXPECT_NE(said.find(expected), std::string::npos) << arguments[0] << ": " << said;
    };
    check({"locks", workplace.string()}, "\t" + shown + "\t");
    // It shares the test's session, and a name reaches it all the same, as pkill would.
    check({"pause", name}, "Suspended " + shown);
    const std::string id = std::to_string(pid);
    check({"pause", id}, "Suspended " + shown);
    check({"resume", id}, "Resumed " + shown);
    // A runner already at nice +15 or more (nice -n 19) passes that on: then the tool says it leaves it.
    errno = 0;
    // -1 is a valid nice value as well as the error result of getpriority, so only errno, cleared
    // just before, tells the two apart.
    const int runnerNice = ::getpriority(PRIO_PROCESS, 0);
    check({"throttle", id}, errno == 0 && runnerNice >= 15 ? shown + " already runs at nice" : "Throttled " + shown);
    // It shares the test's process group, so unlock leaves it running and says why.
    check({"unlock", workplace.string()}, "Left " + shown);
    check({"kill", id}, "Killed " + shown);
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::hasEnded(pid); }));
    check({"locks", workplace.string()}, "w?[31m?'");
    check({"kill", name}, shown + " (PID"); // a zombie until the test collects it
}

// Inside a process namespace of its own: a state file whose guard list is null, given twice or of the
// wrong type spares the guarded process and stays byte for byte; a readable rule that keeps the
// program's executable guards it by that alone, under a name no display gave it.
TEST(ZorvKillProcessCommands, InAPrivateNamespaceTheGuardListHoldsOrFailsClosed) {
    // Runs a guarded copy of sleep in a private namespace and tries to kill it by name under five
    // state files. The kill must be refused for all five, with a reason that depends on whether
    // the file could be read.
    clearState();
    zorv::testing::TemporaryFolder folder;
    const std::string name = "zvkguard" + std::to_string(::getpid() % 10000);
    std::filesystem::copy_file("/bin/sleep", folder / name);
    // Symbolic links in the temporary path are resolved, because the rule's path is compared with
    // the resolved one that the kernel reports.
    const auto program = std::filesystem::canonical(folder / name); // as the kernel names the executable
    // The guarded program runs in a session of its own: a name never reaches the caller's session.
    const std::string script = zorv::testing::processWaitLines + R"sh(setsid "$1" 300 & pid=$!
waitfor $pid "$3" || { echo never-started; exit 0; }
"$2" kill "$3"; echo "exit=$?"
sleep 0.2
if runs $pid; then echo alive; else echo gone; fi
)sh";
    const auto file = KillHistoryAndGuardStore::defaultStorageURL();
    // Written only so that the state folder exists; the loop below replaces the file itself.
    KillHistoryAndGuardStore().appendLog({ZorvUUID::random(), std::chrono::system_clock::now(), "x", 1, std::nullopt,
                                          KillAction::forceKill, 1, true, "made the folder"});
    const std::string rule = R"({"id":"2F1A3B4C-5D6E-4F70-8192-A3B4C5D6E7F8","displayName":"Guarded",)"
                             R"("executableName":"Guarded App","executablePath":")" +
                             program.string() + R"("})";
    struct Case {
        std::string text;
        bool unreadable;
    };
    // In the second case the rule comes first and a null under the same key follows, so a parser
    // that keeps the last value would lose the rule. The fourth holds no rule for the program and
    // must still refuse, because its settings are unreadable.
    const Case cases[] = {
        {R"({"guardedRules":null,"logs":[]})", true},
        {R"({"guardedRules":[)" + rule + R"(],"guardedRules":null})", true},
        {R"({"guardedRules":{"0":)" + rule + "}}", true},
        {R"({"settings":null,"guardedRules":[]})", true},
        {R"({"guardedRules":[)" + rule + "]}", false},
    };
    for (const auto& c : cases) {
        zorv::testing::writeFile(file, c.text);
        const auto run = inPrivateProcessNamespace(script, {program.string(), ZORVKILL_BINARY, name});
        if (!run) {
            GTEST_SKIP() << "no process namespace with its own /proc here";
        }
        ASSERT_EQ(run->stdout.find("never-started"), std::string::npos) << run->stdout << run->stderr;
        // One check for both kinds of case: the tool failed, and the program was still running
        // afterwards.
        EXPECT_NE(run->stdout.find("exit=1\nalive"), std::string::npos) << c.text << "\n" << run->stdout << run->stderr;
        if (c.unreadable) {
            EXPECT_NE((run->stdout + run->stderr).find("cannot be read"), std::string::npos) << run->stdout;
            // Compared byte for byte, since saving a log entry over an unreadable file would
            // destroy the rules still in it.
            EXPECT_EQ(platform::files::read(file), c.text) << "the file is never rewritten";
        } else {
            EXPECT_NE((run->stdout + run->stderr).find("is in your Guard List"), std::string::npos) << run->stdout;
        }
    }
}

// Inside a process namespace of its own: a python run by nobody that names itself sshd is no critical
// process to root's tool, nor is the real dbus-daemon run by nobody; root's dbus-daemon is.
TEST(ZorvKillProcessCommands, InAPrivateNamespaceCriticalMeansTheSystemsProgramRunByTheSystem) {
    for (const char* needed : {"/usr/bin/python3", "/usr/bin/dbus-daemon", "/usr/bin/setpriv"}) {
        if (!std::filesystem::exists(needed)) {
            GTEST_SKIP() << needed << " is not installed";
        }
    }
    clearState();
    // nobody and env both replace themselves with the program they start, so $! is the id of the
    // program and not of a wrapper. The kills run in the order impostor, nobody's bus, root's bus,
    // and the codes and states are collected in the same order.
    const std::string script = zorv::testing::processWaitLines +
                               R"sh(nobody() { exec /usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
nobody /usr/bin/python3 -c 'import ctypes, time
ctypes.CDLL(None).prctl(15, b"sshd", 0, 0, 0)
time.sleep(300)' & impostor=$!
# Without the test's folders, which nobody may not enter.
bus="/usr/bin/env -i PATH=/usr/bin:/bin /usr/bin/dbus-daemon --session --nofork --nopidfile"
nobody $bus & nobodys=$!
$bus & roots=$!
waitfor $impostor sshd && waitfor $nobodys dbus-daemon && waitfor $roots dbus-daemon || { echo never-started; exit 0; }
codes=""
for pid in $impostor $nobodys $roots; do "$1" kill $pid; codes="$codes $?"; done
sleep 0.2
states=""
for pid in $impostor $nobodys $roots; do if runs $pid; then states="$states alive"; else states="$states gone"; fi; done
echo "codes:$codes"; echo "states:$states"
)sh";
    const auto run = inPrivateProcessNamespace(script, {ZORVKILL_BINARY});
    if (!run) {
        GTEST_SKIP() << "no process namespace with its own /proc here";
    }
    ASSERT_EQ(run->stdout.find("never-started"), std::string::npos) << run->stdout << run->stderr;
    // Read by position: the impostor and nobody's bus were killed with status 0 and are gone,
    // while root's bus was refused with status 1 and lives on.
    EXPECT_NE(run->stdout.find("codes: 0 0 1\nstates: gone gone alive\n"), std::string::npos)
        << run->stdout << run->stderr;
    EXPECT_NE(run->stdout.find("dbus-daemon is a critical system process and is protected."), std::string::npos)
        << run->stdout;
    EXPECT_EQ(run->stdout.find("sshd is a critical"), std::string::npos) << run->stdout;
}
