#include "ZorvPlatform/InputText.hpp"
#include "ZorvPlatform/Processes.hpp"
#include "ZorvPlatform/linux/ProcFiles.hpp"
#include "ZorvPlatform/linux/ProcListing.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>

namespace zorv::platform {
namespace {

using procfs::entryPath;
using procfs::readProcFile;

// Asked of the kernel itself rather than through the vDSO: a pass reads this clock once, and a short
// command that reads no other clock would otherwise bring in the vDSO's data pages for it.
double secondsSinceBoot() {
    timespec now{};
    ::syscall(SYS_clock_gettime, CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double ticksPerSecond() {
    static const double value = [] {
        long ticks = ::sysconf(_SC_CLK_TCK);
        return ticks > 0 ? static_cast<double>(ticks) : 100.0;
    }();
    return value;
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

class ProcFolder {
public:
    ProcFolder() : fd_(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~ProcFolder() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ProcFolder(const ProcFolder&) = delete;
    ProcFolder& operator=(const ProcFolder&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::optional<std::string> executableIn(int procFolder, int32_t pid) {
    char path[48];
    std::string target(4096, '\0');
    ssize_t length = ::readlinkat(procFolder, entryPath(path, pid, "exe"), target.data(), target.size());
    if (length <= 0) {
        return std::nullopt;
    }
    target.resize(static_cast<size_t>(length));
    // A replaced or removed executable still names its old path, with this mark behind it.
    constexpr std::string_view deleted = " (deleted)";
    if (target.ends_with(deleted)) {
        target.resize(target.size() - deleted.size());
    }
    return target;
}

// What a pass reads of every process: its stat line and its owner. The owner of a process's /proc folder is
// its effective user (the kernel keeps that folder's owner even for a process that may not be dumped),
// so one fstatat stands in for the much dearer status file.
struct Figures {
    procfs::StatFields stat;
    uint32_t effectiveUid = 0;
};

// A process's stat line; none when it is gone.
std::optional<procfs::StatFields> readStat(int procFolder, int32_t pid, std::string& buffer) {
    char path[48];
    if (!readProcFile(procFolder, entryPath(path, pid, "stat"), buffer)) {
        return std::nullopt;
    }
    return procfs::parseStat(buffer);
}

std::optional<Figures> readFigures(int procFolder, int32_t pid, std::string& buffer) {
    auto stat = readStat(procFolder, pid, buffer);
    if (!stat) {
        return std::nullopt;
    }
    // A process that ends between the two reads has no folder left: it is left out.
    struct stat folder {};
    char name[16];
    *std::to_chars(name, name + sizeof(name) - 1, pid).ptr = '\0';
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

class ProcProcessSource final : public ProcessSource {
public:
    std::optional<std::vector<ProcessTableRow>> readTable() override {
        if (proc_.fd() < 0) {
            return std::nullopt;
        }
        int listingFd = ::openat(proc_.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
        if (listing == nullptr) {
            if (listingFd >= 0) {
                ::close(listingFd);
            }
            return std::nullopt;
        }

        std::lock_guard guard(mutex_);
        const double now = secondsSinceBoot();
        const double hz = ticksPerSecond();
        const auto passStarted = std::chrono::steady_clock::now();
        std::unordered_map<int32_t, Reading> readings;
        std::unordered_map<int32_t, StatFigures> figures;
        std::vector<ProcessTableRow> rows;
        std::string buffer;
        buffer.reserve(8192);

        while (dirent* entry = ::readdir(listing)) {
            int32_t pid = 0;
            const char* name = entry->d_name;
            const char* nameEnd = name + std::char_traits<char>::length(name);
            auto [end, error] = std::from_chars(name, nameEnd, pid);
            if (error != std::errc{} || end != nameEnd || pid <= 0) {
                continue;
            }
            auto read = readFigures(proc_.fd(), pid, buffer);
            if (!read) {
                continue;
            }
            const auto& stat = read->stat;
            const uint64_t cpuTicks = stat.utime + stat.stime;
            ProcessTableRow row = rowOf(pid, *read, now, buffer);
            auto earlier = previous_.find(pid);
            if (previousTime_ && earlier != previous_.end() && earlier->second.startTime == stat.startTime &&
                now > *previousTime_ && cpuTicks >= earlier->second.cpuTicks) {
                row.cpuPercent =
                    static_cast<double>(cpuTicks - earlier->second.cpuTicks) / hz / (now - *previousTime_) * 100.0;
            }

            readings[pid] = Reading{stat.startTime, cpuTicks};
            figures.emplace(pid, StatFigures{stat.utime, stat.stime, stat.numThreads, stat.rssPages});
            rows.push_back(std::move(row));
        }
        ::closedir(listing);

        previous_ = std::move(readings);
        previousTime_ = now;
        lastPass_ = std::move(figures);
        lastPassAt_ = passStarted;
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
            auto read = pid > 0 ? readFigures(proc_.fd(), pid, buffer) : std::nullopt;
            if (read) {
                rows.push_back(rowOf(pid, *read, now, buffer));
            }
        }
        return rows;
    }

    std::optional<std::string> executablePath(int32_t pid) override { return executableIn(proc_.fd(), pid); }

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

private:
    std::optional<ProcessResourceUsage> usageOf(int32_t pid, bool withDisk) {
        auto stat = statFor(pid);
        if (!stat) {
            return std::nullopt;
        }
        // The status lines are read only here, for the processes a caller looks at in full.
        std::string buffer;
        auto status = readStatus(proc_.fd(), pid, buffer);
        if (!status) {
            return std::nullopt;
        }
        const double hz = ticksPerSecond();
        ProcessResourceUsage usage;
        usage.footprintBytes = footprintBytes(*status);
        usage.userSeconds = static_cast<double>(stat->utime) / hz;
        usage.systemSeconds = static_cast<double>(stat->stime) / hz;
        usage.wakeups = status->voluntarySwitches.value_or(0);
        if (!withDisk) {
            return usage;
        }
        // Another user's I/O counters are closed to us; they count as nothing read or written.
        char path[48];
        if (readProcFile(proc_.fd(), entryPath(path, pid, "io"), buffer)) {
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
            row.cpuPercent = static_cast<double>(stat.utime + stat.stime) / hz / age * 100.0;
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

    struct Reading {
        uint64_t startTime = 0;
        uint64_t cpuTicks = 0;
    };

    // The times and counts of the stat line the latest pass read for this process, while that pass is
    // fresh; else a new read.
    struct StatFigures {
        uint64_t utime = 0;
        uint64_t stime = 0;
        int64_t numThreads = 0;
        int64_t rssPages = 0;
    };
    std::optional<StatFigures> statFor(int32_t pid) {
        {
            std::lock_guard guard(mutex_);
            auto found = lastPass_.find(pid);
            if (found != lastPass_.end() && std::chrono::steady_clock::now() - lastPassAt_ < std::chrono::seconds(1)) {
                return found->second;
            }
        }
        std::string buffer;
        const auto stat = readStat(proc_.fd(), pid, buffer);
        if (!stat) {
            return std::nullopt;
        }
        return StatFigures{stat->utime, stat->stime, stat->numThreads, stat->rssPages};
    }

    const ProcFolder proc_; // /proc, open for the source's lifetime
    std::mutex mutex_;      // guards the previous pass's CPU readings and figures
    std::unordered_map<int32_t, Reading> previous_;
    std::optional<double> previousTime_;
    std::unordered_map<int32_t, StatFigures> lastPass_;
    std::chrono::steady_clock::time_point lastPassAt_{};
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
    ProcFolder proc;
    std::string buffer;
    const auto stat = readStat(proc.fd(), pid, buffer);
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
