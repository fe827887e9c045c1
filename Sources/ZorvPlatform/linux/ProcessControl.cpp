#include "ZorvPlatform/ProcessControl.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/Processes.hpp"
#include "ZorvPlatform/SystemTools.hpp"
#include "ZorvPlatform/linux/ListingWatch.hpp"
#include "ZorvPlatform/linux/ProcFiles.hpp"
#include "ZorvPlatform/linux/ProcListing.hpp"
#include "ZorvPlatform/linux/StopWatcher.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace zorv::platform {

namespace {

int signalNumber(ProcessSignal signal) {
    switch (signal) {
    case ProcessSignal::kill:
        return SIGKILL;
    case ProcessSignal::terminate:
        return SIGTERM;
    case ProcessSignal::stop:
        return SIGSTOP;
    case ProcessSignal::continueRunning:
        return SIGCONT;
    }
    return SIGKILL;
}

// The C library of Debian 12 has no wrapper for this pidfd call yet. Besides a pidfd it takes the
// descriptor of a process's /proc folder.
int pidfdSendSignal(int pidfd, int signal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// A process descriptor for the process this program's calls know as `pid`; -1 when there is none.
int pidfdOpen(std::int32_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

ProcessCallResult failure(int errorNumber) {
    char buffer[256];
    // The GNU strerror_r returns a pointer to the text, which may or may not be the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    return ProcessCallResult{errorNumber, text != nullptr ? std::string(text) : std::string()};
}

// A process the table lists that this program cannot reach: it runs in a process namespace outside
// this program's, whose ids this program's own calls do not name.
ProcessCallResult outsideReach() {
    return ProcessCallResult{EINVAL, "it runs outside this program's process namespace"};
}

// The stat line of the process whose stat file is open as `statFile`; none when it cannot be read.
std::optional<procfs::StatFields> statFrom(int statFile) {
    std::string text;
    return procfs::readOpenProcFile(statFile, text) ? procfs::parseStat(text) : std::nullopt;
}

// The stat line of the process (or thread) whose /proc folder is open as `folder`, leaving the stat
// file open as `*opened` (-1 when it could not be opened) for the caller to close.
std::optional<procfs::StatFields> statIn(int folder, int* opened) {
    *opened = ::openat(folder, "stat", O_RDONLY | O_CLOEXEC);
    return *opened >= 0 ? statFrom(*opened) : std::nullopt;
}

// Closes `fds` (those that are open, 0 or above), a run of neighbours at a time.
void closeAll(std::vector<int> fds) {
    procfs::closeDescriptors(fds);
}

// Whether a thread of the process whose /proc folder is open as `folder` still runs (a process whose
// main thread has ended may live on in its other threads).
bool hasLiveThread(int folder) {
    const int tasks = ::openat(folder, "task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = tasks >= 0 ? ::fdopendir(tasks) : nullptr;
    if (listing == nullptr) {
        if (tasks >= 0) {
            ::close(tasks);
        }
        return false;
    }
    bool live = false;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
            continue;
        }
        const int thread = ::openat(::dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (thread < 0) {
            continue;
        }
        int statFile = -1;
        const auto stat = statIn(thread, &statFile);
        closeAll({thread, statFile});
        if (stat && stat->state != 'Z' && stat->state != 'X') {
            live = true;
            break;
        }
    }
    ::closedir(listing);
    return live;
}

// Whether the process table numbers processes as this program's own calls do. It does not when the
// program runs in a process namespace of its own under a /proc of the namespace above: then a number
// from the table names another process, or none, for kill(2) and setpriority(2).
bool tableNumbersAsCallsDo() {
    return host::ownProcessID() == static_cast<std::int32_t>(::getpid());
}

// The thread ids under /proc/[pid]/task; empty when the folder cannot be read.
std::vector<pid_t> threadIDs(std::int32_t pid) {
    std::vector<pid_t> result;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return result;
    }
    while (const dirent* entry = readdir(directory)) {
        char* end = nullptr;
        const long tid = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && tid > 0) {
            result.push_back(static_cast<pid_t>(tid));
        }
    }
    closedir(directory);
    return result;
}

// When the thread started, read through its process's task folder, so the id must still name a
// thread of that process; none when it does not.
std::optional<std::uint64_t> threadStartTime(std::int32_t pid, pid_t tid) {
    const auto text = files::read("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat");
    if (!text) {
        return std::nullopt;
    }
    const auto stat = procfs::parseStat(*text);
    return stat ? std::optional<std::uint64_t>(stat->startTime) : std::nullopt;
}

struct Thread {
    pid_t tid = 0;
    std::uint64_t startTime = 0;
};

// The threads under /proc/[pid]/task with their start times; empty when the folder cannot be read.
std::vector<Thread> threadsOf(std::int32_t pid) {
    std::vector<Thread> result;
    for (pid_t tid : threadIDs(pid)) {
        if (auto started = threadStartTime(pid, tid)) {
            result.push_back(Thread{tid, *started});
        }
    }
    return result;
}

// A number on a page of its own that the kernel hands a forked child zeroed, so a cached answer about
// this process is known to be stale in the child without a system call. `get` is null where the kernel
// cannot wipe pages on fork.
class ForkWipedValue {
public:
    ForkWipedValue() {
        void* page = ::mmap(nullptr, pageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) {
            return;
        }
        if (::madvise(page, pageBytes, MADV_WIPEONFORK) != 0) {
            ::munmap(page, pageBytes);
            return;
        }
        value_ = static_cast<std::int32_t*>(page);
    }
    ~ForkWipedValue() {
        if (value_ != nullptr) {
            ::munmap(value_, pageBytes);
        }
    }
    ForkWipedValue(const ForkWipedValue&) = delete;
    ForkWipedValue& operator=(const ForkWipedValue&) = delete;

    std::int32_t* get() const { return value_; }

private:
    static constexpr std::size_t pageBytes = 4096;
    std::int32_t* value_ = nullptr;
};

// The process descriptors (pidfds) of the processes held for signals, each under its id with the start
// time it was checked against. A descriptor is used and closed only under the lock, so a signal never
// goes through one another thread has just closed.
struct HeldProcesses {
    struct Held {
        std::uint64_t startTime = 0;
        int pidfd = -1;
        const void* hold = nullptr; // the hold that opened it
        bool childless = false;     // it ran one thread and had started no process when it was checked
    };
    std::mutex mutex;
    std::unordered_map<std::int32_t, Held> byID;
    int raisingHolds = 0;   // live holds that raised the descriptor limit
    rlim_t limitBefore = 0; // the soft limit before the first of them raised it
};

// Descriptors a hold leaves free for what the act opens while it lives (a tree's /proc folders, the
// log's files).
constexpr int descriptorsLeftFree = 64;

// Raises the soft limit on open descriptors by `count`, as far as the hard limit lets it, while a
// hold lives: a run of thousands of targets is held at once, not a few hundred at a time with the
// next run read while the last one's processes end. The limit is set back when the last hold that
// raised it ends; a program started meanwhile gets the usual one all the same (see `childstart`),
// whichever thread starts it. The highest descriptor the holds may use is returned. The caller holds
// `held.mutex`.
int raiseDescriptorLimit(HeldProcesses& held, std::size_t count) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    rlimit raised = limit;
    raised.rlim_cur = std::min<rlim_t>(limit.rlim_max, limit.rlim_cur + count);
    if (raised.rlim_cur > limit.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
        if (held.raisingHolds++ == 0) {
            held.limitBefore = limit.rlim_cur;
        }
        limit = raised;
    }
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 30)) - descriptorsLeftFree;
}

// Sets the soft limit back when the last hold that raised it has ended. The caller holds `held.mutex`.
void lowerDescriptorLimit(HeldProcesses& held) {
    if (--held.raisingHolds > 0) {
        return;
    }
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && held.limitBefore < limit.rlim_cur) {
        limit.rlim_cur = held.limitBefore;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

class LinuxSignalHold final : public SignalHold {
public:
    explicit LinuxSignalHold(std::shared_ptr<HeldProcesses> held) : held_(std::move(held)) {}
    ~LinuxSignalHold() override {
        std::lock_guard guard(held_->mutex);
        for (std::int32_t pid : pids_) {
            auto found = held_->byID.find(pid);
            if (found != held_->byID.end() && found->second.hold == this) {
                held_->byID.erase(found);
            }
        }
        closeAll(std::move(opened_));
        if (raised_) {
            lowerDescriptorLimit(*held_);
        }
    }
    LinuxSignalHold(const LinuxSignalHold&) = delete;
    LinuxSignalHold& operator=(const LinuxSignalHold&) = delete;

    // Keeps `pidfd` for `pid` unless another hold keeps that id already. Either way the hold closes it
    // when it ends, as it does every descriptor given to `closeWhenDone`.
    void keep(std::int32_t pid, std::uint64_t startTime, int pidfd, bool childless) {
        std::lock_guard guard(held_->mutex);
        opened_.push_back(pidfd);
        if (held_->byID.emplace(pid, HeldProcesses::Held{startTime, pidfd, this, childless}).second) {
            pids_.push_back(pid);
        }
    }
    void closeWhenDone(int fd) { opened_.push_back(fd); }

    // Makes room for `count` more descriptors while the hold lives; the highest one it may keep.
    int makeRoomFor(std::size_t count) {
        std::lock_guard guard(held_->mutex);
        const int before = held_->raisingHolds;
        const int highest = raiseDescriptorLimit(*held_, count);
        raised_ = held_->raisingHolds > before;
        return highest;
    }

private:
    std::shared_ptr<HeldProcesses> held_;
    bool raised_ = false;
    std::vector<std::int32_t> pids_;
    std::vector<int> opened_; // closed together at the end: most are neighbours
};

// Opens the /proc folder of the process the table lists under `pid`; -1 with errno set when there is none.
int openProcessFolder(std::int32_t pid) {
    char path[32] = "/proc/";
    *std::to_chars(path + 6, path + sizeof path - 1, pid).ptr = '\0';
    return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Whether the process whose folder is open as `folder` is the one that started at `expectedStartTime`
// (any, for 0) and still runs: a process that has exited and waits to be collected takes a signal
// without effect, so it counts as gone, like one whose id names another process now. `statFile` is
// left open for the caller to close.
bool isExpectedLiveProcess(int folder, std::uint64_t expectedStartTime, int* statFile) {
    const auto stat = statIn(folder, statFile);
    return stat && (expectedStartTime == 0 || stat->startTime == expectedStartTime) &&
           (stat->state != 'Z' || hasLiveThread(folder));
}

// Sends `signal` through a process descriptor or a process's open /proc folder.
ProcessCallResult signalThrough(int process, ProcessSignal signal) {
    if (pidfdSendSignal(process, signalNumber(signal)) != 0) {
        return errno == EINVAL ? outsideReach() : failure(errno);
    }
    return {};
}

// Whether a read that failed with the error now in errno failed because the process is gone.
bool failedAsGone() {
    return errno == ENOENT || errno == ESRCH;
}

// The process ids in a children file: decimal numbers, each followed by a space.
std::vector<std::int32_t> childIDsIn(std::string_view text) {
    std::vector<std::int32_t> ids;
    while (!text.empty()) {
        const auto space = text.find_first_of(" \n");
        if (auto id = procfs::number<std::int32_t>(text.substr(0, space)); id && *id > 0) {
            ids.push_back(*id);
        }
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    }
    return ids;
}

// Whether a thread in this state can start nothing more: stopped by a signal, or ended. A thread its
// tracer holds ('t') is not: the tracer may let it run on at any moment, the stop it was sent swallowed.
bool isHaltedThreadState(char letter) {
    return letter == 'T' || letter == 'Z' || letter == 'X';
}

// The start times of `ids` as they run now, each that is still there.
std::vector<SeenProcess> seenChildren(std::vector<std::int32_t> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<SeenProcess> children;
    for (std::int32_t child : ids) {
        if (const auto started = processStartTime(child)) {
            children.push_back({child, *started});
        }
    }
    return children;
}

// "task/<pid>/children" in `path`: the children file of the main thread of process `pid`, whose id is
// the process's.
template <std::size_t Size> const char* mainThreadChildrenFile(char (&path)[Size], std::int32_t pid) {
    static_assert(Size >= 48);
    std::memcpy(path, "task/", 5);
    std::memcpy(std::to_chars(path + 5, path + 32, pid).ptr, "/children", sizeof "/children");
    return path;
}

// `haltedStateIn` for a process of one thread, whose stat line `stat` was just read: the thread is the
// process, so its task folder need not be listed.
std::optional<HaltedState> singleThreadHaltedState(int folder, const procfs::StatFields& stat) {
    char path[48];
    std::string text;
    if (!procfs::readProcFile(folder, mainThreadChildrenFile(path, stat.pid), text)) {
        return failedAsGone() ? std::optional<HaltedState>(HaltedState{true, {}}) : std::nullopt;
    }
    return HaltedState{isHaltedThreadState(stat.state), seenChildren(childIDsIn(text))};
}

// See `ProcessControl::haltedState`; `folder` is the process's open /proc folder.
std::optional<HaltedState> haltedStateIn(int folder, std::uint64_t expectedStartTime) {
    const HaltedState gone{true, {}};
    int statFile = -1;
    const auto stat = statIn(folder, &statFile);
    const bool vanished = !stat && failedAsGone();
    closeAll({statFile});
    if (!stat) {
        return vanished ? std::optional<HaltedState>(gone) : std::nullopt;
    }
    if (expectedStartTime != 0 && stat->startTime != expectedStartTime) {
        return gone;
    }
    if (stat->numThreads == 1) {
        return singleThreadHaltedState(folder, *stat);
    }
    const int tasks = ::openat(folder, "task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = tasks >= 0 ? ::fdopendir(tasks) : nullptr;
    if (listing == nullptr) {
        const bool ended = failedAsGone();
        if (tasks >= 0) {
            ::close(tasks);
        }
        return ended ? std::optional<HaltedState>(gone) : std::nullopt;
    }
    HaltedState state{true, {}};
    bool readAll = true;
    std::string text;
    std::vector<std::int32_t> children;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
            continue;
        }
        const int thread = ::openat(::dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (thread < 0) {
            readAll = readAll && failedAsGone(); // a thread that ended meanwhile starts nothing
            continue;
        }
        int threadStat = -1;
        const auto threadFields = statIn(thread, &threadStat);
        const bool threadGone = !threadFields && failedAsGone();
        closeAll({threadStat});
        if (!threadFields) {
            readAll = readAll && threadGone;
            ::close(thread);
            continue;
        }
        if (!isHaltedThreadState(threadFields->state)) {
            state.halted = false;
        }
        if (procfs::readProcFile(thread, "children", text)) {
            const auto ids = childIDsIn(text);
            children.insert(children.end(), ids.begin(), ids.end());
        } else if (!failedAsGone()) {
            readAll = false;
        }
        ::close(thread);
    }
    ::closedir(listing);
    if (!readAll) {
        return std::nullopt;
    }
    state.children = seenChildren(std::move(children));
    return state;
}

// The thread group (the process) a /proc/[id]/status text belongs to; none when it names none.
std::optional<std::int32_t> threadGroupIn(std::string_view status) {
    const auto at = status.find("\nTgid:");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    status.remove_prefix(at + 6);
    while (!status.empty() && (status.front() == '\t' || status.front() == ' ')) {
        status.remove_prefix(1);
    }
    return procfs::number<std::int32_t>(status.substr(0, status.find('\n')));
}

// Ids given out since a look that are checked one by one; past this many, /proc is listed instead.
constexpr std::int64_t idsProbedAtMost = 4096;

// Adds to `started` the process under `id` when it is one (a thread's id reads as its own folder too,
// so unless `listed`, where the listing names processes only, its thread group is checked) and runs.
// False when it could not be read for a reason other than its end.
bool noteStarted(std::int32_t id, bool listed, std::vector<StartedProcess>& started) {
    const int folder = openProcessFolder(id);
    if (folder < 0) {
        return failedAsGone();
    }
    int statFile = -1;
    const auto stat = statIn(folder, &statFile);
    const bool gone = !stat && failedAsGone();
    closeAll({statFile});
    bool isProcess = listed;
    std::string status;
    if (stat && !listed && procfs::readProcFile(folder, "status", status)) {
        isProcess = threadGroupIn(status) == id;
    }
    ::close(folder);
    if (!stat) {
        return gone;
    }
    if (isProcess && stat->state != 'Z' && stat->state != 'X') {
        started.push_back({id, stat->ppid, stat->startTime, stat->pgrp, stat->comm});
    }
    return true;
}

class LinuxProcessControl final : public ProcessControl {
public:
    std::shared_ptr<StopWatch> watchStops() override { return startStopWatcher(); }

    bool isStopped(std::int32_t pid, std::uint64_t expectedStartTime) override {
        if (pid <= 0) {
            return false;
        }
        const int folder = openProcessFolder(pid);
        if (folder < 0) {
            return false;
        }
        int statFile = -1;
        const auto stat = statIn(folder, &statFile);
        closeAll({folder, statFile});
        return stat && (expectedStartTime == 0 || stat->startTime == expectedStartTime) && stat->state == 'T';
    }

    std::optional<std::int64_t> lastIssuedProcessID() override {
        // The kernel gives the figure for the reader's own namespace; it tells about the table's ids only
        // where the table numbers as this program's calls do.
        if (!tableNumbersAsCallsDo()) {
            return std::nullopt;
        }
        const int file = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
        if (file < 0) {
            return std::nullopt;
        }
        char text[256];
        const ssize_t length = ::read(file, text, sizeof text);
        ::close(file);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) {
            return std::nullopt;
        }
        return procfs::ListingWatch::lastIssuedId(std::string_view(text, static_cast<std::size_t>(length)));
    }

    std::optional<std::vector<StartedProcess>> processesIssuedBetween(std::int64_t after, std::int64_t last) override {
        if (!tableNumbersAsCallsDo() || after < 0 || last < 0) {
            return std::nullopt;
        }
        std::vector<StartedProcess> started;
        const bool wrapped = last < after;
        if (!wrapped && last - after <= idsProbedAtMost) {
            for (std::int64_t id = after + 1; id <= last; ++id) {
                if (!noteStarted(static_cast<std::int32_t>(id), false, started)) {
                    return std::nullopt;
                }
            }
            return started;
        }
        // Many ids, or ids that went round: one listing names the processes among them.
        DIR* listing = ::opendir("/proc");
        if (listing == nullptr) {
            return std::nullopt;
        }
        bool readAll = true;
        while (const dirent* entry = ::readdir(listing)) {
            const auto id = procfs::number<std::int32_t>(entry->d_name);
            if (id && (wrapped ? (*id > after || *id <= last) : (*id > after && *id <= last))) {
                readAll = noteStarted(*id, true, started) && readAll;
            }
        }
        ::closedir(listing);
        return readAll ? std::optional<std::vector<StartedProcess>>(std::move(started)) : std::nullopt;
    }

    std::unique_ptr<SignalHold> holdForSignals(const std::vector<SeenProcess>& processes) override {
        auto hold = std::make_unique<LinuxSignalHold>(held_);
        // A process descriptor is opened by the id this program's calls know; it names the process the
        // table lists only where the two number alike.
        const int proc = tableNumbersAsCallsDo() ? ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        if (proc < 0) {
            return hold;
        }
        hold->closeWhenDone(proc);
        const int highest = hold->makeRoomFor(processes.size());
        std::string children;
        for (const auto& process : processes) {
            if (process.pid <= 0 || process.startTime == 0) {
                continue;
            }
            const int pidfd = pidfdOpen(process.pid);
            if (pidfd < 0) {
                continue;
            }
            // Where the limit could not be raised far enough, the rest is signalled the usual way.
            if (pidfd > highest) {
                ::close(pidfd);
                break;
            }
            // Opened first, then read, then checked: a process that still has the id and the start time
            // after the descriptor was opened and its children were read had them all along, so the
            // descriptor and the children are that process's. The children are read here, before any
            // process of the run is signalled, not just before this one is: a read while the processes
            // signalled before are ending is the dear part of a run.
            char path[96];
            char file[48];
            const bool readChildren = procfs::readProcFile(
                proc, procfs::entryPath(path, process.pid, mainThreadChildrenFile(file, process.pid)), children);
            const int statFile = ::openat(proc, procfs::entryPath(path, process.pid, "stat"), O_RDONLY | O_CLOEXEC);
            const auto stat = statFile >= 0 ? statFrom(statFile) : std::nullopt;
            // Closed now, not with the hold: a /proc file still open when its process is collected
            // leaves the kernel's clearing up of that process to this program.
            if (statFile >= 0) {
                ::close(statFile);
            }
            // A process that has exited and waits to be collected is left to the usual path, which
            // tells it from a live one.
            if (stat && stat->startTime == process.startTime && stat->state != 'Z') {
                const bool childless = readChildren && stat->numThreads == 1 && childIDsIn(children).empty();
                hold->keep(process.pid, process.startTime, pidfd, childless);
            } else {
                hold->closeWhenDone(pidfd);
            }
        }
        return hold;
    }

    ProcessCallResult sendSignal(std::int32_t pid, ProcessSignal signal, std::uint64_t expectedStartTime) override {
        if (pid <= 0) {
            return failure(EINVAL);
        }
        if (expectedStartTime != 0) {
            std::lock_guard guard(held_->mutex);
            auto found = held_->byID.find(pid);
            if (found != held_->byID.end() && found->second.startTime == expectedStartTime) {
                // Checked when it was held, and the descriptor keeps to that process: it reads as ready
                // once the process has exited, and a signal through it fails with ESRCH once it is gone.
                pollfd ended{found->second.pidfd, POLLIN, 0};
                if (::poll(&ended, 1, 0) > 0 && (ended.revents & POLLIN) != 0) {
                    return failure(ESRCH);
                }
                return signalThrough(found->second.pidfd, signal);
            }
        }
        // The process's /proc folder holds on to the process the table lists under this id, in
        // whatever namespace the table numbers it. When its start time is the expected one, the
        // signal goes through that folder and so reaches that process even if it ends and the id is
        // handed out again in between; once it has ended the call fails with ESRCH.
        const int folder = openProcessFolder(pid);
        if (folder < 0) {
            return failure(errno == ENOENT ? ESRCH : errno);
        }
        int statFile = -1;
        const auto result = isExpectedLiveProcess(folder, expectedStartTime, &statFile) ? signalThrough(folder, signal)
                                                                                        : failure(ESRCH);
        closeAll({folder, statFile});
        return result;
    }

    std::optional<HaltedState> haltedState(std::int32_t pid, std::uint64_t expectedStartTime) override {
        if (pid <= 0) {
            return HaltedState{true, {}};
        }
        const int folder = openProcessFolder(pid);
        if (folder < 0) {
            return failedAsGone() ? std::optional<HaltedState>(HaltedState{true, {}}) : std::nullopt;
        }
        auto state = haltedStateIn(folder, expectedStartTime);
        ::close(folder);
        return state;
    }

    std::optional<std::vector<SeenProcess>> currentChildren(std::int32_t pid,
                                                            std::uint64_t expectedStartTime) override {
        if (expectedStartTime != 0) {
            std::lock_guard guard(held_->mutex);
            auto found = held_->byID.find(pid);
            if (found != held_->byID.end() && found->second.startTime == expectedStartTime && found->second.childless) {
                return std::vector<SeenProcess>{};
            }
        }
        return ProcessControl::currentChildren(pid, expectedStartTime);
    }

    bool isKernelThread(std::int32_t pid) override {
        if (pid <= 0) {
            return false;
        }
        const std::string path = "/proc/" + std::to_string(pid) + "/stat";
        std::string text;
        procfs::readProcFile(AT_FDCWD, path.c_str(), text);
        const auto stat = procfs::parseStat(text);
        if (!stat) {
            return false;
        }
        if ((stat->flags & procfs::kernelThreadFlag) != 0) {
            return true;
        }
        // The kernel's thread starter (2) and its children have no command line; a user process
        // always has one until it exits.
        if (pid != 2 && stat->ppid != 2) {
            return false;
        }
        const auto commandLine = files::read("/proc/" + std::to_string(pid) + "/cmdline");
        return commandLine && commandLine->empty() && stat->state != 'Z';
    }

    bool isAlive(std::int32_t pid) override { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

    ProcessCallResult setPriority(std::int32_t pid, int niceValue, std::uint64_t expectedStartTime) override {
        if (pid <= 0) {
            return failure(EINVAL);
        }
        if (!tableNumbersAsCallsDo()) {
            return outsideReach();
        }
        if (expectedStartTime != 0 && processStartTime(pid) != expectedStartTime) {
            return failure(ESRCH);
        }
        std::vector<Thread> threads = threadsOf(pid);
        const bool checked = !threads.empty();
        if (!checked) {
            // No task list to read (the process is gone, or /proc hides it): the process id names
            // its main thread, which is the best that can be done.
            threads.push_back(Thread{static_cast<pid_t>(pid), 0});
        }
        int firstError = 0;
        int changed = 0;
        for (const Thread& thread : threads) {
            // A thread that ended after the listing may have left its id to a task of another
            // process: only an id that is still this process's thread, started then, is changed.
            if (checked && threadStartTime(pid, thread.tid) != thread.startTime) {
                continue;
            }
            errno = 0;
            if (::setpriority(PRIO_PROCESS, static_cast<id_t>(thread.tid), niceValue) == 0) {
                ++changed;
            } else if (errno != ESRCH && firstError == 0) {
                // A thread that ended meanwhile needs no priority; anything else leaves the process
                // partly changed.
                firstError = errno;
            }
        }
        if (firstError != 0) {
            return failure(firstError);
        }
        if (changed == 0) {
            return failure(ESRCH);
        }
        return {};
    }

    std::optional<int> niceValue(std::int32_t pid) override {
        if (pid <= 0) {
            return std::nullopt;
        }
        // -1 is also a nice value: only errno tells a failure from it.
        errno = 0;
        const int value = ::getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
        if (value == -1 && errno != 0) {
            return std::nullopt;
        }
        return value;
    }

    std::optional<std::uint64_t> startTime(std::int32_t pid) override {
        return pid > 0 ? processStartTime(pid) : std::nullopt;
    }

    // Asked before every act, so the table's number is kept for as long as this program keeps its own id:
    // a forked child finds the kept number wiped and asks again.
    std::int32_t ownProcessID() override {
        std::lock_guard guard(ownMutex_);
        auto* kept = ownKept_.get();
        if (kept == nullptr) {
            return host::ownProcessID(); // nothing is kept where the kernel cannot wipe a page on fork
        }
        if (*kept == 0) {
            *kept = host::ownProcessID();
        }
        return *kept;
    }

private:
    std::shared_ptr<HeldProcesses> held_ = std::make_shared<HeldProcesses>();
    std::mutex ownMutex_;
    ForkWipedValue ownKept_;
};

// The one script the administrator runs. Positional arguments: the act and what it needs, then pairs
// of process id and expected start time:
//   signal NAME …   sends the signal (KILL, TERM, STOP or CONT) to each process;
//   priority NICE … gives each thread of each process the nice value, through the system's priority
//                   tool, whose path the script itself names (`checkedActScript`): the caller names no
//                   program, so the administrator's rights reach no other.
// Just before it acts on a process, it reads the start time again: field 22 of /proc/[pid]/stat, the
// 20th after the task name's closing parenthesis (the name itself may hold ") ", so everything up to
// the last one is dropped), and leaves an id alone that now names a later process or none. An act that
// fails on a process that still is the one chosen was refused by the kernel (the ids and values are
// checked, so that leaves a permission), and is told so. Arguments that do not fit end it before it
// reads anything (status 2); an id that is no number is skipped (status 2 at the end). Only shell
// built-ins are used besides the priority tool: the administrator's PATH is not ours to trust.
constexpr const char* checkedActScriptBody = R"script(act=$1
case $act in
signal)
    [ $# -ge 2 ] || exit 2
    signal=$2
    shift 2
    case $signal in KILL|TERM|STOP|CONT) ;; *) exit 2 ;; esac ;;
priority)
    [ $# -ge 2 ] || exit 2
    nice=$2
    shift 2
    case $nice in '' | - | *[!0-9-]* | ?*-*) exit 2 ;; esac
    [ -x "$renice" ] || { printf '%s cannot be run.\n' "$renice" >&2; exit 2; } ;;
*)
    exit 2 ;;
esac
[ $(($# % 2)) -eq 0 ] || exit 2
started() { [ $# -ge 20 ] || return 1; shift 19; printf '%s' "$1"; }
chosen() {
    line=
    { read -r line < "/proc/$1/stat"; } 2>/dev/null
    [ -n "$line" ] && [ "$(started ${line##*") "})" = "$2" ]
}
act() {
    case $act in
    signal) kill -s "$signal" "$1" 2>/dev/null ;;
    priority)
        changed=1
        for task in /proc/$1/task/*; do
            "$renice" -n "$nice" -p "${task##*/}" >/dev/null 2>&1 && changed=0
        done
        return $changed ;;
    esac
}
status=0
while [ $# -ge 2 ]; do
    pid=$1 expected=$2
    shift 2
    case $pid in '' | 0* | *[!0-9]*) status=2; continue ;; esac
    case $expected in '' | *[!0-9]*) status=2; continue ;; esac
    if chosen "$pid" "$expected"; then
        act "$pid" && continue
        if chosen "$pid" "$expected"; then
            printf 'PID %s was refused by the system (permission denied); it was left alone.\n' "$pid" >&2
            [ $status -ne 0 ] || status=3
            continue
        fi
    fi
    printf 'PID %s is no longer the process that was chosen, or has ended; it was left alone.\n' "$pid" >&2
    [ $status -ne 0 ] || status=3
done
exit $status
)script";

// The script with the priority tool's path fixed in it: a constant of this program, quoted whole.
std::string checkedActScript() {
    return "renice='" + tools::priorityToolExecutable().string() + "'\n" + checkedActScriptBody;
}

const char* signalName(ProcessSignal signal) {
    switch (signal) {
    case ProcessSignal::kill:
        return "KILL";
    case ProcessSignal::terminate:
        return "TERM";
    case ProcessSignal::stop:
        return "STOP";
    case ProcessSignal::continueRunning:
        return "CONT";
    }
    return "KILL";
}

} // namespace

std::vector<std::string> checkedKillCommand(const std::vector<ProcessIdentity>& targets, ProcessSignal signal) {
    std::vector<std::string> command{
        tools::shellExecutable().string(), "-c", checkedActScript(), "sh", "signal", signalName(signal)};
    for (const auto& target : targets) {
        command.push_back(std::to_string(target.pid));
        command.push_back(std::to_string(target.startTime));
    }
    return command;
}

std::vector<std::string> checkedPriorityCommand(const std::vector<ProcessIdentity>& targets, int niceValue) {
    std::vector<std::string> command{tools::shellExecutable().string(), "-c", checkedActScript(), "sh", "priority",
                                     std::to_string(niceValue)};
    for (const auto& target : targets) {
        command.push_back(std::to_string(target.pid));
        command.push_back(std::to_string(target.startTime));
    }
    return command;
}

std::shared_ptr<ProcessControl> makeProcessControl() {
    return std::make_shared<LinuxProcessControl>();
}

} // namespace zorv::platform
