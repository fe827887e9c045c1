#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/FakeLineage.hpp"
#include "ZorvKillCore/Services/FakeLsof.hpp"
#include "ZorvKillCore/Services/FakeProcessActionPlatform.hpp"
#include "ZorvKillCore/Services/ProcessActionBatch.hpp"
#include "ZorvPlatform/Files.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zorv;
using namespace zorv::testing;
using platform::ProcessSignal;

namespace {

ProcessEntry entry(std::int32_t pid, std::string name, ProcessHealthState state = ProcessHealthState::healthy) {
    ProcessEntry process;
    process.pid = pid;
    process.ppid = 1;
    process.name = std::move(name);
    process.healthState = state;
    return ProcessEntry::make(process);
}

// A batch over fake processes 10 to 14 and a store in a folder of its own; "Guarded" is on the
// guard list.
struct BatchSetup {
    TemporaryFolder folder;
    std::shared_ptr<KillHistoryAndGuardStore> store = std::make_shared<KillHistoryAndGuardStore>(folder / "state.json");
    std::shared_ptr<FakeProcessControl> control = std::make_shared<FakeProcessControl>();
    ProcessSnapshot snapshot;
    // This program (14) was started by process 9, in a group and session of its own; every other
    // process stands apart from it, each alone.
    FakeLineage lineage;

    BatchSetup() {
        control->processes = {{10, {}}, {11, {}}, {12, {}}, {13, {}}, {14, {}}};
        store->addGuardRule(GuardedAppRule{ZorvUUID::random(), "Guarded", std::nullopt, "guarded"});
        auto critical = entry(13, "coreaudiod", ProcessHealthState::zombie);
        critical.isCriticalSystemProcess = true;
        auto own = entry(14, "zorvkill", ProcessHealthState::highLoad);
        own.isOwnProcess = true;
        snapshot.processes = {entry(10, "Hung", ProcessHealthState::notResponding),
                              entry(11, "Guarded", ProcessHealthState::highLoad), entry(12, "Calm"), critical, own};
        lineage.table[14] = {9, 9, 9};
        lineage.table[9] = {1, 9, 9};
        for (std::int32_t pid = 10; pid < 20; ++pid) {
            lineage.table.try_emplace(pid, platform::process::Lineage{1, pid, pid});
        }
    }

    ProcessActionBatch batch() const {
        ProcessActionPlatform platform;
        platform.processControl = control;
        platform.appLauncher = std::make_shared<FakeAppLauncher>();
        platform.adminPrompt = std::make_shared<FakeAdminPrompt>();
        return ProcessActionBatch(store, platform, lineage.familyOf(14));
    }

    std::vector<std::pair<std::string, bool>> loggedNewestFirst(KillAction action) const {
        std::vector<std::pair<std::string, bool>> lines;
        for (const auto& log : store->snapshot().logs) {
            EXPECT_EQ(log.action, action) << log.processName;
            lines.emplace_back(log.processName, log.succeeded);
        }
        return lines;
    }
};

} // namespace

TEST(ProcessActionBatch, KillFrozenTriesEveryCandidateUnderTheGuardListAndLogsEachAttempt) {
    BatchSetup setup;
    const auto result = setup.batch().killFrozen(setup.snapshot);

    ASSERT_EQ(result.attempts.size(), 2u);
    EXPECT_EQ(result.attempts[0].process.pid, 10);
    EXPECT_EQ(result.attempts[1].process.pid, 11);
    EXPECT_TRUE(result.attempts[1].result.blockedByProtection);
    EXPECT_EQ(result.successCount(), 1);
    EXPECT_EQ(result.succeededNames(), std::vector<std::string>{"Hung"});
    EXPECT_EQ(result.messages(), (std::vector<std::string>{"Killed Hung process tree (1 process).",
                                                           "Guarded is in your Guard List. Remove it from Guard "
                                                           "List to kill."}));
    EXPECT_EQ(setup.control->signalled(ProcessSignal::kill), std::vector<std::int32_t>{10});
    EXPECT_EQ(setup.loggedNewestFirst(KillAction::killTree),
              (std::vector<std::pair<std::string, bool>>{{"Guarded", false}, {"Hung", true}}));
}

TEST(ProcessActionBatch, ATargetActsOnEveryMatchAndNothingMatchedTouchesNothing) {
    BatchSetup setup;
    setup.snapshot.processes.push_back(entry(15, "calm"));
    setup.control->processes[15] = {};

    const auto none = setup.batch().actOnTarget("nobody", KillAction::suspend, setup.snapshot);
    EXPECT_TRUE(none.attempts.empty());
    EXPECT_TRUE(setup.store->snapshot().logs.empty());

    const auto paused = setup.batch().actOnTarget("CALM", KillAction::suspend, setup.snapshot);
    EXPECT_EQ(paused.successCount(), 2);
    EXPECT_EQ(setup.control->signalled(ProcessSignal::stop), (std::vector<std::int32_t>{12, 15}));

    const auto guarded = setup.batch().actOnTarget("11", KillAction::suspend, setup.snapshot);
    EXPECT_EQ(guarded.successCount(), 0);
    EXPECT_EQ(setup.loggedNewestFirst(KillAction::suspend),
              (std::vector<std::pair<std::string, bool>>{{"Guarded", false}, {"calm", true}, {"Calm", true}}));
}

// A name that more processes share than the kill log keeps: each tree's final word lands on its own
// attempt, and the log holds the newest attempts, the last one first.
TEST(ProcessActionBatch, ANameSharedByManyGivesEachAttemptItsOwnResultAndLogsTheNewest) {
    BatchSetup setup;
    const std::int32_t count = static_cast<std::int32_t>(KillHistoryAndGuardStore::maxLogEntries) + 10;
    for (std::int32_t pid = 100; pid < 100 + count; ++pid) {
        setup.control->processes[pid] = {};
        setup.snapshot.processes.push_back(entry(pid, "Many"));
        setup.lineage.table[pid] = {1, pid, pid};
    }

    const auto result = setup.batch().actOnTarget("many", KillAction::killTree, setup.snapshot);

    ASSERT_EQ(result.attempts.size(), static_cast<std::size_t>(count));
    for (std::int32_t index = 0; index < count; ++index) {
        const auto& attempt = result.attempts[static_cast<std::size_t>(index)];
        EXPECT_EQ(attempt.process.pid, 100 + index);
        EXPECT_EQ(attempt.result.rootPID, 100 + index);
        EXPECT_TRUE(attempt.result.succeeded) << attempt.result.message;
        EXPECT_EQ(attempt.result.affectedPIDs, std::vector<std::int32_t>{100 + index});
    }
    const auto logs = setup.store->snapshot().logs;
    ASSERT_EQ(logs.size(), KillHistoryAndGuardStore::maxLogEntries);
    EXPECT_EQ(logs.front().pid, 100 + count - 1);
    EXPECT_EQ(logs.back().pid, 110);
    EXPECT_TRUE(std::all_of(logs.begin(), logs.end(), [](const KillLogEntry& log) { return log.succeeded; }));
}

// A name never reaches the shell this program runs in, its pipeline or its session, as unlock never
// does; they are named as spared. A process id still reaches them.
TEST(ProcessActionBatch, ANameSparesOnlyWhatStartedThisProgramAndReachesItsGroupAndSession) {
    BatchSetup setup;
    // All called "sh": 15 is this program's parent (its shell) and 9 the shell's parent (its terminal);
    // 16 is a background job of the shell (its process group), 17 another job of the same terminal
    // (its session), 18 a program started by the terminal in the terminal's group, as a window manager
    // that starts programs without a new session leaves them, 19 stands apart, and 20 holds an id the
    // terminal had once, but started later.
    setup.lineage.table[14] = {15, 14, 15};
    setup.lineage.table[15] = {9, 15, 15};
    setup.lineage.table[16] = {15, 16, 15};
    setup.lineage.table[17] = {15, 17, 15};
    setup.lineage.table[18] = {9, 9, 9};
    setup.lineage.table[19] = {1, 19, 19};
    for (std::int32_t pid = 15; pid <= 19; ++pid) {
        setup.control->processes[pid] = {};
        setup.snapshot.processes.push_back(entry(pid, "sh"));
    }
    auto terminal = entry(9, "sh");
    terminal.startTime = 900;
    setup.snapshot.processes.push_back(terminal);
    setup.control->processes[9] = {900};
    const auto startTimes = [](std::int32_t pid) -> std::optional<std::uint64_t> {
        return pid == 9 ? std::optional<std::uint64_t>(900) : std::nullopt;
    };
    ProcessActionPlatform platform;
    platform.processControl = setup.control;
    platform.appLauncher = std::make_shared<FakeAppLauncher>();
    platform.adminPrompt = std::make_shared<FakeAdminPrompt>();
    const ProcessActionBatch batch(
        setup.store, platform,
        OwnProcessFamily(14, setup.lineage.lookup(), OwnProcessFamily::Reach::shellAndTerminal, startTimes));

    const auto byName = batch.actOnTarget("sh", KillAction::suspend, setup.snapshot);
    EXPECT_EQ(setup.control->signalled(ProcessSignal::stop), (std::vector<std::int32_t>{16, 17, 18, 19}));
    EXPECT_EQ(byName.successCount(), 4);
    EXPECT_EQ(byName.spared, (std::vector<SparedHolder>{{15, "sh", SparedHolderReason::ancestor},
                                                        {9, "sh", SparedHolderReason::ancestor}}));

    // The id of the terminal, listed with another start time, names a later process: it is reached.
    setup.snapshot.processes.back().startTime = 901;
    const auto reused = batch.actOnTarget("sh", KillAction::suspend, setup.snapshot);
    EXPECT_EQ(reused.spared, (std::vector<SparedHolder>{{15, "sh", SparedHolderReason::ancestor}}));

    const auto byID = batch.actOnTarget("15", KillAction::suspend, setup.snapshot);
    EXPECT_EQ(byID.successCount(), 1);
    EXPECT_TRUE(byID.spared.empty());
}

// One line and one log entry per target, with its final outcome: a target below another target is
// ended by that one's tree kill and says so, and the targets that had ended on their own before the act
// are kept apart, out of the log.
TEST(ProcessActionBatch, EachTargetGetsOneFinalEntryAndThoseThatEndedOnTheirOwnNone) {
    BatchSetup setup;
    // 30 runs 31 (both "worker"), 32 stands apart; 33 and 34 ended after the listing.
    for (std::int32_t pid = 30; pid <= 34; ++pid) {
        auto process = entry(pid, "worker");
        process.ppid = pid == 31 ? 30 : 1;
        setup.snapshot.processes.push_back(process);
        setup.control->processes[pid] = {};
        setup.control->processes[pid].alive = pid < 33;
    }

    const auto result = setup.batch().actOnTarget("worker", KillAction::killTree, setup.snapshot);
    ASSERT_EQ(result.attempts.size(), 3u);
    EXPECT_EQ(result.attempts[0].result.message, "Killed worker process tree (2 processes).");
    EXPECT_EQ(result.attempts[1].result.message, "Killed worker (PID 31) with the process tree of worker (PID 30).");
    EXPECT_EQ(result.attempts[2].result.message, "Killed worker process tree (1 process).");
    EXPECT_EQ(result.successCount(), 3);
    ASSERT_EQ(result.ended.size(), 2u);
    EXPECT_EQ(result.ended[0].process.pid, 33);
    EXPECT_TRUE(result.ended[1].result.targetEnded);
    // 31 took one SIGKILL, from its parent's tree kill.
    const auto killed = setup.control->signalled(ProcessSignal::kill);
    EXPECT_EQ(std::count(killed.begin(), killed.end(), 31), 1);
    EXPECT_EQ(setup.loggedNewestFirst(KillAction::killTree),
              (std::vector<std::pair<std::string, bool>>{{"worker", true}, {"worker", true}, {"worker", true}}));
}

TEST(ProcessActionBatch, ForceKillEachSkipsUnknownIdsAndIgnoresTheGuardList) {
    BatchSetup setup;
    const auto result = setup.batch().forceKillEach({12, 99, 11}, setup.snapshot);
    ASSERT_EQ(result.attempts.size(), 2u);
    EXPECT_EQ(result.successCount(), 2);
    EXPECT_EQ(setup.control->signalled(ProcessSignal::kill), (std::vector<std::int32_t>{11, 12}));
    EXPECT_EQ(setup.loggedNewestFirst(KillAction::forceKill),
              (std::vector<std::pair<std::string, bool>>{{"Calm", true}, {"Guarded", true}}));
}

TEST(ProcessActionBatch, UnlockEndsOnlyHoldersOutsideItsOwnSessionAndNeverLooksAtSystemFolders) {
    BatchSetup setup;
    TemporaryFolder listings;
    // Process 14 (this program) works in session 12, started by 12; 11 shares the session, 10 does not.
    writeFile(listings / "holds.txt", "COMMAND PID PPID USER FD TYPE DEVICE SIZE/OFF NODE NAME\n"
                                      "Hung     10  1 me 3r REG 254,0 0 7 /held\n"
                                      "Guarded  11  1 me 3r REG 254,0 0 7 /held\n"
                                      "Calm     12  1 me cwd DIR 254,0 0 7 /held\n"
                                      "Calm     12  1 me 4w REG 254,0 0 7 /held\n"
                                      "zorvkill 14 12 me 5r REG 254,0 0 7 /held\n");
    writeFile(listings / "held", "x");
    FakeLsof lsof({{"", listings / "holds.txt"}});
    FakeLineage lineage;
    lineage.table = {{14, {12, 14, 12}}, {12, {1, 12, 12}}, {11, {1, 11, 12}}, {10, {1, 10, 10}}};
    const PortAndLockScannerService scanner(lsof.executable(), lineage.familyOf(14));

    const auto result = setup.batch().unlockPath((listings / "held").string(), setup.snapshot, scanner);
    EXPECT_FALSE(result.refusedAs.has_value());
    EXPECT_EQ(result.holders, std::set<std::int32_t>{10});
    EXPECT_EQ(result.spared, (std::vector<SparedHolder>{{11, "Guarded", SparedHolderReason::session},
                                                        {12, "Calm", SparedHolderReason::ancestor}}));
    EXPECT_EQ(result.batch.successCount(), 1);
    EXPECT_EQ(setup.control->signalled(ProcessSignal::kill), std::vector<std::int32_t>{10});

    for (const std::string path : {"/", "/usr/", "/etc/../var"}) {
        const auto refused = setup.batch().unlockPath(path, setup.snapshot, scanner);
        EXPECT_EQ(refused.refusedAs, platform::host::SharedItem::sharedFolder) << path;
        EXPECT_TRUE(refused.holders.empty() && refused.spared.empty() && refused.batch.attempts.empty()) << path;
    }
    EXPECT_EQ(lsof.arguments().size(), 4u); // the lister ran once, for the first path only
    EXPECT_EQ(setup.control->signalled(ProcessSignal::kill), std::vector<std::int32_t>{10});
}

// One unlock of several paths ends each holder once and leaves what asked for it running, by id and
// start time (a later process under an asker's id is no asker). Limited to named holders, it ends those,
// as they were seen, and nothing else; with the guard list, a guarded holder is refused.
TEST(ProcessActionBatch, AnUnlockOfSeveralPathsEndsEachHolderOnceSparingWhatAskedAndOnlyWhatItNames) {
    BatchSetup setup;
    for (auto& process : setup.snapshot.processes) {
        process.startTime = static_cast<std::uint64_t>(process.pid) * 10;
        setup.control->processes[process.pid].startTime = process.startTime;
    }
    TemporaryFolder listings;
    const std::string header = "COMMAND PID PPID USER FD TYPE DEVICE SIZE/OFF NODE NAME\n";
    // 10 and 12 hold the first file; 12 and 11 the second.
    writeFile(listings / "first.txt", header + "Hung 10 1 me 3r REG 254,0 0 7 /first\n"
                                               "Calm 12 1 me 4r REG 254,0 0 7 /first\n");
    writeFile(listings / "second.txt", header + "Calm 12 1 me 5r REG 254,0 0 8 /second\n"
                                                "Guarded 11 1 me 3r REG 254,0 0 8 /second\n");
    writeFile(listings / "first", "x");
    writeFile(listings / "second", "x");
    FakeLsof lsof({{"first", listings / "first.txt"}, {"second", listings / "second.txt"}});
    const PortAndLockScannerService scanner(lsof.executable(), setup.lineage.familyOf(14));
    const auto pids = [](const std::vector<ProcessActionAttempt>& attempts) {
        std::vector<std::int32_t> tried;
        for (const auto& attempt : attempts) {
            tried.push_back(attempt.process.pid);
        }
        return tried;
    };

    UnlockRequest request;
    request.paths = {(listings / "first").string(), (listings / "second").string()};
    request.spare = {{11, 110}, {10, 101}};
    const auto unlocked = setup.batch().unlock(request, setup.snapshot, scanner);
    ASSERT_EQ(unlocked.looks.size(), 2u);
    EXPECT_EQ(unlocked.looks[0].holders, (std::set<std::int32_t>{10, 12}));
    EXPECT_EQ(unlocked.looks[1].holders, std::set<std::int32_t>{12});
    EXPECT_EQ(unlocked.spared, (std::vector<SparedHolder>{{11, "Guarded", SparedHolderReason::ancestor}}));
    EXPECT_EQ(pids(unlocked.batch.attempts), (std::vector<std::int32_t>{10, 12}));
    EXPECT_EQ(unlocked.batch.successCount(), 2);
    EXPECT_EQ(setup.control->signalled(ProcessSignal::kill), (std::vector<std::int32_t>{10, 12}));
    EXPECT_EQ(setup.loggedNewestFirst(KillAction::forceKill),
              (std::vector<std::pair<std::string, bool>>{{"Calm", true}, {"Hung", true}}));

    // Named alone, 12 as a later process under its id: only 11 is tried, and under the guard list refused.
    request.spare.clear();
    request.only = std::vector<platform::SeenProcess>{{11, 110}, {12, 121}};
    request.useGuardList = true;
    const auto guarded = setup.batch().unlock(request, setup.snapshot, scanner);
    EXPECT_TRUE(guarded.looks[0].holders.empty());
    EXPECT_EQ(pids(guarded.batch.attempts), std::vector<std::int32_t>{11});
    EXPECT_TRUE(guarded.batch.attempts[0].result.blockedByProtection);
    EXPECT_TRUE(guarded.spared.empty());
    request.useGuardList = false;
    const auto named = setup.batch().unlock(request, setup.snapshot, scanner);
    EXPECT_EQ(named.batch.successCount(), 1);
    EXPECT_EQ(setup.control->signalled(ProcessSignal::kill), (std::vector<std::int32_t>{10, 12, 11}));
}

// Short of descriptors part-way through the look (the file and /proc opened, no process's descriptors),
// the look for what holds a file says so and names no holder, so unlocking ends none of them; with
// descriptors to spare the same look finds the holder.
TEST(ProcessActionBatch, ALookForHoldersCutShortNamesNoneAndUnlockEndsNone) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizers need descriptors this test takes away";
#endif
#endif
    BatchSetup setup;
    const std::string held = (setup.folder / "held").string();
    writeFile(held, "x");
    StartedProcesses processes;
    const auto holder = processes.startInOwnSession("/bin/sh", {"-c", "exec /bin/sleep 300 < \"$0\"", held});
    ASSERT_TRUE(waitUntil([&] { return taskName(holder) == "sleep"; }));
    // The holder is this test's child: the scanner stands in for a program it did not start.
    FakeLineage lineage;
    lineage.table = {{14, {9, 9, 9}}, {9, {1, 9, 9}}, {holder, {1, holder, holder}}};
    const PortAndLockScannerService scanner(lineage.familyOf(14));
    const auto found = ProcessActionBatch::findUnlockHolders(held, setup.snapshot, scanner);
    EXPECT_EQ(found.readError, 0);
    EXPECT_TRUE(found.holders.contains(holder));

    const auto batch = setup.batch();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for two more descriptors: the file and /proc.
        const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowest);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(lowest + 2);
        if (lowest < 0 || ::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            ::_exit(2);
        }
        const auto result = batch.unlockPath(held, setup.snapshot, scanner);
        const bool said = result.readError == EMFILE && result.holders.empty() && result.batch.attempts.empty();
        ::_exit(said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the look cut short named holders or said nothing; 2: no limit was set";
}

TEST(ProcessActionBatch, ManyTreeKillsWaitOnceAndAZombieIsNeverCountedAsKilled) {
    BatchSetup setup;
    setup.snapshot.processes.clear();
    for (std::int32_t pid = 100; pid < 120; ++pid) {
        setup.control->processes[pid] = {};
        setup.snapshot.processes.push_back(entry(pid, "Stuck", ProcessHealthState::notResponding));
    }
    auto zombie = entry(120, "defunct", ProcessHealthState::zombie);
    zombie.ppid = 100;
    zombie.bsdState = "Z";
    setup.control->processes[120] = {};
    setup.snapshot.processes.push_back(zombie);

    const auto started = std::chrono::steady_clock::now();
    const auto result = setup.batch().killFrozen(setup.snapshot);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // One 60 ms wait for the whole batch, where each tree kill used to wait on its own (1.2 s here).
    EXPECT_LT(elapsed, std::chrono::milliseconds(900));
    ASSERT_EQ(result.attempts.size(), 21u);
    EXPECT_EQ(result.successCount(), 20);
    const auto names = result.succeededNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "defunct"), 0);
    const auto& undone = result.attempts.back().result;
    EXPECT_FALSE(undone.succeeded);
    EXPECT_TRUE(undone.affectedPIDs.empty());
    EXPECT_EQ(undone.message, "defunct (PID 120) is a zombie: it has already exited and cannot be killed. Its parent "
                              "Stuck (PID 100) must collect it.");
    const auto killed = setup.control->signalled(ProcessSignal::kill);
    EXPECT_EQ(std::count(killed.begin(), killed.end(), 120), 0);
    const auto logs = setup.store->snapshot().logs;
    ASSERT_EQ(logs.size(), 21u);
    EXPECT_EQ(logs.front().processName, "defunct");
    EXPECT_FALSE(logs.front().succeeded);
    EXPECT_TRUE(logs.back().succeeded);
}

// A name that matches a lone process and, after it, a tree: the lone one is killed at once and what it
// started just before is ended by the batch's last look, after the tree's second pass. Each attempt
// keeps its own final word, whichever order the two came back in.
TEST(ProcessActionBatch, ALoneTargetsLateChildIsPutToItsOwnAttemptBesideATreesSecondPass) {
    BatchSetup setup;
    auto lone = entry(100, "Same");
    lone.pgid = 100;
    auto tree = entry(101, "Same");
    auto kid = entry(102, "Kid");
    kid.ppid = 101;
    setup.snapshot.processes = {lone, tree, kid};
    setup.control->processes = {{100, {}}, {101, {}}, {102, {}}};
    setup.control->startsBeforeKill[100] = {{130, 100, 9, 100, "Same"}};

    ProcessActionPlatform platform;
    platform.processControl = setup.control;
    platform.appLauncher = std::make_shared<FakeAppLauncher>();
    platform.adminPrompt = std::make_shared<FakeAdminPrompt>();
    platform.describeProcesses = [](const std::vector<std::int32_t>& pids) {
        std::vector<ProcessEntry> named;
        for (auto pid : pids) {
            named.push_back(entry(pid, "Same"));
        }
        return named;
    };
    const auto result = ProcessActionBatch(setup.store, platform, setup.lineage.familyOf(14))
                            .actOnTarget("Same", KillAction::killTree, setup.snapshot);

    ASSERT_EQ(result.attempts.size(), 2u);
    const auto& first = result.attempts[0];
    const auto& second = result.attempts[1];
    EXPECT_EQ(first.process.pid, 100);
    EXPECT_EQ(first.result.affectedPIDs, (std::vector<std::int32_t>{100, 130})) << first.result.message;
    EXPECT_EQ(second.process.pid, 101);
    EXPECT_EQ(second.result.affectedPIDs, (std::vector<std::int32_t>{102, 101})) << second.result.message;
    const auto killed = setup.control->signalled(ProcessSignal::kill);
    EXPECT_NE(std::find(killed.begin(), killed.end(), 130), killed.end());
}

TEST(ProcessActionBatch, AnUnreadableGuardListRefusesWhatItCouldForbidAndLeavesTheFileAsItIs) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> plant;
    };
    const std::vector<Case> cases = {
        {"truncated", [](const auto& file) { writeFile(file, R"({"guardedRules":[{"executableName":"Gua)"); }},
        {"wrongly typed", [](const auto& file) { writeFile(file, R"({"guardedRules":{"executableName":"x"}})"); }},
        {"a link",
         [](const auto& file) {
             writeFile(file.parent_path() / "elsewhere.json", "{}");
             std::filesystem::create_symlink("elsewhere.json", file);
         }},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto file = folder / "state.json";
        c.plant(file);
        const auto before = platform::files::read(file);
        auto store = std::make_shared<KillHistoryAndGuardStore>(file);
        auto control = std::make_shared<FakeProcessControl>();
        control->processes = {{10, {}}, {11, {}}};
        ProcessActionPlatform platform;
        platform.processControl = control;
        platform.appLauncher = std::make_shared<FakeAppLauncher>();
        platform.adminPrompt = std::make_shared<FakeAdminPrompt>();
        FakeLineage lineage; // this program (14) stands apart from 10 and 11
        lineage.table = {{14, {9, 14, 14}}, {10, {1, 10, 10}}, {11, {1, 11, 11}}};
        const ProcessActionBatch batch(store, platform, lineage.familyOf(14));
        ProcessSnapshot snapshot;
        snapshot.processes = {entry(10, "Guarded", ProcessHealthState::notResponding), entry(11, "Calm")};

        for (auto action : {KillAction::killTree, KillAction::suspend, KillAction::throttleLowPriority}) {
            const auto refused = batch.actOnTarget("Guarded", action, snapshot);
            ASSERT_TRUE(refused.refusal.has_value()) << c.what;
            EXPECT_TRUE(refused.attempts.empty()) << c.what;
            EXPECT_NE(refused.refusal->find(file.string()), std::string::npos) << *refused.refusal;
            EXPECT_NE(refused.refusal->find("Fix the file, or remove it"), std::string::npos) << *refused.refusal;
        }
        EXPECT_TRUE(batch.killFrozen(snapshot).refusal.has_value()) << c.what;
        EXPECT_TRUE(control->delivered.empty()) << c.what;

        // Resuming is never forbidden by the guard list, and force-killing a port's or a file's holders
        // never consults it: both go ahead, but nothing replaces the file.
        EXPECT_EQ(batch.actOnTarget("Calm", KillAction::resume, snapshot).successCount(), 1) << c.what;
        EXPECT_EQ(batch.forceKillEach({11}, snapshot).successCount(), 1) << c.what;
        EXPECT_EQ(platform::files::read(file), before) << c.what;
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), c.what == std::string("a link")
                                                                    ? std::filesystem::file_type::symlink
                                                                    : std::filesystem::file_type::regular);
        // Mended by removing it: acting works again.
        std::filesystem::remove(file);
        const ProcessActionBatch mended(std::make_shared<KillHistoryAndGuardStore>(file), platform);
        EXPECT_FALSE(mended.actOnTarget("Guarded", KillAction::killTree, snapshot).refusal.has_value()) << c.what;
    }
}

TEST(ProcessActionBatch, UnlockRefusesDevicesKernelViewsAndSharedFoldersWithoutLookingForHolders) {
    BatchSetup setup;
    TemporaryFolder listings;
    FakeLsof lsof({{"", listings / "none.txt"}});
    writeFile(listings / "none.txt", "");
    FakeLineage lineage;
    const PortAndLockScannerService scanner(lsof.executable(), lineage.familyOf(14));
    using platform::host::SharedItem;
    std::filesystem::create_symlink("/dev/null", listings / "quiet");
    const std::vector<std::pair<std::string, SharedItem>> cases = {
        {"/dev/null", SharedItem::device},
        {(listings / "quiet").string(), SharedItem::device},
        {"/proc/self/status", SharedItem::kernelView},
        {"/tmp", SharedItem::sharedFolder},
        {"/tmp/../var/tmp", SharedItem::sharedFolder},
    };
    for (const auto& [path, kind] : cases) {
        const auto refused = setup.batch().unlockPath(path, setup.snapshot, scanner);
        EXPECT_EQ(refused.refusedAs, kind) << path;
        EXPECT_TRUE(refused.holders.empty() && refused.batch.attempts.empty()) << path;
    }
    EXPECT_TRUE(lsof.arguments().empty()); // the lister never ran
    EXPECT_TRUE(setup.control->delivered.empty());
}
