#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/ProcessControl.hpp"
#include "ZorvPlatform/Processes.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zorv::platform;

namespace {

// A child process that does `work` each time the test asks it to and says when it is done; it waits
// without running between asks and ends when the test stops asking (or when `work` fails).
class AskedChild {
public:
    template <class Work> explicit AskedChild(Work work) {
        int ask[2];
        int done[2];
        if (::pipe(ask) != 0 || ::pipe(done) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ask[1]);
            ::close(done[0]);
            char byte = 0;
            while (::read(ask[0], &byte, 1) == 1 && work() && ::write(done[1], &byte, 1) == 1) {
            }
            ::_exit(0);
        }
        ::close(ask[0]);
        ::close(done[1]);
        ask_ = ask[1];
        done_ = done[0];
    }
    ~AskedChild() {
        ::close(ask_);
        ::close(done_);
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
        }
    }
    AskedChild(const AskedChild&) = delete;
    AskedChild& operator=(const AskedChild&) = delete;

    pid_t pid() const { return pid_; }
    // True once the child has done its work.
    bool ask() const {
        char byte = 1;
        return ::write(ask_, &byte, 1) == 1 && ::read(done_, &byte, 1) == 1;
    }

private:
    pid_t pid_ = -1;
    int ask_ = -1;
    int done_ = -1;
};

// The row of `pid` in a table, if it lists it.
std::optional<ProcessTableRow> rowIn(const std::optional<std::vector<ProcessTableRow>>& rows, pid_t pid) {
    if (!rows) {
        return std::nullopt;
    }
    const auto row = std::find_if(rows->begin(), rows->end(), [pid](const auto& one) { return one.pid == pid; });
    return row != rows->end() ? std::optional<ProcessTableRow>(*row) : std::nullopt;
}

} // namespace

TEST(ProcessSource, ListsThisProcessWithItsIdentityAndFigures) {
    auto source = makeProcessSource();
    auto rows = source->readTable();
    ASSERT_TRUE(rows);
    auto self = std::find_if(rows->begin(), rows->end(), [](const auto& row) { return row.pid == ::getpid(); });
    ASSERT_NE(self, rows->end());
    EXPECT_EQ(self->ppid, ::getppid());
    EXPECT_EQ(self->pgid, ::getpgrp());
    EXPECT_EQ(self->uid, ::geteuid());
    EXPECT_EQ(self->state.substr(0, 1), "R");
    EXPECT_GT(self->residentBytes, 0);
    EXPECT_EQ(processStartTime(::getpid()), self->startTime);
    EXPECT_TRUE(std::is_sorted(rows->begin(), rows->end(), [](auto& a, auto& b) { return a.pid < b.pid; }));
    // Kernel threads (the thread starter, 2, and the threads it starts) are root's, in the table and
    // read one by one.
    for (const auto& row : *rows) {
        if (row.pid == 2 || row.ppid == 2) {
            EXPECT_EQ(row.uid, 0u) << row.command;
            for (const auto& one : source->readRows({row.pid})) {
                EXPECT_EQ(one.uid, 0u) << row.command;
            }
        }
    }

    EXPECT_EQ(source->executablePath(::getpid()), std::filesystem::read_symlink("/proc/self/exe").string());
    auto task = source->taskInfo(::getpid());
    ASSERT_TRUE(task);
    EXPECT_GE(task->threadCount, 1);
    // The same figure read again: the test's own threads may have touched a few pages since.
    EXPECT_NEAR(task->residentBytes, self->residentBytes, 1 << 20);
    auto usage = source->resourceUsage(::getpid());
    ASSERT_TRUE(usage);
    EXPECT_GT(usage->footprintBytes, 0);
    auto withoutDisk = source->resourceUsageWithoutDisk(::getpid());
    ASSERT_TRUE(withoutDisk);
    // Read moments apart: the test may have touched a few more pages in between.
    EXPECT_NEAR(withoutDisk->footprintBytes, usage->footprintBytes, 1 << 20);
    EXPECT_GE(withoutDisk->wakeups, usage->wakeups);
    EXPECT_EQ(withoutDisk->diskReadBytes, 0u);
    EXPECT_EQ(withoutDisk->diskWriteBytes, 0u);

    auto memory = host::memory();
    EXPECT_GT(memory.totalBytes, 0);
    ASSERT_TRUE(memory.usedBytes);
    EXPECT_LE(*memory.usedBytes, memory.totalBytes);
    EXPECT_EQ(host::accountName(0), "root");
}

TEST(ProcessSource, AProcessThatIsGoneHasNoFigures) {
    // Reap a child of our own so its id names no process.
    pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    auto source = makeProcessSource();
    EXPECT_FALSE(source->executablePath(child));
    EXPECT_FALSE(source->taskInfo(child));
    EXPECT_FALSE(source->resourceUsage(child));
    EXPECT_FALSE(processStartTime(child));
    EXPECT_FALSE(processStartTime(0));
    EXPECT_TRUE(source->readRows({child, 0, -1}).empty());
}

TEST(ProcessSource, TheOwnerIsTheEffectiveUserAlsoOfAProcessThatMayNotBeDumped) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "changing a child's user needs root";
    }
    constexpr uid_t nobody = 65534;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // A changed effective user leaves the process undumpable, so the kernel gives its files to root.
        if (::setresgid(nobody, nobody, nobody) != 0 || ::setresuid(0, nobody, 0) != 0) {
            ::_exit(1);
        }
        (void)::write(ready[1], "1", 1);
        for (;;) {
            ::pause();
        }
    }
    ASSERT_GT(child, 0);
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    struct stat status {};
    const bool statusIsRoots =
        ::stat(("/proc/" + std::to_string(child) + "/status").c_str(), &status) == 0 && status.st_uid == 0;
    auto source = makeProcessSource();
    const auto rows = source->readRows({child});
    const auto table = source->readTable();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(started);
    EXPECT_TRUE(statusIsRoots); // what makes the case: only the folder keeps the effective user
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].uid, nobody);
    ASSERT_TRUE(table);
    auto row = std::find_if(table->begin(), table->end(), [&](const auto& entry) { return entry.pid == child; });
    ASSERT_NE(row, table->end());
    EXPECT_EQ(row->uid, nobody);
}

TEST(ProcessSource, AProcessThatChangesItsUserBetweenPassesIsListedWithItsNewOwner) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "changing a child's user needs root";
    }
    constexpr uid_t nobody = 65534;
    // Asked, it takes another effective user.
    const AskedChild child([] { return ::setresgid(nobody, nobody, nobody) == 0 && ::setresuid(0, nobody, 0) == 0; });
    ASSERT_GT(child.pid(), 0);
    const auto ownerIn = [&child](const std::optional<std::vector<ProcessTableRow>>& rows) {
        const auto row = rowIn(rows, child.pid());
        return row ? std::optional<uint32_t>(row->uid) : std::nullopt;
    };
    auto source = makeProcessSource();
    std::vector<std::optional<uint32_t>> owners;
    for (int pass = 0; pass < 3; ++pass) { // the child sleeps through the second and third passes
        owners.push_back(ownerIn(source->readTable()));
    }
    ASSERT_TRUE(child.ask());
    for (int pass = 0; pass < 2; ++pass) { // the first after the change, then one it sleeps through again
        owners.push_back(ownerIn(source->readTable()));
    }
    const std::vector<std::optional<uint32_t>> expected{0u, 0u, 0u, nobody, nobody};
    EXPECT_EQ(owners, expected);
}

TEST(ProcessSource, RowsOfAFewProcessesMatchTheTable) {
    auto source = makeProcessSource();
    const auto table = source->readTable();
    ASSERT_TRUE(table);
    const std::vector<int32_t> asked = {::getpid(), 1, ::getppid()};
    const auto rows = source->readRows(asked);
    ASSERT_EQ(rows.size(), asked.size());
    for (size_t index = 0; index < rows.size(); ++index) {
        auto whole =
            std::find_if(table->begin(), table->end(), [&](const auto& row) { return row.pid == asked[index]; });
        ASSERT_NE(whole, table->end());
        EXPECT_EQ(rows[index].pid, asked[index]); // in the order asked
        EXPECT_EQ(rows[index].ppid, whole->ppid);
        EXPECT_EQ(rows[index].pgid, whole->pgid);
        EXPECT_EQ(rows[index].uid, whole->uid);
        EXPECT_EQ(rows[index].command, whole->command);
        EXPECT_EQ(rows[index].startTime, whole->startTime);
        EXPECT_GE(rows[index].cpuPercent, 0.0);
    }
}

TEST(ProcessSource, AProcessWhoseMainThreadEndedIsNoZombieWhileAThreadRuns) {
    zorv::testing::StartedProcesses processes;
    const auto pid = processes.start(ZORV_STATE_HELPER, {"leader-exit"});
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::processStateLetter(pid) == 'Z'; }));
    auto source = makeProcessSource();
    // The live thread's state, not the main thread's Z: asleep once it has settled (a busy machine may
    // show it running for a moment first).
    std::string state;
    std::uint64_t startTime = 0;
    ASSERT_TRUE(zorv::testing::waitUntil([&] {
        auto rows = source->readTable();
        if (!rows) {
            return false;
        }
        auto row = std::find_if(rows->begin(), rows->end(), [&](const auto& r) { return r.pid == pid; });
        if (row == rows->end()) {
            return false;
        }
        state = row->state;
        startTime = row->startTime;
        return state.starts_with("S");
    })) << state;
    auto progress = source->progress(pid);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->state.substr(0, 1), "S");
    EXPECT_EQ(progress->startTime, startTime);
}

TEST(ProcessSource, ProgressReadingsShowWorkAndItsAbsence) {
    zorv::testing::StartedProcesses processes;
    const auto waiting = processes.start(ZORV_STATE_HELPER, {"vfork-wait"});
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::processStateLetter(waiting) == 'D'; }));
    auto source = makeProcessSource();
    // The parent shows its waiting state a moment before its last tick and switch are counted: the
    // first reading is the one that two readings in a row agree on.
    std::optional<ProcessProgress> first;
    ASSERT_TRUE(zorv::testing::waitUntil([&] {
        const auto earlier = source->progress(waiting);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        first = source->progress(waiting);
        return earlier && earlier == first;
    }));
    EXPECT_EQ(first->state.substr(0, 1), "U");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(source->progress(waiting), first);

    const auto before = source->progress(::getpid());
    ASSERT_TRUE(before);
    // Work counted on the CPU, not on the wall clock: a loaded machine may give this thread little of it.
    const auto cpuNow = [] {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    volatile unsigned long spin = 0;
    const auto until = cpuNow() + std::chrono::milliseconds(60);
    while (cpuNow() < until) {
        spin = spin + 1;
    }
    const auto after = source->progress(::getpid());
    ASSERT_TRUE(after);
    EXPECT_GT(after->cpuTicks, before->cpuTicks);
    EXPECT_FALSE(source->progress(std::numeric_limits<std::int32_t>::max()));
}

TEST(ProcessSource, WhatIsKeptOfAnUnchangedProcessIsReadAgainOnceItChanges) {
    // A shell that waits on a pipe, then replaces itself with sleep: same id, same start time.
    zorv::testing::TemporaryFolder folder;
    const auto pipe = folder.path() / "go";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    zorv::testing::StartedProcesses processes;
    const auto pid = processes.startShell("read line < '" + pipe.string() + "'; exec /bin/sleep 30");
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::processStateLetter(pid) == 'S'; }));
    auto source = makeProcessSource();
    auto executableAfterPass = [&] {
        EXPECT_TRUE(source->readTable());
        return source->executablePath(pid).value_or("");
    };
    const auto shell = executableAfterPass();
    EXPECT_FALSE(shell.ends_with("/sleep")) << shell;
    const auto usage = source->resourceUsage(pid);
    ASSERT_TRUE(usage);
    // A pass that finds it as it was keeps what was read of it.
    EXPECT_EQ(executableAfterPass(), shell);
    EXPECT_EQ(source->resourceUsage(pid), usage);

    // The table row of an unchanged stat line is the one parsed before; a changed line is parsed again.
    auto rowOf = [&]() -> std::optional<ProcessTableRow> {
        for (const auto& row : source->readTable().value_or(std::vector<ProcessTableRow>{})) {
            if (row.pid == pid) {
                return row;
            }
        }
        return std::nullopt;
    };
    const auto before = rowOf();
    ASSERT_TRUE(before);
    EXPECT_EQ(rowOf()->command, before->command);

    std::ofstream(pipe) << "go\n";
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::taskName(pid) == "sleep"; }));
    const auto after = rowOf();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->command, "sleep");
    EXPECT_EQ(after->startTime, before->startTime);
    EXPECT_TRUE(executableAfterPass().ends_with("/sleep"));
    // Kernel threads have no program: none is asked for (a kernel thread's id is 2 where there are any).
    const auto table = source->readTable();
    ASSERT_TRUE(table);
    for (const auto& row : *table) {
        if (row.ppid == 2) {
            EXPECT_EQ(source->executablePath(row.pid), std::nullopt) << row.command;
            break;
        }
    }
}

namespace {

// How many of this program's descriptors are open on /proc/PID/`file`.
size_t descriptorsOn(int32_t pid, const std::string& file) {
    const std::filesystem::path path = "/proc/" + std::to_string(pid) + "/" + file;
    size_t held = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        held += std::filesystem::read_symlink(entry.path(), error) == path ? 1 : 0;
    }
    return held;
}

} // namespace

TEST(ProcessSource, APassKeepsAProcessFilesOpenOnlyWhileTheProcessRuns) {
    pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    auto lists = [&](const std::vector<ProcessTableRow>& rows) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.pid == child; });
    };
    auto source = makeProcessSource();
    const std::optional<ProcessResourceUsage> none;
    for (int pass = 0; pass < 3; ++pass) {
        const auto rows = source->readTable();
        ASSERT_TRUE(rows);
        EXPECT_TRUE(lists(*rows));
        EXPECT_NE(source->resourceUsage(child), none) << pass;
        // Never a second descriptor for the same file. A source keeps at least 256 (with the usual limit
        // of 1024 descriptors or more), a stat file for each listed process first, so on a machine
        // listing fewer than 250 the child's three files are among them.
        for (const char* file : {"stat", "status", "io"}) {
            EXPECT_LE(descriptorsOn(child, file), 1u) << pass << " " << file;
            if (rows->size() < 250) {
                EXPECT_EQ(descriptorsOn(child, file), 1u) << pass << " " << file;
            }
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const auto rows = source->readTable();
    ASSERT_TRUE(rows);
    EXPECT_FALSE(lists(*rows));
    EXPECT_EQ(source->resourceUsage(child), none);
    for (const char* file : {"stat", "status", "io"}) {
        EXPECT_EQ(descriptorsOn(child, file), 0u) << file;
    }
}

namespace {

// A child that holds `bytes` of memory it wrote and sleeps; started once it has written them.
pid_t startHolding(size_t bytes) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            ::_exit(1);
        }
        std::memset(memory, 1, bytes);
        (void)::write(ready[1], "1", 1);
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = child > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    return started ? child : -1;
}

void endChild(pid_t child) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

} // namespace

// Run by AKeptFileOfAnEndedProcessReadsNothingOfTheProcessItsIdWentTo as the first process of a process
// namespace of its own, where it can hand a process's id to the next process it starts.
TEST(ProcessSource, ReusedIdInsideANamespaceOfItsOwn) {
    if (std::getenv("ZORV_TEST_REUSED_ID") == nullptr) {
        GTEST_SKIP() << "run by AKeptFileOfAnEndedProcessReadsNothingOfTheProcessItsIdWentTo";
    }
    ASSERT_EQ(::getpid(), 1);
    constexpr size_t held = size_t{64} << 20;
    const pid_t first = startHolding(4096);
    ASSERT_GT(first, 0);
    auto source = makeProcessSource();
    ASSERT_TRUE(source->readTable());
    const auto before = source->resourceUsage(first);
    ASSERT_TRUE(before);
    EXPECT_LT(before->footprintBytes, static_cast<int64_t>(held));
    EXPECT_EQ(descriptorsOn(first, "status"), 1u);
    EXPECT_EQ(descriptorsOn(first, "io"), 1u);

    endChild(first);
    const std::string last = std::to_string(first - 1);
    std::ofstream lastID("/proc/sys/kernel/ns_last_pid");
    if (!(lastID << last << std::flush)) {
        GTEST_SKIP() << "the namespace's last process id cannot be set here";
    }
    lastID.close();
    const pid_t second = startHolding(held);
    ASSERT_EQ(second, first);
    // Asleep in its pause before the two reads, or its switch into it may fall between them.
    ASSERT_TRUE(zorv::testing::waitUntilAsleep(second));
    const auto table = source->readTable();
    ASSERT_TRUE(table);
    const auto row = std::find_if(table->begin(), table->end(), [&](const auto& item) { return item.pid == second; });
    ASSERT_NE(row, table->end());
    // The files kept for the ended process read nothing: the new one's are read, through new descriptors.
    const auto after = source->resourceUsage(second);
    const auto fresh = makeProcessSource()->resourceUsage(second);
    endChild(second);
    ASSERT_TRUE(after);
    ASSERT_TRUE(fresh);
    EXPECT_GE(after->footprintBytes, static_cast<int64_t>(held));
    EXPECT_EQ(after->footprintBytes, fresh->footprintBytes);
    EXPECT_EQ(after->wakeups, fresh->wakeups);
}

// The last process id the kernel gave out in the caller's namespace.
std::optional<std::string> lastIssuedId() {
    std::ifstream load("/proc/loadavg");
    std::string figure;
    std::string last;
    while (load >> figure) {
        last = figure;
    }
    return last.empty() ? std::nullopt : std::optional<std::string>(last);
}

// Run by AProcessThatEndsOrStartsWhileNoOtherDoesIsSeenAtTheNextPass as the first process of a process
// namespace of its own, where no id is given out but those of the processes it starts.
TEST(ProcessSource, EndedAndStartedInsideANamespaceOfItsOwn) {
    if (std::getenv("ZORV_TEST_OWN_NAMESPACE") == nullptr) {
        GTEST_SKIP() << "run by AProcessThatEndsOrStartsWhileNoOtherDoesIsSeenAtTheNextPass";
    }
    ASSERT_EQ(::getpid(), 1);
    auto source = makeProcessSource();
    const pid_t first = startHolding(4096);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(rowIn(source->readTable(), first));
    ASSERT_TRUE(rowIn(source->readTable(), first));

    // No id is given out from here to the next pass: the process that ended is gone from it all the same.
    const auto idBefore = lastIssuedId();
    endChild(first);
    const auto afterEnd = source->readTable();
    ASSERT_EQ(lastIssuedId(), idBefore);
    ASSERT_TRUE(afterEnd);
    EXPECT_FALSE(rowIn(afterEnd, first));
    EXPECT_TRUE(rowIn(afterEnd, ::getpid()));

    // A process that starts is there at the next pass, and stays while the passes after it give out none.
    const pid_t second = startHolding(4096);
    ASSERT_GT(second, 0);
    for (int pass = 0; pass < 8; ++pass) {
        EXPECT_TRUE(rowIn(source->readTable(), second)) << pass;
    }
    endChild(second);
    EXPECT_FALSE(rowIn(source->readTable(), second));
}

namespace {

// Runs the test `name` of this program as the first process of a process namespace of its own, with
// `variable` set; skips when there is no such namespace here or the test skipped there.
void runInNamespaceOfItsOwn(const std::string& name, const std::string& variable) {
    if (::geteuid() != 0 || std::system("unshare -p -f --mount-proc true 2>/dev/null") != 0) {
        GTEST_SKIP() << "no process namespace of the test's own here";
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = variable + "=1 /usr/bin/unshare -p -f --mount-proc --kill-child '" + self +
                                "' --gtest_filter=ProcessSource." + name + " 2>&1";
    std::string output;
    int status = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
            output += buffer;
        }
        status = ::pclose(pipe);
    }
    if (output.find("[  SKIPPED ] ProcessSource." + name) != std::string::npos) {
        GTEST_SKIP() << output;
    }
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace

// A status or io file kept open for a process stays that process's: once it has ended, the process
// its id went to is read afresh, never taken for the one that ended.
TEST(ProcessSource, AKeptFileOfAnEndedProcessReadsNothingOfTheProcessItsIdWentTo) {
    runInNamespaceOfItsOwn("ReusedIdInsideANamespaceOfItsOwn", "ZORV_TEST_REUSED_ID");
}

// A pass that finds no id given out since the last listing of /proc does not list it again: a process
// that ended since is still left out, and one that started is there.
TEST(ProcessSource, AProcessThatEndsOrStartsWhileNoOtherDoesIsSeenAtTheNextPass) {
    runInNamespaceOfItsOwn("EndedAndStartedInsideANamespaceOfItsOwn", "ZORV_TEST_OWN_NAMESPACE");
}

namespace {

size_t openDescriptorCount() {
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

} // namespace

TEST(ProcessSource, AListingReadsOfEachProcessWhatTheCallsOneByOneRead) {
    // More sleepers than one batch of descriptors holds, and one that wrote a file before its sleep.
    zorv::testing::StartedProcesses processes;
    std::vector<int32_t> quiet;
    for (int index = 0; index < 40; ++index) {
        quiet.push_back(processes.start("/bin/sleep", {"60"}));
    }
    const zorv::testing::TemporaryFolder folder;
    quiet.push_back(
        processes.startShell("printf '%065536d' 0 > '" + (folder / "written").string() + "' && exec /bin/sleep 60"));
    for (int32_t pid : quiet) {
        ASSERT_TRUE(zorv::testing::waitUntil([pid] { return zorv::testing::taskName(pid) == "sleep"; }));
        ASSERT_TRUE(zorv::testing::waitUntilAsleep(pid));
    }
    const auto withoutSource = openDescriptorCount();
    auto source = makeProcessSource();
    const ListingReads everything{.owners = true, .usage = true, .disk = true};
    const auto descriptors = openDescriptorCount();
    const auto listed = source->readListing(everything);
    ASSERT_TRUE(listed);
    EXPECT_EQ(openDescriptorCount(), descriptors); // every descriptor it opened is closed again
    const auto oneByOne = source->ProcessSource::readListing(everything);
    ASSERT_TRUE(oneByOne);
    auto find = [](const std::vector<ListedProcess>& list, int32_t pid) -> const ListedProcess* {
        auto found = std::find_if(list.begin(), list.end(), [pid](const auto& item) { return item.row.pid == pid; });
        return found == list.end() ? nullptr : &*found;
    };
    for (int32_t pid : quiet) {
        const auto* batched = find(*listed, pid);
        const auto* single = find(*oneByOne, pid);
        ASSERT_NE(batched, nullptr) << pid;
        ASSERT_NE(single, nullptr) << pid;
        EXPECT_EQ(batched->row.ppid, single->row.ppid);
        EXPECT_EQ(batched->row.uid, ::geteuid());
        EXPECT_EQ(batched->row.uid, single->row.uid);
        EXPECT_EQ(batched->row.state, single->row.state);
        EXPECT_EQ(batched->row.command, single->row.command);
        EXPECT_EQ(batched->row.startTime, single->row.startTime);
        EXPECT_EQ(batched->row.residentBytes, single->row.residentBytes);
        EXPECT_GE(batched->row.cpuPercent, 0.0); // over a life a moment longer than the other's: not equal
        EXPECT_EQ(batched->executable, single->executable);
        EXPECT_EQ(batched->task, single->task);
        ASSERT_TRUE(batched->usage);
        EXPECT_EQ(batched->usage, single->usage);
        EXPECT_EQ(batched->kernelThread, std::optional<bool>(false));
    }
    // Where the listing tells a kernel thread from a user process (acts take its word), it answers as
    // the system's own check does for that same process.
    const auto control = makeProcessControl();
    for (const auto& process : *listed) {
        if (process.kernelThread && control->startTime(process.row.pid) == process.row.startTime) {
            EXPECT_EQ(*process.kernelThread, control->isKernelThread(process.row.pid)) << process.row.pid;
        }
    }
    // Without usage figures none are read; without owners every owner is 0.
    const auto light = source->readListing({});
    ASSERT_TRUE(light);
    const auto* sleeper = find(*light, quiet.front());
    ASSERT_NE(sleeper, nullptr);
    EXPECT_FALSE(sleeper->usage);
    EXPECT_EQ(sleeper->row.uid, 0u);
    EXPECT_EQ(sleeper->executable, find(*listed, quiet.front())->executable);
    // Without kernel threads' wake-ups a user process's usage is read as before, and a kernel thread's
    // is its stat line's alone: no memory (it has none) and no wake-ups.
    const auto withoutKernelWakeups = source->readListing({.usage = true, .kernelThreadWakeups = false});
    ASSERT_TRUE(withoutKernelWakeups);
    const auto* reread = find(*withoutKernelWakeups, quiet.front());
    ASSERT_NE(reread, nullptr);
    ASSERT_TRUE(reread->usage);
    EXPECT_EQ(reread->usage->footprintBytes, find(*listed, quiet.front())->usage->footprintBytes);
    EXPECT_EQ(reread->usage->wakeups, find(*listed, quiet.front())->usage->wakeups);
    for (const auto& process : *withoutKernelWakeups) {
        if (process.kernelThread == std::optional<bool>(true)) {
            ASSERT_TRUE(process.usage) << process.row.pid;
            EXPECT_EQ(process.usage->footprintBytes, 0) << process.row.pid;
            EXPECT_EQ(process.usage->wakeups, 0u) << process.row.pid;
        }
    }

    // The disk counters of many processes at once are each one's, and a gone process has none.
    std::vector<int32_t> asked = quiet;
    pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    asked.push_back(gone);
    const auto bytes = source->diskBytesOfEach(asked);
    ASSERT_EQ(bytes.size(), asked.size());
    for (size_t index = 0; index < asked.size(); ++index) {
        EXPECT_EQ(bytes[index], source->diskBytes(asked[index])) << asked[index];
    }
    EXPECT_FALSE(bytes.back());
    // The stat files a table pass keeps open from pass to pass go with the source.
    source.reset();
    EXPECT_EQ(openDescriptorCount(), withoutSource);
}

TEST(ProcessSource, AListingShortOfDescriptorsGivesBackItsOwnAndGoesOn) {
    zorv::testing::StartedProcesses processes;
    std::vector<int32_t> sleepers;
    for (int index = 0; index < 8; ++index) {
        sleepers.push_back(processes.start("/bin/sleep", {"60"}));
    }
    for (int32_t pid : sleepers) {
        ASSERT_TRUE(zorv::testing::waitUntil([pid] { return zorv::testing::taskName(pid) == "sleep"; }));
    }
    auto source = makeProcessSource();
    const auto whole = source->readListing({.usage = true});
    ASSERT_TRUE(whole);
    // Room for a few descriptors beyond those open now: far fewer than a batch holds.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = openDescriptorCount() + 4;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const auto squeezed = source->readListing({.usage = true});
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(squeezed);
    for (int32_t pid : sleepers) {
        const auto found =
            std::find_if(squeezed->begin(), squeezed->end(), [pid](const auto& item) { return item.row.pid == pid; });
        ASSERT_NE(found, squeezed->end()) << pid;
        EXPECT_TRUE(found->usage) << pid;
        EXPECT_TRUE(found->executable) << pid;
    }
    // Processes of others may come and go meanwhile; the test's own are all there, read in full.
    EXPECT_GE(squeezed->size(), sleepers.size());
}

TEST(ProcessSource, AShareOfLessThanATickIsReadAsItWas) {
    // A child that runs about 3 ms of CPU time when asked: less than one tick of the stat line (10 ms).
    const AskedChild child([] {
        timespec start{};
        timespec now{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        do {
            ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        } while ((now.tv_sec - start.tv_sec) * 1'000'000'000L + (now.tv_nsec - start.tv_nsec) < 3'000'000L);
        return true;
    });
    ASSERT_GT(child.pid(), 0);
    // What the child really ran: waking and answering cost more than the 3 ms of its loop, the more so
    // on a loaded machine. Between asks it waits, so its clock read after a pass is the one that pass read.
    clockid_t childClock{};
    ASSERT_EQ(::clock_getcpuclockid(child.pid(), &childClock), 0);
    const auto ranSeconds = [childClock] {
        timespec ran{};
        ::clock_gettime(childClock, &ran);
        return static_cast<double>(ran.tv_sec) + static_cast<double>(ran.tv_nsec) / 1e9;
    };
    using Clock = std::chrono::steady_clock;
    auto source = makeProcessSource();
    ASSERT_TRUE(source->readTable());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto secondStarts = Clock::now();
    ASSERT_TRUE(source->readTable());
    const auto secondEnds = Clock::now();
    const double ranBefore = ranSeconds();
    ASSERT_TRUE(child.ask());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto thirdStarts = Clock::now();
    const auto third = rowIn(source->readTable(), child.pid());
    const auto thirdEnds = Clock::now();
    ASSERT_TRUE(third);
    const double ran = ranSeconds() - ranBefore;
    if (ran > 0.009) {
        GTEST_SKIP() << "the child ran " << ran * 1000 << " ms: too near a whole tick to tell the two apart";
    }
    const double share = third->cpuPercent;
    // The CPU time the share stands for, over the longest and the shortest time the passes may have been
    // apart, is what the child ran, where whole ticks would give 0 or 10 ms.
    const auto seconds = [](Clock::duration span) { return std::chrono::duration<double>(span).count(); };
    constexpr double rounding = 0.0001;
    EXPECT_GE(share / 100 * seconds(thirdEnds - secondStarts), ran - rounding) << share << " % for " << ran;
    EXPECT_LE(share / 100 * seconds(thirdStarts - secondEnds), ran + rounding) << share << " % for " << ran;
}

TEST(ProcessSource, AKernelThreadThatHasNotRunIsListedAsAFreshReadShowsIt) {
    auto source = makeProcessSource();
    ASSERT_TRUE(source->readTable());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(source->readTable());
    // Most kernel threads sleep through this pause: the third pass lists them from what it kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto rows = source->readTable();
    ASSERT_TRUE(rows);
    std::vector<int32_t> kernelThreads;
    for (const auto& row : *rows) {
        if (row.pid == 2 || row.ppid == 2) {
            kernelThreads.push_back(row.pid);
        }
    }
    if (kernelThreads.empty()) {
        GTEST_SKIP() << "no kernel threads are in sight in this PID namespace";
    }
    const auto fresh = source->readRows(kernelThreads);
    size_t compared = 0;
    for (const auto& one : fresh) {
        const auto listed = rowIn(rows, one.pid);
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->ppid, one.ppid) << one.command;
        EXPECT_EQ(listed->startTime, one.startTime) << one.command;
        EXPECT_EQ(listed->uid, one.uid) << one.command;
        EXPECT_EQ(listed->residentBytes, one.residentBytes) << one.command;
        // A worker's name says what it works on; a thread may have been woken between the two reads.
        if (listed->state == one.state) {
            ++compared;
        }
    }
    EXPECT_GT(compared, fresh.size() / 2);
}
