/*
 * Runs the process snapshot service against the live system: real processes are brought into a
 * known state, a pass is taken, and its entries are compared with what the test knows about them.
 * Children or StartedProcesses holds the processes, and find picks an entry out of a snapshot by
 * pid. Waiting comes before capturing, because a pass taken too early would meet a child in the
 * middle of its exec or before its stop took effect. Figures that keep moving, such as a CPU
 * share, are checked against bounds measured around the capture instead of fixed values.
 */
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKillCore/Services/ProcessTargeting.hpp"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zorv;
using namespace std::chrono_literals;

namespace {

// Children this test starts and ends itself; nothing else is ever signalled.
class Children {
public:
    // Runs on an early return from a failed ASSERT as well. SIGKILL also ends a child that SIGSTOP
    // has stopped, which a SIGTERM would not do until it was continued. The waitpid then reaps it;
    // for a child that is already a zombie the kill changes nothing and the wait alone clears it.
    ~Children() {
        for (pid_t pid : pids_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // The sleep ends by itself after 30 seconds even if the destructor never gets to run. The
    // _exit is reached when the exec fails, and unlike exit it does not run the exit handlers or
    // flush the buffers copied from the test process.
    pid_t sleeper() {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return keep(pid);
    }
    pid_t exited() {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::_exit(0);
        }
        // Wait for the exit without reaping, so the child stays a zombie.
        siginfo_t info{};
        ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
        return keep(pid);
    }
    // Idles until `go` is written to, then spins.
    pid_t spinnerAfter(int goFd, int closeFd) {
        // After the fork both processes hold both ends of the pipe. The child drops its copy of
        // the write end so that a parent which closes without writing gives it an end of file:
        // read then returns 0 and the child exits instead of blocking.
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(closeFd);
            char byte = 0;
            if (::read(goFd, &byte, 1) == 1) {
                // volatile makes each addition a real memory access, so the compiler cannot drop a
                // loop whose result nobody uses.
                volatile unsigned long counter = 0;
                while (true) {
                    counter = counter + 1;
                }
            }
            ::_exit(0);
        }
        return keep(pid);
    }

private:
    // A failed fork gives -1, which must not reach the list: kill(-1, SIGKILL) in the destructor
    // would signal every process this user may signal. The value is still returned, so the
    // caller's ASSERT_GT sees the failure.
    pid_t keep(pid_t pid) {
        if (pid > 0) {
            pids_.push_back(pid);
        }
        return pid;
    }
    std::vector<pid_t> pids_;
};

// The pointer leads into the snapshot's own vector, so the snapshot has to outlive it; the tests
// keep theirs in a named variable. A pid that is not listed gives null, which the callers check
// before they read a field.
const ProcessEntry* find(const ProcessSnapshot& snapshot, pid_t pid) {
    auto found = std::find_if(snapshot.processes.begin(), snapshot.processes.end(),
                              [&](const auto& entry) { return entry.pid == pid; });
    return found == snapshot.processes.end() ? nullptr : &*found;
}

} // namespace

TEST(ProcessSnapshotLive, FindsItsOwnChildrenWithTheirStates) {
    Children children;
    const pid_t sleeper = children.sleeper();
    const pid_t stopped = children.sleeper();
    ASSERT_GT(sleeper, 0);
    ASSERT_GT(stopped, 0);
    // Both must have finished their exec and settled into their sleep before they are looked at.
    ASSERT_TRUE(zorv::testing::waitUntilAsleep(sleeper));
    ASSERT_TRUE(zorv::testing::waitUntilAsleep(stopped));
    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
    int status = 0;
    // kill returns before the stop has necessarily happened. With WUNTRACED the wait returns once
    // the child has really stopped; without it the call would block until the sleep ended.
    ASSERT_EQ(::waitpid(stopped, &status, WUNTRACED), stopped);
    const pid_t zombie = children.exited();
    ASSERT_GT(zombie, 0);

    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    auto snapshot = service.captureSnapshot(95);

    std::set<int32_t> seen;
    for (const auto& entry : snapshot.processes) {
        // insert reports false in second when the pid is already in the set, so the check names
        // the pid that came twice.
        EXPECT_TRUE(seen.insert(entry.pid).second) << "pid listed twice: " << entry.pid;
    }
    // The counts are nested: an unresponsive process is also a problematic one, and a problematic
    // one is also listed.
    EXPECT_LE(snapshot.unresponsiveCount, snapshot.problematicCount);
    EXPECT_LE(snapshot.problematicCount, static_cast<int64_t>(snapshot.processes.size()));
    EXPECT_GT(snapshot.totalMemoryBytes, 0);
    EXPECT_LE(snapshot.usedMemoryBytes, snapshot.totalMemoryBytes);

    const auto* self = find(snapshot, ::getpid());
    ASSERT_NE(self, nullptr);
    EXPECT_TRUE(self->isOwnProcess);
    EXPECT_TRUE(self->isOwnedByCurrentUser);
    // The sleeper, the stopped child and the zombie make three. It is a lower bound, because the
    // test process may have other descendants.
    EXPECT_GE(self->childCount, 3);

    const auto* plain = find(snapshot, sleeper);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->ppid, ::getpid());
    EXPECT_EQ(plain->name, "sleep");
    // Just the last component is compared, since /bin can be a link to /usr/bin: /usr/bin/sleep
    // and /bin/sleep both give /sleep.
    EXPECT_EQ(plain->executablePath.substr(plain->executablePath.rfind('/')), "/sleep");
    // The state may carry further letters after the first, as in S+, so the comparison stops after
    // one character.
    EXPECT_EQ(plain->bsdState.substr(0, 1), "S");
    EXPECT_EQ(plain->healthState, ProcessHealthState::healthy);
    EXPECT_GT(plain->memoryBytes, 0);
    EXPECT_GT(plain->startTime, 0u);

    const auto* paused = find(snapshot, stopped);
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->bsdState.substr(0, 1), "T");
    EXPECT_EQ(paused->healthState, ProcessHealthState::stopped);
    EXPECT_TRUE(paused->isStopped());

    const auto* dead = find(snapshot, zombie);
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->ppid, ::getpid());
    EXPECT_EQ(dead->healthState, ProcessHealthState::zombie);
    EXPECT_EQ(dead->threadCount, 1);
}

TEST(ProcessSnapshotLive, CPUShareIsTheRecentOneFromTheSecondPassOn) {
    // A spinner that works, then is stopped, then works again. Each phase is waited for by the CPU
    // time it used, so a loaded or low-priority runner only makes the test slower.
    Children children;
    // go[0] is the read end and go[1] the write end. The byte written below starts the work, after
    // the fork has been checked.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t spinner = children.spinnerAfter(go[0], go[1]);
    ASSERT_GT(spinner, 0);
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::cpuSecondsOf(spinner) >= 0.3; }, 60s));
    ASSERT_EQ(::kill(spinner, SIGSTOP), 0);
    // The stop has to be in effect before the first pass. A spinner still running for a moment
    // after that pass would use CPU time between the two passes, and the second share would not be
    // exactly 0.
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::processStateLetter(spinner) == 'T'; }));

    using Clock = std::chrono::steady_clock;
    auto seconds = [](auto duration) { return std::chrono::duration<double>(duration).count(); };
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    // A first pass knows no earlier one: the share over the process's life, which its work made more than nothing.
    const auto first = service.captureSnapshot(95);
    const auto* worked = find(first, spinner);
    ASSERT_NE(worked, nullptr);
    EXPECT_GT(worked->cpuPercent, 0);

    // Stopped between two passes: it used nothing since the first, whatever it used before.
    std::this_thread::sleep_for(200ms);
    // The clock is read on both sides of this pass and of the third one, because the moment at
    // which a pass reads the table is not visible from outside.
    const auto beforeSecond = Clock::now();
    const auto second = service.captureSnapshot(95);
    const auto afterSecond = Clock::now();
    const auto* stopped = find(second, spinner);
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(stopped->cpuPercent, 0);
    // At least 0.3 seconds had been used before the stop; asking for 0.25 leaves room for
    // different rounding in the two readings.
    EXPECT_GT(stopped->cumulativeCPUSeconds, 0.25);

    // Working again: the CPU time used between the passes over the time between them. Each pass reads
    // the table somewhere inside its call, which bounds the time between the two readings.
    ASSERT_EQ(::kill(spinner, SIGCONT), 0);
    // The wait below runs until 0.2 seconds of CPU time have been added to this value, ten times
    // the tick allowance used in the bounds.
    const double resumedAt = zorv::testing::cpuSecondsOf(spinner);
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::cpuSecondsOf(spinner) >= resumedAt + 0.2; }, 60s));
    const auto beforeThird = Clock::now();
    // Both amounts start from the total of the second pass, the same start the service's third
    // share has. One is taken before the capture and one after it, so the true amount lies between
    // them.
    const double usedBefore = zorv::testing::cpuSecondsOf(spinner) - stopped->cumulativeCPUSeconds;
    const auto third = service.captureSnapshot(95);
    const double usedAfter = zorv::testing::cpuSecondsOf(spinner) - stopped->cumulativeCPUSeconds;
    const auto afterThird = Clock::now();
    const auto* busy = find(third, spinner);
    ASSERT_NE(busy, nullptr);
    const double tick = 0.02; // the kernel counts CPU time in clock ticks
    // The smallest share is the least work over the longest interval, the largest the most work
    // over the shortest. With 0.20 and 0.21 seconds used and intervals of 0.30 and 0.25 seconds,
    // the bounds are 100 * 0.18 / 0.30 = 60 and 100 * 0.23 / 0.25 = 92.
    EXPECT_GE(busy->cpuPercent, 100 * (usedBefore - tick) / seconds(afterThird - beforeSecond));
    EXPECT_LE(busy->cpuPercent, 100 * (usedAfter + tick) / seconds(beforeThird - afterSecond));
    EXPECT_GT(busy->cpuPercent, 0);
}

TEST(ProcessSnapshotLive, OnlyAProcessThatStaysStuckOrHasNoThreadLeftIsTroubled) {
    zorv::testing::StartedProcesses processes;
    zorv::testing::TemporaryFolder folder;
    const auto held = processes.start(ZORV_STATE_HELPER, {"vfork-wait"});
    const auto leaderless = processes.start(ZORV_STATE_HELPER, {"leader-exit"});
    // Short synchronous writes: many brief uninterruptible waits, and steady progress.
    const auto writer = processes.start("/bin/dd", {"if=/dev/zero", "of=" + (folder / "out").string(), "bs=4k",
                                                    "count=1000000", "oflag=sync", "status=none"});
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::processStateLetter(held) == 'D'; }));
    // The letter describes the first thread, which has ended, while other threads keep the process
    // going. That is why the loop below expects this process to be healthy although it reads as Z
    // here.
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::processStateLetter(leaderless) == 'Z'; }));

    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    bool writerSeenWaiting = false;
    // At least three passes run, so an answer that changes once the service has earlier readings
    // would show. After that the loop ends as soon as the writer has been met in a wait, or after
    // ten passes.
    for (int pass = 0; pass < 10; ++pass) {
        const auto snapshot = service.captureSnapshot(95);
        const auto* stuck = find(snapshot, held);
        ASSERT_NE(stuck, nullptr);
        EXPECT_EQ(stuck->healthState, ProcessHealthState::uninterruptible);
        const auto* threads = find(snapshot, leaderless);
        ASSERT_NE(threads, nullptr);
        EXPECT_EQ(threads->healthState, ProcessHealthState::healthy) << threads->bsdState;
        const auto* busy = find(snapshot, writer);
        ASSERT_NE(busy, nullptr);
        EXPECT_EQ(busy->healthState, ProcessHealthState::healthy) << busy->bsdState;
        // The system's D appears as U in bsdState. Meeting the writer with a U while its health is
        // still healthy is the case of interest: a brief wait must not count as being stuck.
        writerSeenWaiting = writerSeenWaiting || busy->bsdState.find('U') != std::string::npos;

        std::vector<int32_t> troubled;
        for (const auto& process : ProcessTargeting::troubledProcesses(snapshot)) {
            troubled.push_back(process.pid);
        }
        EXPECT_NE(std::find(troubled.begin(), troubled.end(), held), troubled.end());
        EXPECT_EQ(std::find(troubled.begin(), troubled.end(), leaderless), troubled.end());
        EXPECT_EQ(std::find(troubled.begin(), troubled.end(), writer), troubled.end());
        if (writerSeenWaiting && pass >= 2) {
            break;
        }
    }
    // Not a condition of the test (storage may be fast), but a note when the case was not met.
    if (!writerSeenWaiting) {
        std::cout << "note: the writer was never caught in an uninterruptible wait\n";
    }
}

TEST(ProcessSnapshotLive, ATroubledSnapshotGivesTheTroubledAndWhatRunsBelowThemAsAWholeOneDoes) {
    zorv::testing::StartedProcesses processes;
    const auto held = processes.start(ZORV_STATE_HELPER, {"vfork-wait"});
    ASSERT_TRUE(zorv::testing::waitUntil(
        [&] { return zorv::testing::processStateLetter(held) == 'D' && zorv::testing::childPIDs(held).size() == 1; }));
    // The wait above asked for exactly one child, so front() has an element to return.
    const auto below = zorv::testing::childPIDs(held).front();

    // Two services are used, so neither pass has an earlier one to compare with. The false leaves
    // the disk counters out of the whole snapshot, which would otherwise differ from the troubled
    // one for a reason not tested here.
    const auto whole =
        ProcessSnapshotService(std::make_shared<UnresponsiveDetectorService>()).captureSnapshot(95, false);
    const auto troubled =
        ProcessSnapshotService(std::make_shared<UnresponsiveDetectorService>()).captureTroubledSnapshot(95);
    for (const auto pid : {held, below}) {
        const auto* expected = find(whole, pid);
        const auto* actual = find(troubled, pid);
        ASSERT_NE(expected, nullptr) << pid;
        ASSERT_NE(actual, nullptr) << pid;
        // What frozen shows and acts on; the CPU figures and the elapsed time belong to each pass's moment.
        EXPECT_EQ(actual->name, expected->name) << pid;
        EXPECT_EQ(actual->executablePath, expected->executablePath) << pid;
        EXPECT_EQ(actual->userName, expected->userName) << pid;
        EXPECT_EQ(actual->bsdState, expected->bsdState) << pid;
        EXPECT_EQ(actual->healthState, expected->healthState) << pid;
        EXPECT_EQ(actual->memoryBytes, expected->memoryBytes) << pid;
        EXPECT_EQ(actual->treeMemoryBytes, expected->treeMemoryBytes) << pid;
        EXPECT_EQ(actual->childCount, expected->childCount) << pid;
        EXPECT_EQ(actual->threadCount, expected->threadCount) << pid;
        EXPECT_EQ(actual->energyWakeups, expected->energyWakeups) << pid;
        EXPECT_EQ(actual->isCriticalSystemProcess, expected->isCriticalSystemProcess) << pid;
    }
    EXPECT_EQ(find(troubled, held)->healthState, ProcessHealthState::uninterruptible);
    EXPECT_EQ(find(troubled, held)->childCount, 1);
    EXPECT_EQ(find(troubled, held)->treeMemoryBytes, find(whole, held)->treeMemoryBytes);
}

TEST(ProcessSnapshotLive, AUsageListingAndAnActPassNameAndMeasureAsAWholeSnapshotDoes) {
    Children children;
    const pid_t sleeper = children.sleeper();
    ASSERT_GT(sleeper, 0);
    ASSERT_TRUE(zorv::testing::waitUntilAsleep(sleeper));
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    const auto whole = service.captureSnapshot(95);
    // The listing comes as a bare vector; putting it into a snapshot lets find search it like the
    // others.
    const auto usage = ProcessSnapshot{.processes = service.usageListing(false)};
    const auto act = service.actSnapshot();
    const auto* full = find(whole, sleeper);
    const auto* listed = find(usage, sleeper);
    const auto* acted = find(act, sleeper);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(acted, nullptr);
    for (const auto* entry : {listed, acted}) {
        EXPECT_EQ(entry->name, full->name);
        EXPECT_EQ(entry->executablePath, full->executablePath);
        EXPECT_EQ(entry->ppid, full->ppid);
        EXPECT_EQ(entry->startTime, full->startTime);
        EXPECT_EQ(entry->bsdState, full->bsdState);
        // Exact equality works because a sleeping process uses no CPU time between the three
        // passes.
        EXPECT_EQ(entry->cumulativeCPUSeconds, full->cumulativeCPUSeconds);
    }
    // The listing measures the footprint, not the disk; the act pass knows the critical marks.
    EXPECT_EQ(listed->memoryBytes, full->memoryBytes);
    EXPECT_EQ(listed->diskReadBytes, 0);
    const auto* first = find(act, 1);
    // Process 1 can be absent from the listing, for instance where /proc hides other users'
    // processes, so its mark is checked if it is there.
    if (first != nullptr) {
        EXPECT_TRUE(first->isCriticalSystemProcess);
    }
    const auto [read, written] = service.diskBytesOf({sleeper, ::getpid()});
    EXPECT_GE(read, 0);
    EXPECT_GE(written, 0);
}
