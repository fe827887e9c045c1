#include "Support/ProcessTreeSupport.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/ProcessControl.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zorv;
using namespace zorv::testing;
using platform::ProcessSignal;

namespace {

// A process id that was just used and is free again: a child that ran, ended and was reaped.
std::int32_t reapedProcessID() {
    auto child = platform::ChildProcess::spawn({"/bin/true", {}, std::nullopt, std::nullopt});
    const int pid = child->pid();
    child->wait();
    return pid;
}

} // namespace

TEST(ProcessControl, StopsAndContinuesARealProcess) {
    StartedProcesses processes;
    const auto pid = processes.start("/bin/sleep", {"30"});
    auto control = platform::makeProcessControl();

    EXPECT_TRUE(control->sendSignal(pid, ProcessSignal::stop, 0).succeeded());
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'T'; })) << processStateLetter(pid);

    EXPECT_TRUE(control->sendSignal(pid, ProcessSignal::continueRunning, 0).succeeded());
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'S'; })) << processStateLetter(pid);
    EXPECT_TRUE(control->isAlive(pid));
}

TEST(ProcessControl, KillAndTerminateEndARealProcess) {
    for (ProcessSignal signal : {ProcessSignal::kill, ProcessSignal::terminate}) {
        StartedProcesses processes;
        const auto pid = processes.start("/bin/sleep", {"30"});
        auto control = platform::makeProcessControl();
        EXPECT_EQ(control->sendSignal(pid, signal, 0), platform::ProcessCallResult{});
        EXPECT_TRUE(waitUntil([&] { return hasEnded(pid); })) << static_cast<int>(signal);
    }
}

TEST(ProcessControl, ReportsTheSystemErrorAndRefusesGroupWideIDs) {
    auto control = platform::makeProcessControl();
    const auto gone = reapedProcessID();

    const auto missing = control->sendSignal(gone, ProcessSignal::kill, 0);
    EXPECT_EQ(missing.errorNumber, ESRCH);
    EXPECT_FALSE(missing.errorText.empty());
    EXPECT_EQ(control->setPriority(gone, 5, 0).errorNumber, ESRCH);
    EXPECT_FALSE(control->isAlive(gone));
    EXPECT_EQ(control->startTime(gone), std::nullopt);

    // 0 and -1 would reach this program's process group or every process; 0 would also renice this
    // program. None of them may reach the system.
    for (std::int32_t pid : {0, -1}) {
        EXPECT_EQ(control->sendSignal(pid, ProcessSignal::stop, 0).errorNumber, EINVAL) << pid;
        EXPECT_EQ(control->setPriority(pid, 10, 0).errorNumber, EINVAL) << pid;
        EXPECT_FALSE(control->isAlive(pid)) << pid;
    }
    EXPECT_EQ(control->ownProcessID(), static_cast<std::int32_t>(::getpid()));
    EXPECT_EQ(platform::host::ownProcessID(), control->ownProcessID());
    EXPECT_EQ(platform::host::parentProcessID(), static_cast<std::int32_t>(::getppid()));
    EXPECT_TRUE(control->isAlive(1)); // exists, whether or not it may be signalled
}

// The id is kept between acts; a forked child must still know itself by its own, or it would refuse to
// act on its parent and take itself for another process.
TEST(ProcessControl, AForkedChildKnowsItsOwnProcessID) {
    auto control = platform::makeProcessControl();
    ASSERT_EQ(control->ownProcessID(), static_cast<std::int32_t>(::getpid()));
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::int32_t ids[2] = {control->ownProcessID(), static_cast<std::int32_t>(::getpid())};
        const bool written = ::write(answer[1], ids, sizeof ids) == static_cast<ssize_t>(sizeof ids);
        ::_exit(written ? 0 : 1);
    }
    ::close(answer[1]);
    std::int32_t ids[2] = {0, 0};
    const ssize_t got = ::read(answer[0], ids, sizeof ids);
    ::close(answer[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof ids));
    EXPECT_EQ(ids[1], child);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(control->ownProcessID(), static_cast<std::int32_t>(::getpid()));
}

TEST(ProcessControl, SetsThePriorityOfEveryThread) {
    StartedProcesses processes;
    const auto pid = processes.start(ZORV_THREADED_SLEEPER, {"3"});
    ASSERT_TRUE(waitUntil([&] { return threadNiceValues(pid).size() == 4; }));
    auto control = platform::makeProcessControl();

    // The child starts at this program's nice value; raising it needs no privilege.
    const int raised = std::max(15, ownNiceValue());
    ASSERT_TRUE(control->setPriority(pid, raised, 0).succeeded());
    EXPECT_EQ(threadNiceValues(pid), std::vector<int>(4, raised));

    // Lowering the nice value again takes root (or a nice limit that allows it).
    const auto restored = control->setPriority(pid, 0, 0);
    if (::geteuid() == 0) {
        EXPECT_TRUE(restored.succeeded()) << restored.errorText;
        EXPECT_EQ(threadNiceValues(pid), std::vector<int>(4, 0));
    } else {
        EXPECT_TRUE(restored.errorNumber == EACCES || restored.errorNumber == EPERM) << restored.errorText;
    }
}

TEST(ProcessControl, ActsOnlyOnTheProcessThatStartedAtTheExpectedTime) {
    StartedProcesses processes;
    const auto pid = processes.start("/bin/sleep", {"30"});
    auto control = platform::makeProcessControl();
    const auto started = control->startTime(pid);
    ASSERT_TRUE(started.has_value());
    const auto niceBefore = threadNiceValues(pid);
    ASSERT_TRUE(waitUntilAsleep(pid));

    // A snapshot taken before this id was handed out saw another process under it.
    EXPECT_EQ(control->sendSignal(pid, ProcessSignal::stop, *started + 7).errorNumber, ESRCH);
    EXPECT_EQ(control->setPriority(pid, std::max(12, ownNiceValue()), *started + 7).errorNumber, ESRCH);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(processStateLetter(pid), 'S');
    EXPECT_EQ(threadNiceValues(pid), niceBefore);

    const int raised = std::max(12, ownNiceValue());
    EXPECT_TRUE(control->setPriority(pid, raised, *started).succeeded());
    EXPECT_EQ(threadNiceValues(pid), std::vector<int>{raised});
    EXPECT_TRUE(control->sendSignal(pid, ProcessSignal::stop, *started).succeeded());
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'T'; }));
}

namespace {

std::size_t openDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

} // namespace

// Signals sent while a hold lives go to the processes it checked or to none, and ending the hold lets
// every handle go.
TEST(ProcessControl, AHoldKeepsToTheProcessesItChecked) {
    StartedProcesses processes;
    const auto shell = processes.startShell("/bin/sleep 30 & /bin/sleep 30 & /bin/sleep 30 & wait");
    const auto children = processes.waitForChildren(shell, 3);
    ASSERT_EQ(children.size(), 3u);
    auto control = platform::makeProcessControl();
    std::vector<std::uint64_t> started;
    for (auto pid : children) {
        ASSERT_TRUE(waitUntilAsleep(pid));
        started.push_back(control->startTime(pid).value_or(0));
        ASSERT_NE(started.back(), 0u);
    }
    // A child its parent never collects: once it exits it stays a zombie.
    const auto parent = processes.startShell("/bin/sleep 1 & exec /bin/sleep 30");
    const auto shortLived = processes.waitForChildren(parent, 1);
    ASSERT_EQ(shortLived.size(), 1u);
    const auto shortStarted = control->startTime(shortLived[0]).value_or(0);
    const auto openBefore = openDescriptorCount();
    {
        const auto hold = control->holdForSignals({{children[0], started[0]},
                                                   {children[1], started[1] + 7},
                                                   {children[2], started[2]},
                                                   {shortLived[0], shortStarted}});
        ASSERT_NE(hold, nullptr);
        // Held, then exited on its own and not yet collected: it takes no signal either.
        ASSERT_TRUE(waitUntil([&] { return processStateLetter(shortLived[0]) == 'Z'; }));
        EXPECT_EQ(control->sendSignal(shortLived[0], ProcessSignal::kill, shortStarted).errorNumber, ESRCH);
        // Held, then ended by another hand and collected: nothing takes the signal.
        ASSERT_EQ(::kill(children[0], SIGKILL), 0);
        ASSERT_TRUE(waitUntil([&] { return processStateLetter(children[0]) == '\0'; }));
        EXPECT_EQ(control->sendSignal(children[0], ProcessSignal::kill, started[0]).errorNumber, ESRCH);
        // Seen with another start time: not held, and not reached.
        EXPECT_EQ(control->sendSignal(children[1], ProcessSignal::stop, started[1] + 7).errorNumber, ESRCH);
        EXPECT_TRUE(control->sendSignal(children[1], ProcessSignal::stop, started[1]).succeeded());
        EXPECT_TRUE(control->sendSignal(children[2], ProcessSignal::stop, started[2]).succeeded());
        for (auto pid : {children[1], children[2]}) {
            EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'T'; })) << pid;
        }
    }
    EXPECT_EQ(openDescriptorCount(), openBefore);
    EXPECT_TRUE(control->sendSignal(children[2], ProcessSignal::continueRunning, started[2]).succeeded());
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(children[2]) == 'S'; }));
}

TEST(ProcessControl, AnExitedProcessTakesNoSignalAndKernelThreadsAreToldApart) {
    StartedProcesses processes;
    // The shell starts a child and becomes a program that never collects it.
    const auto parent = processes.startShell("/bin/true & exec /bin/sleep 30");
    std::int32_t zombie = 0;
    ASSERT_TRUE(waitUntil([&] {
        for (auto child : childPIDs(parent)) {
            if (processStateLetter(child) == 'Z') {
                zombie = child;
                return true;
            }
        }
        return false;
    }));
    auto control = platform::makeProcessControl();
    EXPECT_TRUE(control->isAlive(zombie)) << "it exists until it is collected";
    EXPECT_EQ(control->sendSignal(zombie, ProcessSignal::kill, 0).errorNumber, ESRCH);
    EXPECT_EQ(control->sendSignal(zombie, ProcessSignal::stop, 0).errorNumber, ESRCH);

    EXPECT_FALSE(control->isKernelThread(parent));
    EXPECT_FALSE(control->isKernelThread(zombie));
    EXPECT_FALSE(control->isKernelThread(::getpid()));
    if (const auto name = processStateLetter(2) != '\0' ? taskName(2) : std::string(); name == "kthreadd") {
        EXPECT_TRUE(control->isKernelThread(2));
    }
}

// What a tree kill reads of a process it stopped: halted only once it has stopped, with the children
// it has then; a process that is gone, or another one now, is halted with none.
TEST(ProcessControl, TellsWhenAStoppedProcessCanStartNothingMoreAndWhatItStarted) {
    StartedProcesses processes;
    const auto parent = processes.startShell("/bin/sleep 300 & /bin/sleep 300 & wait");
    const auto children = processes.waitForChildren(parent, 2);
    auto control = platform::makeProcessControl();
    const auto started = control->startTime(parent).value_or(0);
    ASSERT_NE(started, 0u);

    const auto running = control->haltedState(parent, started);
    ASSERT_TRUE(running.has_value());
    EXPECT_FALSE(running->halted);

    ASSERT_TRUE(control->sendSignal(parent, ProcessSignal::stop, started).succeeded());
    std::optional<platform::HaltedState> stopped;
    EXPECT_TRUE(waitUntil([&] {
        stopped = control->haltedState(parent, started);
        return stopped && stopped->halted;
    }));
    ASSERT_TRUE(stopped.has_value());
    std::vector<std::int32_t> listed;
    for (const auto& child : stopped->children) {
        listed.push_back(child.pid);
        EXPECT_EQ(control->startTime(child.pid), child.startTime);
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, children);

    const auto other = control->haltedState(parent, started + 1);
    ASSERT_TRUE(other.has_value());
    EXPECT_TRUE(other->halted && other->children.empty());
    const auto gone = control->haltedState(reapedProcessID(), 0);
    ASSERT_TRUE(gone.has_value());
    EXPECT_TRUE(gone->halted && gone->children.empty());
    control->sendSignal(parent, ProcessSignal::continueRunning, started);
}

// The children a lone-target kill looks at, read through a hold or without one: the same processes,
// none for a process that has ended since it was held or is another one now.
TEST(ProcessControl, ReadsTheChildrenAProcessHasNowThroughAHoldOrWithout) {
    StartedProcesses processes;
    const auto parent = processes.startShell("/bin/sleep 300 & /bin/sleep 300 & wait");
    const auto children = processes.waitForChildren(parent, 2);
    ASSERT_EQ(children.size(), 2u);
    auto control = platform::makeProcessControl();
    const auto started = control->startTime(parent).value_or(0);
    const auto lone = children[0];
    const auto loneStarted = control->startTime(lone).value_or(0);
    ASSERT_NE(started, 0u);
    ASSERT_NE(loneStarted, 0u);
    const auto pids = [](const std::optional<std::vector<platform::SeenProcess>>& seen) {
        std::vector<std::int32_t> listed;
        for (const auto& child : seen.value_or(std::vector<platform::SeenProcess>{{-1, 0}})) {
            listed.push_back(child.pid);
        }
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    EXPECT_EQ(pids(control->currentChildren(parent, started)), children);
    {
        const auto hold = control->holdForSignals({{parent, started}, {lone, loneStarted}});
        ASSERT_NE(hold, nullptr);
        const auto held = control->currentChildren(parent, started);
        EXPECT_EQ(pids(held), children);
        for (const auto& child : held.value_or(std::vector<platform::SeenProcess>{})) {
            EXPECT_EQ(control->startTime(child.pid), child.startTime);
        }
        EXPECT_EQ(pids(control->currentChildren(lone, loneStarted)), std::vector<std::int32_t>{});
        EXPECT_EQ(pids(control->currentChildren(parent, started + 1)), std::vector<std::int32_t>{});
        // Ended by another hand while held: it has none, whatever now has its id.
        ASSERT_EQ(::kill(lone, SIGKILL), 0);
        ASSERT_TRUE(waitUntil([&] { return processStateLetter(lone) != 'S'; }));
        EXPECT_EQ(pids(control->currentChildren(lone, loneStarted)), std::vector<std::int32_t>{});
    }
}

// A hold on more processes than the descriptor limit has room for makes room while it lives (where
// the hard limit lets it) and sets the limit back when it ends; every process is still reached.
TEST(ProcessControl, AHoldOnMoreProcessesThanTheLimitAllowsMakesRoomAndSetsItBack) {
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    constexpr std::size_t count = 120;
    StartedProcesses processes;
    const auto parent =
        processes.startShell("for i in $(seq " + std::to_string(count) + "); do /bin/sleep 300 & done; wait");
    const auto children = processes.waitForChildren(parent, count);
    ASSERT_EQ(children.size(), count);
    auto control = platform::makeProcessControl();
    std::vector<platform::SeenProcess> seen;
    for (const auto pid : children) {
        seen.push_back({pid, control->startTime(pid).value_or(0)});
    }
    const int lowest = ::dup(0);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit tight = original;
    tight.rlim_cur = static_cast<rlim_t>(lowest) + 80; // room for fewer than `count` descriptors
    if (tight.rlim_max < tight.rlim_cur + count + 64) {
        GTEST_SKIP() << "the hard limit on descriptors leaves no room to raise the soft one";
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    rlimit during{};
    {
        const auto hold = control->holdForSignals(seen);
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &during), 0);
        // A watcher started meanwhile outlives the hold: it runs with the limit this program started
        // with, neither the raised one nor the one this test set for a while.
        const auto before = childPIDs(::getpid());
        const auto watch = control->watchStops();
        ASSERT_TRUE(watch);
        std::optional<unsigned long long> watcherLimit;
        for (const auto pid : childPIDs(::getpid())) {
            if (std::find(before.begin(), before.end(), pid) != before.end()) {
                continue;
            }
            std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
            for (std::string line; std::getline(limits, line);) {
                if (line.rfind("Max open files", 0) == 0) {
                    watcherLimit = std::stoull(line.substr(std::string("Max open files").size()));
                }
            }
        }
        EXPECT_EQ(watcherLimit, static_cast<unsigned long long>(original.rlim_cur));
        for (const auto& process : seen) {
            EXPECT_TRUE(control->sendSignal(process.pid, ProcessSignal::kill, process.startTime).succeeded())
                << process.pid;
        }
    }
    rlimit after{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &after), 0);
    ::setrlimit(RLIMIT_NOFILE, &original);
    EXPECT_GE(during.rlim_cur, tight.rlim_cur + count);
    EXPECT_EQ(after.rlim_cur, tight.rlim_cur);
    for (const auto pid : children) {
        EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) != 'S'; })) << pid;
    }
}

// The last id given out moves with every process and thread that starts; the processes among the ids
// given out since are named with their parents, and a thread is no process.
TEST(ProcessControl, TellsWhichProcessesStartedSinceAnIdWasGivenOut) {
    auto control = platform::makeProcessControl();
    const auto before = control->lastIssuedProcessID();
    if (!before) {
        GTEST_SKIP() << "the process table here numbers processes otherwise than this program's calls";
    }
    StartedProcesses processes;
    const auto child = processes.start("/bin/sleep", {"30"});
    std::promise<pid_t> threadID;
    std::promise<void> checked;
    std::thread running([&] {
        threadID.set_value(::gettid());
        checked.get_future().wait();
    });
    const pid_t thread = threadID.get_future().get();
    const auto after = control->lastIssuedProcessID();
    ASSERT_TRUE(after);
    EXPECT_NE(*after, *before);
    const auto started = control->processesIssuedBetween(*before, *after);
    ASSERT_TRUE(started);
    const auto found = std::find_if(started->begin(), started->end(),
                                    [&](const platform::StartedProcess& process) { return process.pid == child; });
    ASSERT_NE(found, started->end());
    EXPECT_EQ(found->ppid, ::getpid());
    EXPECT_EQ(found->startTime, control->startTime(child));
    // Only the ids given out since are looked at, and a thread is left out.
    for (const auto& process : *started) {
        EXPECT_GT(process.pid, *before);
        EXPECT_LE(process.pid, *after);
        EXPECT_NE(process.pid, thread);
    }
    checked.set_value();
    running.join();
    // Nothing started between an id and itself.
    EXPECT_EQ(control->processesIssuedBetween(*after, *after), std::vector<platform::StartedProcess>{});
}

// What an act stopped runs again when the act's program is killed before it is done with the watch,
// even with its whole process group at once (as `timeout` or the terminal ends a job) the moment after
// its first stop; a watch ended in order leaves what it watched as the act left it.
TEST(ProcessControl, AStopWatchLetsRunAgainWhatAKilledProgramStopped) {
    StartedProcesses processes;
    const auto abandoned = processes.start("/bin/sleep", {"30"});
    const auto finished = processes.start("/bin/sleep", {"30"});
    auto control = platform::makeProcessControl();
    const auto startOf = [&](std::int32_t pid) { return control->startTime(pid).value_or(0); };
    const platform::SeenProcess abandonedSeen{abandoned, startOf(abandoned)};
    const platform::SeenProcess finishedSeen{finished, startOf(finished)};

    // A program (this test's fork, in a process group of its own) stops one process under a watch and
    // is killed with its group before it is done.
    const pid_t act = ::fork();
    ASSERT_GE(act, 0);
    if (act == 0) {
        ::setpgid(0, 0);
        auto watch = control->watchStops();
        if (!watch) {
            ::_exit(1);
        }
        watch->willStop(abandonedSeen);
        ::kill(abandoned, SIGSTOP);
        ::kill(0, SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(act, &status, 0), act);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(abandoned) == 'S'; })) << processStateLetter(abandoned);

    // Here the act lets its process run again itself and ends the watch: the watcher ends quietly, and
    // touches nothing stopped later.
    {
        auto watch = control->watchStops();
        ASSERT_TRUE(watch);
        watch->willStop(finishedSeen);
        ASSERT_TRUE(control->sendSignal(finished, ProcessSignal::stop, finishedSeen.startTime).succeeded());
        ASSERT_TRUE(control->sendSignal(finished, ProcessSignal::continueRunning, finishedSeen.startTime).succeeded());
    }
    ASSERT_TRUE(control->sendSignal(finished, ProcessSignal::stop, finishedSeen.startTime).succeeded());
    ASSERT_TRUE(waitUntil([&] { return processStateLetter(finished) == 'T'; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(processStateLetter(finished), 'T');
    control->sendSignal(finished, ProcessSignal::continueRunning, finishedSeen.startTime);
}
