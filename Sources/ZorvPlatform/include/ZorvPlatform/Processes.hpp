#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The process table and the per-process figures the snapshot reads. The real source reads the
// kernel's process files without starting a child process; tests hand the snapshot service a fake.
namespace zorv::platform {

// One process as a BSD `ps -axo pid,ppid,pgid,uid,state,%cpu,rss,etime,comm` line shows it.
struct ProcessTableRow {
    int32_t pid = 0;
    int32_t ppid = 0;
    int32_t pgid = 0;
    uint32_t uid = 0; // effective user
    // BSD state letters: R, S, I, T (stopped or traced), U (uninterruptible wait), Z, followed by
    // "s" for a session leader and "+" for a member of its terminal's foreground group. Z only when
    // every thread has exited: a process whose main thread has ended while others run shows the
    // state of a running thread, as the process it still is.
    std::string state;
    // Recent share of one core in percent: the CPU time used since this source's previous pass over
    // the time between the passes; a process this source has not seen before gets its share since
    // it started (what ps prints).
    double cpuPercent = 0;
    int64_t residentBytes = 0;
    std::string elapsedText; // [[dd-]hh:]mm:ss, as ps prints etime
    std::string command;     // the kernel's task name, raw bytes (not necessarily UTF-8)
    uint64_t startTime = 0;  // clock ticks after boot; with the pid it names one process for good

    bool operator==(const ProcessTableRow&) const = default;
};

// Memory, CPU time and threads of a process.
struct ProcessTaskInfo {
    int64_t residentBytes = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
    int64_t threadCount = 0;

    bool operator==(const ProcessTaskInfo&) const = default;
};

// Resource counters of a process since it started.
struct ProcessResourceUsage {
    // Memory only this process holds: anonymous + shared-memory resident pages + swapped-out pages.
    // 0 when the kernel keeps no such figures (kernel threads).
    int64_t footprintBytes = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
    uint64_t diskReadBytes = 0;  // 0 when the process's I/O counters cannot be read
    uint64_t diskWriteBytes = 0; // 0 when the process's I/O counters cannot be read
    // Voluntary context switches: the closest figure Linux keeps to how often a process wakes up.
    uint64_t wakeups = 0;

    bool operator==(const ProcessResourceUsage&) const = default;
};

// How far a process has got, for telling a process that waits for good from one that only waits a
// moment at a time: a stuck process changes none of the counters between two readings.
struct ProcessProgress {
    std::string state;            // BSD state letters, as in the table
    uint64_t startTime = 0;       // as in the table: with the pid it names one process
    uint64_t cpuTicks = 0;        // user and system time
    uint64_t ioCharacters = 0;    // bytes its read and write calls moved; 0 when closed to us
    uint64_t contextSwitches = 0; // voluntary and involuntary: each wake-up counts one

    bool operator==(const ProcessProgress&) const = default;
};

// What `ProcessSource::readListing` reads of each process besides its stat line and executable: its
// owner, and its usage figures with or without the disk counters. A kernel thread holds no memory, so
// without `kernelThreadWakeups` its usage may be taken from its stat line alone, with 0 wake-ups.
struct ListingReads {
    bool owners = false;
    bool usage = false;
    bool disk = false;
    bool kernelThreadWakeups = true;
};

// One process of a listing: its row (`uid` 0 unless the owners were read), its executable's path as
// `executablePath` gives it, its task figures, and its usage figures when they were asked for, as
// `resourceUsage` or `resourceUsageWithoutDisk` give them; and whether it is a kernel thread, as
// `ProcessControl::isKernelThread` would answer for it, when the listing could tell from what it read.
struct ListedProcess {
    ProcessTableRow row;
    std::optional<std::string> executable;
    std::optional<ProcessTaskInfo> task;
    std::optional<ProcessResourceUsage> usage;
    std::optional<bool> kernelThread;
};

// The file a process runs, as the critical check needs it: where the kernel's link leads (a running
// thread's when the first thread has ended) and whether that is the very file the path leads to in
// this program's mount namespace (see `runningExecutable` and `isFileAtItsPath`); and, for a program in
// a system folder, whether all the code it runs is the system's (see `runsOnlySystemCode`).
struct CheckedExecutable {
    std::string path;
    bool isFileAtPath = false;
    bool runsOnlySystemCode = true;

    bool operator==(const CheckedExecutable&) const = default;
};

// Reads the processes. No reader throws: what cannot be read comes back as none (or is left out), so
// callers need no exception handling around them.
class ProcessSource {
public:
    virtual ~ProcessSource() = default;

    // Every process in the table's order; none when the table cannot be read at all. A process that
    // ends while the table is read is left out. Each call is one "pass" for the CPU share.
    virtual std::optional<std::vector<ProcessTableRow>> readTable() = 0;

    // The same for a listing that shows no owners: each row's `uid` may stay 0, which saves one look
    // per process. This one reads the owners anyway.
    virtual std::optional<std::vector<ProcessTableRow>> readTableWithoutOwners() { return readTable(); }

    // Why the latest `readTable`, `readTableWithoutOwners` or `readListing` came back none: the system's
    // error number, EMFILE, ENFILE or ENOMEM when a shortage of descriptors or memory kept a process
    // from being read (the table would have been short of processes that run, so none is given); 0
    // when it was read whole. This one never fails.
    virtual int lastReadError() { return 0; }

    // The executable's full path (raw bytes); none for kernel threads, ended or inaccessible processes.
    virtual std::optional<std::string> executablePath(int32_t pid) = 0;

    // The file the process runs, read afresh through one descriptor; none for kernel threads, ended or
    // inaccessible processes. This one stands for a source without files behind its processes (a
    // test's): it takes `executablePath` at its word.
    virtual std::optional<CheckedExecutable> checkedExecutable(int32_t pid) {
        auto path = executablePath(pid);
        if (!path) {
            return std::nullopt;
        }
        return CheckedExecutable{std::move(*path), true};
    }

    // The arguments the process was started with, one text each (the program first, raw bytes); none
    // when it is gone, closed to us or when this source does not read them. Read for one process at a
    // time, only where a name needs them (an interpreter's script).
    virtual std::optional<std::vector<std::string>> arguments(int32_t /*pid*/) { return std::nullopt; }

    // The folder the process works in (raw bytes); none when it is gone, closed to us or when this source
    // does not read it. Read only to place an interpreter's script given by a relative path.
    virtual std::optional<std::string> workingDirectory(int32_t /*pid*/) { return std::nullopt; }

    // None when the process is gone or cannot be read.
    virtual std::optional<ProcessTaskInfo> taskInfo(int32_t pid) = 0;
    virtual std::optional<ProcessResourceUsage> resourceUsage(int32_t pid) = 0;
    // The same without the disk counters (left at 0), for a pass that shows none: one file fewer to
    // read per process. This one reads them anyway.
    virtual std::optional<ProcessResourceUsage> resourceUsageWithoutDisk(int32_t pid) { return resourceUsage(pid); }

    // The bytes the process has read from and written to storage since it started, as `resourceUsage`
    // gives them (0 when its I/O counters are closed to us); none when it is gone. This one reads the
    // whole usage.
    virtual std::optional<std::pair<uint64_t, uint64_t>> diskBytes(int32_t pid) {
        auto usage = resourceUsage(pid);
        if (!usage) {
            return std::nullopt;
        }
        return std::pair<uint64_t, uint64_t>{usage->diskReadBytes, usage->diskWriteBytes};
    }

    // Every process in the table's order with what `reads` asks of it, for a command that lists them
    // once: read in one go, with the CPU share over each process's life and without counting as a pass.
    // None when the table cannot be read at all; a process that ends meanwhile is left out. This one
    // reads the table and then asks for each process's figures one by one.
    virtual std::optional<std::vector<ListedProcess>> readListing(ListingReads reads) {
        auto table = reads.owners ? readTable() : readTableWithoutOwners();
        if (!table) {
            return std::nullopt;
        }
        std::vector<ListedProcess> listed;
        listed.reserve(table->size());
        for (auto& row : *table) {
            ListedProcess process{std::move(row), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
            process.executable = executablePath(process.row.pid);
            process.task = taskInfo(process.row.pid);
            if (reads.usage) {
                process.usage = reads.disk ? resourceUsage(process.row.pid) : resourceUsageWithoutDisk(process.row.pid);
            }
            listed.push_back(std::move(process));
        }
        return listed;
    }

    // `diskBytes` of each of these processes, in the order asked. This one asks for each in turn.
    virtual std::vector<std::optional<std::pair<uint64_t, uint64_t>>>
    diskBytesOfEach(const std::vector<int32_t>& pids) {
        std::vector<std::optional<std::pair<uint64_t, uint64_t>>> bytes;
        bytes.reserve(pids.size());
        for (int32_t pid : pids) {
            bytes.push_back(diskBytes(pid));
        }
        return bytes;
    }

    // A fresh reading of the process's progress (never a cached one); none when it is gone.
    virtual std::optional<ProcessProgress> progress(int32_t pid) = 0;

    // The rows of these processes only, in the order asked, read as `readTable` reads them but with
    // the CPU share over each process's life and without counting as a pass; a process that is gone
    // is left out. For commands that show a few processes: this one reads the whole table.
    virtual std::vector<ProcessTableRow> readRows(const std::vector<int32_t>& pids) {
        std::vector<ProcessTableRow> rows;
        auto table = readTable();
        for (int32_t pid : pids) {
            for (const auto& row : table ? *table : std::vector<ProcessTableRow>{}) {
                if (row.pid == pid) {
                    rows.push_back(row);
                    break;
                }
            }
        }
        return rows;
    }
};

// The kernel's process-file reader. Each instance keeps its own previous pass for the CPU share; it is safe to use
// from several threads.
std::shared_ptr<ProcessSource> makeProcessSource();

// The start time of a live process (clock ticks after boot); none when it does not exist. Compare it
// with the table's `startTime` before acting on a process chosen earlier: process ids are reused.
std::optional<uint64_t> processStartTime(int32_t pid);

// How many seconds ago the live process started; none when it does not exist. For telling whether a
// process was already running when an outside request naming it by id was written.
std::optional<double> processAgeSeconds(int32_t pid);

} // namespace zorv::platform
