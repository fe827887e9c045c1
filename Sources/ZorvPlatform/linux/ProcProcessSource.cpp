#include "ZorvPlatform/CriticalProcesses.hpp"
#include "ZorvPlatform/ExecutableIdentity.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/InputText.hpp"
#include "ZorvPlatform/MemoryPages.hpp"
#include "ZorvPlatform/ProcessDetails.hpp"
#include "ZorvPlatform/Processes.hpp"
#include "ZorvPlatform/linux/Descriptors.hpp"
#include "ZorvPlatform/linux/ListingWatch.hpp"
#include "ZorvPlatform/linux/ProcFiles.hpp"
#include "ZorvPlatform/linux/ProcListing.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace zorv::platform {
namespace {

using descriptors::KeptDescriptor;
using procfs::entryPath;
using procfs::readProcFile;

// Asked of the kernel itself rather than through the vDSO: a pass reads this clock once, and a short
// command that reads no other clock would otherwise bring in the vDSO's data pages for it.
double secondsSinceBoot() {
    timespec now{};
    ::syscall(SYS_clock_gettime, CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// "/proc/<pid>/<file>" in `path`.
const char* wholeEntryPath(char (&path)[64], int32_t pid, std::string_view file) {
    char relative[48];
    entryPath(relative, pid, file);
    std::memcpy(path, "/proc/", 6);
    std::strncpy(path + 6, relative, sizeof(path) - 7);
    path[sizeof(path) - 1] = '\0';
    return path;
}

double ticksPerSecond() {
    static const double value = [] {
        long ticks = ::sysconf(_SC_CLK_TCK);
        return ticks > 0 ? static_cast<double>(ticks) : 100.0;
    }();
    return value;
}

double onlineCores() {
    static const double value = [] {
        long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
        return cores > 0 ? static_cast<double>(cores) : 1.0;
    }();
    return value;
}

double cappedShare(double percent, int64_t threads) {
    return procfs::boundedCPUShare(percent, threads, onlineCores());
}

int64_t pageSize() {
    static const int64_t value = [] {
        long size = ::sysconf(_SC_PAGESIZE);
        return size > 0 ? static_cast<int64_t>(size) : int64_t{4096};
    }();
    return value;
}

// What a process's memory costs: its anonymous and shared resident memory and its swap, in bytes,
// held at the int64 limit. A missing or negative part counts as nothing.
int64_t footprintBytes(const procfs::StatusFields& status) {
    int64_t total = 0;
    for (const auto& kibibytes : {status.rssAnonKiB, status.rssShmemKiB, status.vmSwapKiB}) {
        const int64_t bytes = kibibytes && *kibibytes > 0 ? inputtext::kibibytesToBytes(*kibibytes) : 0;
        if (__builtin_add_overflow(total, bytes, &total)) {
            return std::numeric_limits<int64_t>::max();
        }
    }
    return total;
}

// How many process files (stat, status and io) a process source keeps open: a quarter of the descriptors
// the program may open, at most 384, so the rest of the program (and a pass's other reads) never runs
// short of them and the kept ones stay below 1024.
size_t keptFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 384;
    }
    return static_cast<size_t>(std::min<rlim_t>(limit.rlim_cur / 4, 384));
}

// A status or io file kept open, with the latest pass after which it was read.
struct KeptUsageFile {
    KeptDescriptor descriptor;
    uint64_t readAfterPass = 0;
};

// /proc, open while its owner lives.
class ProcFolder : public KeptDescriptor {
public:
    ProcFolder() : KeptDescriptor(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
};

// The link is read into a buffer on the stack, so only the path itself is allocated: a pass asks this
// of every process whose stat line changed.
std::optional<std::string> executableIn(int procFolder, int32_t pid) {
    char path[48];
    char target[4096];
    const ssize_t length = ::readlinkat(procFolder, entryPath(path, pid, "exe"), target, sizeof target);
    if (length <= 0) {
        return std::nullopt;
    }
    std::string_view link(target, static_cast<size_t>(length));
    // A replaced or removed executable still names its old path, with this mark behind it.
    constexpr std::string_view deleted = " (deleted)";
    if (link.ends_with(deleted)) {
        link.remove_suffix(deleted.size());
    }
    return std::string(link);
}

// The usage figures of a process from its stat line and status lines, with the disk counters of `io`
// when it is given (0 when they could not be read).
ProcessResourceUsage usageFrom(const procfs::StatFields& stat, const procfs::StatusFields& status, bool withDisk,
                               const std::optional<procfs::IoFields>& io) {
    const double hz = ticksPerSecond();
    ProcessResourceUsage usage;
    usage.footprintBytes = footprintBytes(status);
    usage.userSeconds = static_cast<double>(stat.utime) / hz;
    usage.systemSeconds = static_cast<double>(stat.stime) / hz;
    usage.wakeups = status.voluntarySwitches.value_or(0);
    if (withDisk && io) {
        usage.diskReadBytes = io->readBytes;
        usage.diskWriteBytes = io->writeBytes;
    }
    return usage;
}

// What a pass reads of every process: its stat line and its owner. The owner of a process's /proc folder is
// its effective user (the kernel keeps that folder's owner even for a process that may not be dumped),
// so one fstatat stands in for the much dearer status file. The files inside the folder will not do:
// those of a process that may not be dumped, and of a zombie, are root's, and an open one keeps the
// owner it had when it was last looked up by its path. A kernel thread is root's: its stat line's
// flags say so, and its folder is not looked up.
struct Figures {
    procfs::StatFields stat;
    uint32_t effectiveUid = 0;
};

// A process's stat line; none when it is gone. `procFolder` AT_FDCWD reads it by its whole path.
std::optional<procfs::StatFields> readStat(int procFolder, int32_t pid, std::string& buffer) {
    char path[64];
    if (!readProcFile(procFolder,
                      procFolder == AT_FDCWD ? wholeEntryPath(path, pid, "stat") : entryPath(path, pid, "stat"),
                      buffer)) {
        return std::nullopt;
    }
    return procfs::parseStat(buffer);
}

// `name` is the process's folder name (its id as text). Without `withOwner` the owner stays 0.
std::optional<Figures> readFigures(int procFolder, int32_t pid, const char* name, std::string& buffer,
                                   bool withOwner = true) {
    auto stat = readStat(procFolder, pid, buffer);
    if (!stat) {
        return std::nullopt;
    }
    if (!withOwner || procfs::isKernelThread(*stat)) {
        return Figures{std::move(*stat), 0};
    }
    // A process that ends between the two reads has no folder left: it is left out.
    struct stat folder {};
    if (::fstatat(procFolder, name, &folder, 0) != 0) {
        return std::nullopt;
    }
    return Figures{std::move(*stat), static_cast<uint32_t>(folder.st_uid)};
}

// The status lines of a process (memory footprint, context switches); none when it is gone.
std::optional<procfs::StatusFields> readStatus(int procFolder, int32_t pid, std::string& buffer) {
    char path[48];
    if (!readProcFile(procFolder, entryPath(path, pid, "status"), buffer)) {
        return std::nullopt;
    }
    return procfs::parseStatus(buffer);
}

// The state of a thread of the process that has not exited, for a process whose main thread shows Z;
// none when every thread has exited (a zombie waiting for its parent).
std::optional<char> liveThreadState(int procFolder, int32_t pid, std::string& buffer) {
    char path[48];
    const int taskFd = ::openat(procFolder, entryPath(path, pid, "task"), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* tasks = taskFd >= 0 ? ::fdopendir(taskFd) : nullptr;
    if (tasks == nullptr) {
        if (taskFd >= 0) {
            ::close(taskFd);
        }
        return std::nullopt;
    }
    std::optional<char> state;
    while (dirent* entry = ::readdir(tasks)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.') {
            continue;
        }
        const std::string statPath = std::string(name) + "/stat";
        if (!readProcFile(::dirfd(tasks), statPath.c_str(), buffer)) {
            continue;
        }
        auto thread = procfs::parseStat(buffer);
        if (thread && thread->state != 'Z' && thread->state != 'X') {
            state = thread->state;
            break;
        }
    }
    ::closedir(tasks);
    return state;
}

// The time a process has run on the processors, read from its CPU clock (in nanoseconds, where the
// stat line counts whole ticks of 10 ms), and when it was read.
struct RunTime {
    uint64_t nanoseconds = 0;
    double readAt = 0; // seconds since boot
};

// What a pass remembers of one process until the next. A process whose stat line reads the same as at
// the pass before has not run, changed its memory or replaced its program since (each moves a figure
// of that line: its times, page faults, resident size or processor), so what was read of it then (the
// line's fields, its executable, its status and I/O figures) still holds and is not parsed or read again.
struct Remembered {
    uint64_t startTime = 0;
    uint64_t cpuTicks = 0;
    int64_t numThreads = 0;
    int64_t rssPages = 0;
    uint64_t utime = 0;
    uint64_t stime = 0;
    std::string statLine;                                 // as read
    procfs::StatFields stat;                              // parsed from it
    uint64_t seenInPass = 0;                              // the latest pass that listed it
    bool unchanged = false;                               // that pass read the same stat line as the pass before
    bool kernelThread = false;                            // which has no executable
    std::optional<std::optional<std::string>> executable; // once read: the path, or none when unreadable
    std::optional<ProcessResourceUsage> usage;            // with the disk counters
    std::optional<ProcessResourceUsage> usageWithoutDisk;
    std::optional<clockid_t> cpuClock; // the CPU clock of the process with its id
    std::optional<RunTime> runTime;    // as the latest pass read it
    std::optional<uint32_t> owner;     // its effective user, when the latest pass looked it up
};

// The seconds run per second between two readings of one process's run time, when both are there.
std::optional<double> secondsRunSince(const std::optional<RunTime>& before, const std::optional<RunTime>& now) {
    if (!before || !now || now->readAt <= before->readAt || now->nanoseconds < before->nanoseconds) {
        return std::nullopt;
    }
    return static_cast<double>(now->nanoseconds - before->nanoseconds) / 1e9 / (now->readAt - before->readAt);
}

// The run time of the process with this id, through its CPU clock (asked for once and kept); none when
// the process has gone.
std::optional<RunTime> runTimeOf(int32_t pid, Remembered& known, double now) {
    if (!known.cpuClock) {
        clockid_t clock{};
        if (::clock_getcpuclockid(pid, &clock) != 0) {
            return std::nullopt;
        }
        known.cpuClock = clock;
    }
    timespec ran{};
    if (::clock_gettime(*known.cpuClock, &ran) != 0 || ran.tv_sec < 0) {
        return std::nullopt;
    }
    return RunTime{static_cast<uint64_t>(ran.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ran.tv_nsec), now};
}

class ProcProcessSource final : public ProcessSource {
public:
    ProcProcessSource() {
        openError_ = proc_.fd() < 0 ? errno : 0;
        if (proc_.fd() >= 0) {
            listingFd_ = ::openat(proc_.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            openError_ = listingFd_ < 0 ? errno : 0;
        }
    }
    ~ProcProcessSource() override {
        if (listingFd_ >= 0) {
            ::close(listingFd_);
        }
    }
    ProcProcessSource(const ProcProcessSource&) = delete;
    ProcProcessSource& operator=(const ProcProcessSource&) = delete;

    std::optional<std::vector<ProcessTableRow>> readTable() override { return readPass(true); }

    std::optional<std::vector<ProcessTableRow>> readTableWithoutOwners() override { return readPass(false); }

    int lastReadError() override {
        std::lock_guard guard(mutex_);
        return lastReadError_;
    }

    std::optional<std::vector<ProcessTableRow>> readPass(bool withOwners) {
        std::lock_guard guard(mutex_);
        // One listing of /proc, open for the source's lifetime, read from its start at every pass.
        if (!startListing()) {
            return std::nullopt;
        }
        const double now = secondsSinceBoot();
        const double hz = ticksPerSecond();
        const bool hadPass = previousTime_.has_value();
        const uint64_t pass = ++passCount_;
        // Room for as many processes as the last pass saw, or at a first pass as /proc counts (its link
        // count is its fixed entries plus one for each process), with a few more that may have started.
        size_t expected = known_.size();
        if (struct stat folder{}; expected == 0 && ::fstat(listingFd_, &folder) == 0) {
            expected = static_cast<size_t>(folder.st_nlink);
        }
        std::vector<ProcessTableRow> rows;
        rows.reserve(expected + expected / 8 + 16);
        buffer_.reserve(8192);

        std::vector<int32_t> listedIds;
        listedIds.reserve(listedIds_.size() + 16);
        const auto readOne = [&](int32_t pid, const char* name) {
            if (pid <= 0) {
                return;
            }
            // From the second pass on, the share is read from the process's CPU clock: a stat line counts
            // whole ticks, so a process that runs a little at every pass would show 0 and one tick's share
            // by turns. The clock of a process listed before is read first: a kernel thread that has not
            // run since is not read again.
            std::optional<RunTime> ran;
            errno = 0;
            auto read = hadPass ? idleKernelThread(pid, now, ran) : std::nullopt;
            if (!read) {
                read = readListedFigures(pid, name, withOwners, ran);
            }
            if (!read) {
                noteShortage(errno);
                return;
            }
            const auto& stat = read->figures.stat;
            const uint64_t cpuTicks = stat.utime + stat.stime;
            ProcessTableRow row = rowOf(pid, read->figures, now, buffer_);
            Remembered& earlier = *read->known;
            const bool sameProcess = !read->isNew && earlier.startTime == stat.startTime;
            if (hadPass && !sameProcess) {
                // Read after the stat line: a clock read before it may be of the process the id held then.
                ran = runTimeOf(pid, earlier, now);
            }
            if (hadPass && sameProcess && now > *previousTime_ && cpuTicks >= earlier.cpuTicks) {
                const double ticks = static_cast<double>(cpuTicks - earlier.cpuTicks) / hz / (now - *previousTime_);
                row.cpuPercent =
                    cappedShare(secondsRunSince(earlier.runTime, ran).value_or(ticks) * 100.0, stat.numThreads);
            }
            const bool unchanged = read->sameLine;
            if (!unchanged) {
                const auto clock = earlier.cpuClock;
                earlier = Remembered{};
                earlier.statLine = buffer_;
                earlier.stat = stat;
                earlier.cpuClock = clock; // bound to the id, whichever process holds it
            }
            earlier.runTime = ran;
            earlier.startTime = stat.startTime;
            earlier.cpuTicks = cpuTicks;
            earlier.utime = stat.utime;
            earlier.stime = stat.stime;
            earlier.numThreads = stat.numThreads;
            earlier.rssPages = stat.rssPages;
            earlier.seenInPass = pass;
            earlier.unchanged = unchanged;
            earlier.owner = read->ownerLookedUp ? std::optional<uint32_t>(read->figures.effectiveUid) : std::nullopt;
            earlier.kernelThread = procfs::isKernelThread(stat);
            rows.push_back(std::move(row));
            listedIds.push_back(pid);
        };
        // While no process can have come since the last listing, the ids it named are walked again (in
        // its order); those whose processes have ended read nothing and drop out.
        const bool walkKnown = listingWatch_.listingHolds() && hadPass;
        bool listed = true;
        if (walkKnown) {
            for (const int32_t pid : listedIds_) {
                char name[16];
                *std::to_chars(name, name + sizeof(name) - 1, pid).ptr = '\0';
                readOne(pid, name);
            }
        } else {
            listed = listing_.forEach(listingFd_, readOne);
        }
        if (!listed || lastReadError_ != 0) {
            lastReadError_ = lastReadError_ != 0 ? lastReadError_ : errno;
            listingWatch_.listed(false);
            return std::nullopt;
        }
        if (!walkKnown) {
            listingWatch_.listed(true);
        }
        listedIds_ = std::move(listedIds);
        std::erase_if(known_, [pass](const auto& item) { return item.second.seenInPass != pass; });
        std::erase_if(statFiles_, [this](const auto& item) { return !known_.contains(item.first); });
        // The status and io files of a process not read in full for a few passes make room for those
        // of the processes that run now.
        for (auto* kept : {&statusFiles_, &ioFiles_}) {
            std::erase_if(*kept, [this, pass](const auto& item) {
                return !known_.contains(item.first) || item.second.readAfterPass + usageFileIdlePasses < pass;
            });
        }
        if (known_.size() * 4 < known_.bucket_count()) {
            known_.rehash(0); // the count fell far: the table's room goes with it
        }
        previousTime_ = now;
        // Fresh from the end of the listing: with thousands of processes on a busy machine the listing
        // alone may take a second, and the reads that follow it must still find what it kept.
        lastPassAt_ = std::chrono::steady_clock::now();
        return rows;
    }

    std::vector<ProcessTableRow> readRows(const std::vector<int32_t>& pids) override {
        std::vector<ProcessTableRow> rows;
        if (proc_.fd() < 0) {
            return rows;
        }
        const double now = secondsSinceBoot();
        std::string buffer;
        for (int32_t pid : pids) {
            char name[16];
            *std::to_chars(name, name + sizeof(name) - 1, pid).ptr = '\0';
            auto read = pid > 0 ? readFigures(proc_.fd(), pid, name, buffer) : std::nullopt;
            if (read) {
                rows.push_back(rowOf(pid, *read, now, buffer));
            }
        }
        return rows;
    }

    std::optional<std::vector<std::string>> arguments(int32_t pid) override { return process::arguments(pid); }

    std::optional<std::string> workingDirectory(int32_t pid) override { return process::workingDirectory(pid); }

    std::optional<std::string> executablePath(int32_t pid) override {
        {
            std::lock_guard guard(mutex_);
            if (const auto* known = listedThisPass(pid); known != nullptr && known->kernelThread) {
                return std::nullopt;
            }
            if (const auto* known = unchangedThisPass(pid); known != nullptr && known->executable) {
                return *known->executable;
            }
        }
        auto path = executableIn(proc_.fd(), pid);
        std::lock_guard guard(mutex_);
        if (auto* known = listedThisPass(pid)) {
            known->executable = path;
        }
        return path;
    }

    // Never from a pass's memory: only the few processes whose names could make them critical are
    // asked, and what decides is the file they run now (not a pass's word that the id was a kernel
    // thread: the id may have gone to another process since).
    std::optional<CheckedExecutable> checkedExecutable(int32_t pid) override {
        auto executable = runningExecutable(pid);
        if (!executable) {
            return std::nullopt;
        }
        const bool isFileAtPath = isFileAtItsPath(*executable);
        CheckedExecutable checked{std::move(executable->path), isFileAtPath};
        // Only a system program can be critical, so only its libraries need a look.
        if (isSystemExecutable(checked.path)) {
            checked.runsOnlySystemCode = runsOnlySystemCodeOf(pid);
        }
        return checked;
    }

    // Unread maps are taken on the executable's word; an unread environment on the maps'.
    static bool runsOnlySystemCodeOf(int32_t pid) {
        const std::string folder = "/proc/" + std::to_string(pid);
        const auto maps = files::read(folder + "/maps");
        if (!maps) {
            return true;
        }
        const auto environment = files::read(folder + "/environ");
        return runsOnlySystemCode(*maps, environment ? std::optional<std::string_view>(*environment) : std::nullopt);
    }

    std::optional<ProcessTaskInfo> taskInfo(int32_t pid) override {
        auto stat = statFor(pid);
        if (!stat) {
            return std::nullopt;
        }
        const double hz = ticksPerSecond();
        ProcessTaskInfo info;
        info.residentBytes = stat->rssPages > 0 ? stat->rssPages * pageSize() : 0;
        info.userSeconds = static_cast<double>(stat->utime) / hz;
        info.systemSeconds = static_cast<double>(stat->stime) / hz;
        info.threadCount = stat->numThreads;
        return info;
    }

    std::optional<ProcessResourceUsage> resourceUsage(int32_t pid) override { return usageOf(pid, true); }

    std::optional<ProcessResourceUsage> resourceUsageWithoutDisk(int32_t pid) override { return usageOf(pid, false); }

    std::optional<std::pair<uint64_t, uint64_t>> diskBytes(int32_t pid) override {
        {
            std::lock_guard guard(mutex_);
            if (const auto* known = unchangedThisPass(pid); known != nullptr && known->usage) {
                return std::pair<uint64_t, uint64_t>{known->usage->diskReadBytes, known->usage->diskWriteBytes};
            }
            if (readKept(ioFiles_, pid, "io", usageBuffer_)) {
                if (auto io = procfs::parseIo(usageBuffer_)) {
                    return std::pair<uint64_t, uint64_t>{io->readBytes, io->writeBytes};
                }
            }
        }
        // Another user's I/O counters are closed to us: nothing read or written, while it runs.
        char path[48];
        struct stat folder {};
        if (::fstatat(proc_.fd(), entryPath(path, pid, ""), &folder, 0) != 0) {
            return std::nullopt;
        }
        return std::pair<uint64_t, uint64_t>{0, 0};
    }

    std::optional<ProcessProgress> progress(int32_t pid) override {
        std::string buffer;
        const auto read = readStat(proc_.fd(), pid, buffer);
        if (!read) {
            return std::nullopt;
        }
        const auto& stat = *read;
        const auto status = readStatus(proc_.fd(), pid, buffer);
        if (!status) {
            return std::nullopt;
        }
        ProcessProgress progress;
        progress.state = procfs::bsdState(stateOf(stat, buffer), pid, stat.pgrp, stat.session, stat.tpgid);
        progress.startTime = stat.startTime;
        progress.cpuTicks = stat.utime + stat.stime;
        progress.contextSwitches = status->voluntarySwitches.value_or(0) + status->involuntarySwitches.value_or(0);
        char path[48];
        if (readProcFile(proc_.fd(), entryPath(path, pid, "io"), buffer)) {
            if (auto io = procfs::parseIo(buffer)) {
                progress.ioCharacters = io->charsRead + io->charsWritten + io->readBytes + io->writeBytes;
            }
        }
        return progress;
    }

    std::optional<std::vector<ListedProcess>> readListing(ListingReads reads) override {
        std::lock_guard guard(mutex_);
        if (!startListing()) {
            return std::nullopt;
        }
        const double now = secondsSinceBoot();
        size_t expected = known_.size();
        if (struct stat folder{}; expected == 0 && ::fstat(listingFd_, &folder) == 0) {
            expected = static_cast<size_t>(folder.st_nlink);
        }
        std::vector<ListedProcess> listed;
        listed.reserve(expected + expected / 8 + 16);
        memoryPages::backReservedRoom(listed);
        procfs::BatchedProcReader files;
        std::string lines; // the status and I/O files; `buffer_` holds the stat line
        const bool complete = listing_.forEach(listingFd_, [&](int32_t pid, const char*) {
            errno = 0;
            if (pid > 0 && !readListed(listed.emplace_back(), pid, reads, now, files, lines)) {
                noteShortage(errno);
                listed.pop_back();
            }
        });
        if (!complete || lastReadError_ != 0) {
            lastReadError_ = lastReadError_ != 0 ? lastReadError_ : errno;
            return std::nullopt;
        }
        return listed;
    }

    std::vector<std::optional<std::pair<uint64_t, uint64_t>>>
    diskBytesOfEach(const std::vector<int32_t>& pids) override {
        std::vector<std::optional<std::pair<uint64_t, uint64_t>>> bytes;
        bytes.reserve(pids.size());
        procfs::BatchedProcReader files;
        std::string buffer;
        for (int32_t pid : pids) {
            char path[48];
            std::optional<procfs::IoFields> io;
            if (pid > 0 && files.read(proc_.fd(), entryPath(path, pid, "io"), buffer)) {
                io = procfs::parseIo(buffer);
            }
            if (io) {
                bytes.emplace_back(std::pair<uint64_t, uint64_t>{io->readBytes, io->writeBytes});
                continue;
            }
            // Another user's I/O counters are closed to us: nothing read or written, while it runs.
            struct stat folder {};
            const bool runs = pid > 0 && ::fstatat(proc_.fd(), entryPath(path, pid, ""), &folder, 0) == 0;
            bytes.push_back(runs ? std::optional<std::pair<uint64_t, uint64_t>>(std::pair<uint64_t, uint64_t>{0, 0})
                                 : std::nullopt);
        }
        return bytes;
    }

private:
    // A process's figures as a pass reads them, with what the pass before remembered of it.
    struct ListedFigures {
        Figures figures;
        Remembered* known = nullptr; // in known_, new when the process was not listed before
        bool isNew = false;
        bool sameLine = false;      // its stat line reads as it did at the pass before
        bool ownerLookedUp = false; // `figures` has its owner (not 0 for want of a look)
    };

    // What the pass before read of a kernel thread whose CPU clock stands where it stood then, as
    // unchanged figures: a kernel thread's stat line changes only as it runs (it has no memory of its own,
    // and its state moves only as it runs or is woken to run), and an id that has gone to another process
    // shows that process's clock. Otherwise none, with `ran` the clock as read now (none for an id not
    // listed at the pass before). The caller holds the lock.
    std::optional<ListedFigures> idleKernelThread(int32_t pid, double now, std::optional<RunTime>& ran) {
        const auto found = known_.find(pid);
        if (found == known_.end()) {
            return std::nullopt;
        }
        Remembered& known = found->second;
        ran = runTimeOf(pid, known, now);
        if (!known.kernelThread || !clockStoodStill(known, ran)) {
            return std::nullopt;
        }
        return ListedFigures{Figures{known.stat, 0}, &known, false, true, true};
    }

    // Whether the CPU clock as read now (`ran`) stands where the pass just before read it for `known`.
    bool clockStoodStill(const Remembered& known, const std::optional<RunTime>& ran) const {
        return known.seenInPass + 1 == passCount_ && known.runTime && ran &&
               ran->nanoseconds == known.runTime->nanoseconds;
    }

    // The stat line of a listed process, parsed only when it reads otherwise than at the pass before,
    // and its owner when `withOwner` (else 0; a kernel thread's is root, 0, without a look at its
    // folder); none when the process has gone. `ran` is its CPU clock as read before the line (none
    // when it was not read). The line stays in `buffer_`. The caller holds the lock.
    std::optional<ListedFigures> readListedFigures(int32_t pid, const char* name, bool withOwner,
                                                   const std::optional<RunTime>& ran) {
        bool throughKept = false;
        if (!readListedStat(pid, throughKept)) {
            return std::nullopt;
        }
        auto [found, isNew] = known_.try_emplace(pid);
        const bool sameLine = !isNew && found->second.statLine == buffer_;
        std::optional<procfs::StatFields> parsed;
        if (!sameLine) {
            parsed = procfs::parseStat(buffer_);
        }
        const procfs::StatFields* fields = sameLine ? &found->second.stat : parsed ? &*parsed : nullptr;
        const bool userProcess = fields != nullptr && withOwner && !procfs::isKernelThread(*fields);
        const auto keptOwner = userProcess && !isNew && throughKept ? ownerWhileIdle(found->second, ran) : std::nullopt;
        const bool lookUpOwner = userProcess && !keptOwner;
        struct stat folder {};
        // A process that ends between the two reads has no folder left: it is left out.
        const bool gone = fields == nullptr || (lookUpOwner && ::fstatat(proc_.fd(), name, &folder, 0) != 0);
        if (gone) {
            if (isNew) {
                known_.erase(found);
            }
            return std::nullopt;
        }
        const uint32_t owner = keptOwner ? *keptOwner : lookUpOwner ? static_cast<uint32_t>(folder.st_uid) : 0;
        return ListedFigures{Figures{sameLine ? found->second.stat : std::move(*parsed), owner}, &found->second, isNew,
                             sameLine, userProcess || (fields != nullptr && procfs::isKernelThread(*fields))};
    }

    // The owner the pass before found for a process that has not run since: only the process itself
    // changes its user (by a call or by running another program), so while its CPU clock stands still
    // its folder's owner does too. `known` must be the process the pass before read: its stat line was
    // read again through the descriptor kept for it, after `ran` was read, so the clock was that
    // process's. Otherwise none, and the folder is looked at.
    std::optional<uint32_t> ownerWhileIdle(const Remembered& known, const std::optional<RunTime>& ran) const {
        return clockStoodStill(known, ran) ? known.owner : std::nullopt;
    }

    // The stat line of a listed process into `buffer_`, through the descriptor kept open for it since an
    // earlier pass where there is one. A descriptor stays bound to the process it was opened for: once
    // that process has gone it reads nothing, even when its id has come to another process, which is
    // then read through a new descriptor. The stat files come first: a status or io file kept makes
    // room for one. The caller holds the lock.
    bool readListedStat(int32_t pid, bool& throughKept) {
        if (auto kept = statFiles_.find(pid); kept != statFiles_.end()) {
            if (procfs::rereadOpenProcFile(kept->second.fd(), buffer_)) {
                throughKept = true;
                return true;
            }
            statFiles_.erase(kept);
        }
        char path[48];
        KeptDescriptor opened(::openat(proc_.fd(), entryPath(path, pid, "stat"), O_RDONLY | O_CLOEXEC));
        if (opened.fd() < 0 || !procfs::readOpenProcFile(opened.fd(), buffer_)) {
            return false;
        }
        if (keptFileCount() >= keptFiles_) {
            for (auto* usageFiles : {&ioFiles_, &statusFiles_}) {
                if (!usageFiles->empty()) {
                    usageFiles->erase(usageFiles->begin());
                    break;
                }
            }
        }
        if (keptFileCount() < keptFiles_) {
            statFiles_.emplace(pid, std::move(opened));
        }
        return true;
    }

    // The status or io file (`file`) of a process into `buffer`, through the descriptor kept in `kept`
    // for it where there is one, bound to its process as the stat files are. A descriptor opened anew
    // is kept for a listed process while the budget leaves room beside a stat file for each listed
    // process. False when the file cannot be read (the process has gone, or its file is closed to
    // us). The caller holds the lock.
    bool readKept(std::unordered_map<int32_t, KeptUsageFile>& kept, int32_t pid, const char* file,
                  std::string& buffer) {
        if (pid <= 0) {
            return false;
        }
        if (auto found = kept.find(pid); found != kept.end()) {
            if (procfs::rereadOpenProcFile(found->second.descriptor.fd(), buffer)) {
                found->second.readAfterPass = passCount_;
                return true;
            }
            kept.erase(found);
        }
        char path[48];
        KeptDescriptor opened(::openat(proc_.fd(), entryPath(path, pid, file), O_RDONLY | O_CLOEXEC));
        if (opened.fd() < 0 || !procfs::readOpenProcFile(opened.fd(), buffer)) {
            return false;
        }
        if (known_.contains(pid) && known_.size() + statusFiles_.size() + ioFiles_.size() < keptFiles_) {
            kept.emplace(pid, KeptUsageFile{std::move(opened), passCount_});
        }
        return true;
    }

    size_t keptFileCount() const { return statFiles_.size() + statusFiles_.size() + ioFiles_.size(); }

    // Rewinds the listing of /proc for a pass and forgets the last pass's failure; false, with the
    // failure kept, when /proc is not open or cannot be listed again. The caller holds the lock.
    bool startListing() {
        lastReadError_ = 0;
        if (listingFd_ < 0) {
            lastReadError_ = openError_ != 0 ? openError_ : EBADF;
            return false;
        }
        if (::lseek(listingFd_, 0, SEEK_SET) != 0) {
            lastReadError_ = errno;
            return false;
        }
        return true;
    }

    // A process that could not be read for want of descriptors or memory may well run: the pass is not
    // whole. Any other failure is a process that has gone. The caller holds the lock.
    void noteShortage(int errorNumber) {
        if (lastReadError_ == 0 && (errorNumber == EMFILE || errorNumber == ENFILE || errorNumber == ENOMEM)) {
            lastReadError_ = errorNumber;
        }
    }

    // Reads one process of `readListing` into `process` through `files`; false when it has gone. The
    // caller holds the lock.
    bool readListed(ListedProcess& process, int32_t pid, ListingReads reads, double now,
                    procfs::BatchedProcReader& files, std::string& lines) {
        char path[48];
        uid_t owner = 0;
        if (!files.read(proc_.fd(), entryPath(path, pid, "stat"), buffer_, reads.owners ? &owner : nullptr)) {
            return false;
        }
        auto stat = procfs::parseStat(buffer_);
        if (!stat) {
            return false;
        }
        Figures figures{std::move(*stat), static_cast<uint32_t>(owner)};
        const auto& fields = figures.stat;
        const double hz = ticksPerSecond();
        process.row = rowOf(pid, figures, now, buffer_);
        process.task = ProcessTaskInfo{fields.rssPages > 0 ? fields.rssPages * pageSize() : 0,
                                       static_cast<double>(fields.utime) / hz, static_cast<double>(fields.stime) / hz,
                                       fields.numThreads};
        // A kernel thread has no executable. The flag settles the kernel-thread question except for the
        // thread starter's children, which `ProcessControl::isKernelThread` also tells by their command
        // line; those are left for it to answer.
        if (procfs::isKernelThread(fields)) {
            process.kernelThread = true;
        } else {
            process.executable = executableIn(proc_.fd(), pid);
            if (pid != 2 && fields.ppid != 2) {
                process.kernelThread = false;
            }
        }
        if (!reads.usage) {
            return true;
        }
        // Of a kernel thread's status file only the wake-ups would count: it has no memory.
        procfs::StatusFields status;
        if (reads.kernelThreadWakeups || !procfs::isKernelThread(fields)) {
            if (!files.read(proc_.fd(), entryPath(path, pid, "status"), lines)) {
                return true;
            }
            status = procfs::parseStatus(lines);
        }
        std::optional<procfs::IoFields> io;
        if (reads.disk && files.read(proc_.fd(), entryPath(path, pid, "io"), lines)) {
            io = procfs::parseIo(lines);
        }
        process.usage = usageFrom(fields, status, reads.disk, io);
        return true;
    }

    // The process as the latest pass listed it, while that pass is fresh (a few seconds, so a pass whose
    // reads a loaded machine slows down does not fall back to reading every process afresh, which would
    // slow it further); else none. Callers hold the lock.
    Remembered* listedThisPass(int32_t pid) {
        auto found = known_.find(pid);
        if (found == known_.end() || found->second.seenInPass != passCount_ ||
            std::chrono::steady_clock::now() - lastPassAt_ >= freshFor) {
            return nullptr;
        }
        return &found->second;
    }
    // The same, only when its stat line read the same as the pass before.
    Remembered* unchangedThisPass(int32_t pid) {
        auto* known = listedThisPass(pid);
        return known != nullptr && known->unchanged ? known : nullptr;
    }

    std::optional<ProcessResourceUsage> usageOf(int32_t pid, bool withDisk) {
        std::lock_guard guard(mutex_);
        if (const auto* known = unchangedThisPass(pid)) {
            const auto& kept = withDisk ? known->usage : known->usageWithoutDisk;
            if (kept) {
                return kept;
            }
        }
        auto usage = readUsage(pid, withDisk);
        if (auto* known = listedThisPass(pid); known != nullptr && usage) {
            (withDisk ? known->usage : known->usageWithoutDisk) = usage;
        }
        return usage;
    }

    // The caller holds the lock.
    std::optional<ProcessResourceUsage> readUsage(int32_t pid, bool withDisk) {
        auto stat = lockedStatFor(pid);
        if (!stat) {
            return std::nullopt;
        }
        // The status lines are read only here, for the processes a caller looks at in full.
        std::string& buffer = usageBuffer_;
        if (!readKept(statusFiles_, pid, "status", buffer)) {
            return std::nullopt;
        }
        const auto status = procfs::parseStatus(buffer);
        const double hz = ticksPerSecond();
        ProcessResourceUsage usage;
        usage.footprintBytes = footprintBytes(status);
        usage.userSeconds = static_cast<double>(stat->utime) / hz;
        usage.systemSeconds = static_cast<double>(stat->stime) / hz;
        usage.wakeups = status.voluntarySwitches.value_or(0);
        if (!withDisk) {
            return usage;
        }
        // Another user's I/O counters are closed to us; they count as nothing read or written.
        if (readKept(ioFiles_, pid, "io", buffer)) {
            if (auto io = procfs::parseIo(buffer)) {
                usage.diskReadBytes = io->readBytes;
                usage.diskWriteBytes = io->writeBytes;
            }
        }
        return usage;
    }

    // One row of the table from a process's figures (which have its owner), with the CPU share over
    // the process's life.
    ProcessTableRow rowOf(int32_t pid, const Figures& read, double now, std::string& buffer) const {
        const auto& stat = read.stat;
        const double hz = ticksPerSecond();
        ProcessTableRow row;
        row.pid = pid;
        row.ppid = stat.ppid;
        row.pgid = stat.pgrp;
        row.uid = read.effectiveUid;
        row.state = procfs::bsdState(stateOf(stat, buffer), pid, stat.pgrp, stat.session, stat.tpgid);
        row.residentBytes = stat.rssPages > 0 ? stat.rssPages * pageSize() : 0;
        row.command = stat.comm;
        row.startTime = stat.startTime;
        // Whole seconds on both sides, as ps counts them.
        const uint64_t bootSeconds = static_cast<uint64_t>(now);
        const uint64_t startSeconds = stat.startTime / static_cast<uint64_t>(hz);
        row.elapsedText = procfs::formatElapsed(bootSeconds > startSeconds ? bootSeconds - startSeconds : 0);
        const double age = now - static_cast<double>(stat.startTime) / hz;
        if (age > 0) {
            row.cpuPercent =
                cappedShare(static_cast<double>(stat.utime + stat.stime) / hz / age * 100.0, stat.numThreads);
        }
        return row;
    }

    // The process's state letter: its main thread's, unless that one has exited while other threads
    // still run (ps shows "Zl"); then a running thread's.
    char stateOf(const procfs::StatFields& stat, std::string& buffer) const {
        if (stat.state != 'Z') {
            return stat.state;
        }
        return liveThreadState(proc_.fd(), stat.pid, buffer).value_or(stat.state);
    }

    // The times and counts of the stat line the latest pass read for this process, while that pass is
    // fresh; else a new read.
    struct StatFigures {
        uint64_t utime = 0;
        uint64_t stime = 0;
        int64_t numThreads = 0;
        int64_t rssPages = 0;
    };
    std::optional<StatFigures> statFor(int32_t pid) {
        std::lock_guard guard(mutex_);
        return lockedStatFor(pid);
    }
    // The same; the caller holds the lock.
    std::optional<StatFigures> lockedStatFor(int32_t pid) {
        if (const auto* known = listedThisPass(pid)) {
            return StatFigures{known->utime, known->stime, known->numThreads, known->rssPages};
        }
        std::string buffer;
        const auto stat = readStat(proc_.fd(), pid, buffer);
        if (!stat) {
            return std::nullopt;
        }
        return StatFigures{stat->utime, stat->stime, stat->numThreads, stat->rssPages};
    }

    const ProcFolder proc_; // /proc, open for the source's lifetime
    int listingFd_ = -1;    // /proc again, for listing it (a listing moves its folder's offset)
    int openError_ = 0;     // why /proc could not be opened, 0 when it was
    std::mutex mutex_;      // guards everything below
    int lastReadError_ = 0; // see `lastReadError`
    procfs::NumberedListing listing_;
    procfs::ListingWatch listingWatch_{proc_.fd()};
    std::vector<int32_t> listedIds_; // the processes the latest pass read, in the listing's order
    std::string buffer_;             // each pass reads every stat line through this one
    std::unordered_map<int32_t, Remembered> known_;
    // The stat files of listed processes, kept open from pass to pass so a pass reads each line without
    // looking up and opening its file again, and the status and io files of those read in full; as
    // many in all as `keptFiles_` allows, the rest opened anew.
    std::unordered_map<int32_t, KeptDescriptor> statFiles_;
    std::unordered_map<int32_t, KeptUsageFile> statusFiles_;
    std::unordered_map<int32_t, KeptUsageFile> ioFiles_;
    static constexpr uint64_t usageFileIdlePasses = 3;
    const size_t keptFiles_ = keptFileLimit();
    std::string usageBuffer_; // the status and io files read through the kept descriptors
    uint64_t passCount_ = 0;
    std::optional<double> previousTime_;
    std::chrono::steady_clock::time_point lastPassAt_{}; // when the latest pass's listing ended
    static constexpr std::chrono::seconds freshFor{3};
};

} // namespace

std::optional<std::string> procfs::executableOf(int32_t pid) {
    ProcFolder proc;
    return executableIn(proc.fd(), pid);
}

std::shared_ptr<ProcessSource> makeProcessSource() {
    return std::make_shared<ProcProcessSource>();
}

std::optional<uint64_t> processStartTime(int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    // By its whole path: an act checks this once per target, and /proc need not be opened for it.
    std::string buffer;
    const auto stat = readStat(AT_FDCWD, pid, buffer);
    if (!stat) {
        return std::nullopt;
    }
    return stat->startTime;
}

std::optional<double> processAgeSeconds(int32_t pid) {
    const auto started = processStartTime(pid);
    if (!started) {
        return std::nullopt;
    }
    return std::max(0.0, secondsSinceBoot() - static_cast<double>(*started) / ticksPerSecond());
}

} // namespace zorv::platform
