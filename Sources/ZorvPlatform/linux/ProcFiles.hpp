#pragma once

#include "ZorvPlatform/Host.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Parsers for the /proc files the process source reads. They take the file's text, so tests drive
// them with saved copies.
namespace zorv::platform::procfs {

// The number the whole text spells (decimal, as the kernel writes it); none for anything else or a
// value that does not fit `T`.
template <typename T> std::optional<T> number(std::string_view text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The fields of /proc/[pid]/stat we use (numbers as in proc(5), 1-based).
struct StatFields {
    int32_t pid = 0;        // 1
    std::string comm;       // 2, without the parentheses
    char state = '?';       // 3
    int32_t ppid = 0;       // 4
    int32_t pgrp = 0;       // 5
    int32_t session = 0;    // 6
    int32_t tpgid = -1;     // 8
    uint32_t flags = 0;     // 9, the kernel's PF_* flags of the task
    uint64_t utime = 0;     // 14, clock ticks
    uint64_t stime = 0;     // 15, clock ticks
    int64_t numThreads = 0; // 20
    uint64_t startTime = 0; // 22, clock ticks after boot
    int64_t rssPages = 0;   // 24

    bool operator==(const StatFields&) const = default;
};

// None when the text is not a whole stat line. The task name may hold spaces and ")".
std::optional<StatFields> parseStat(std::string_view text);

// The flag that marks a kernel thread (PF_KTHREAD): it has no user space, and the kernel ignores the
// signals and priority changes sent to it.
inline constexpr uint32_t kernelThreadFlag = 0x00200000;

// Whether the stat line's flags mark a kernel thread: no program, memory or descriptors of its own.
constexpr bool isKernelThread(const StatFields& stat) {
    return (stat.flags & kernelThreadFlag) != 0;
}

// The lines of /proc/[pid]/status we use; each is none when the line is missing.
struct StatusFields {
    std::optional<uint32_t> effectiveUid;
    std::optional<int64_t> rssAnonKiB;
    std::optional<int64_t> rssShmemKiB;
    std::optional<int64_t> vmSwapKiB;
    std::optional<uint64_t> voluntarySwitches;
    std::optional<uint64_t> involuntarySwitches;

    bool operator==(const StatusFields&) const = default;
};

StatusFields parseStatus(std::string_view text);

// read_bytes and write_bytes of /proc/[pid]/io (what reached storage), and rchar and wchar (what the
// process's read and write calls moved, storage or not; 0 when missing).
struct IoFields {
    uint64_t readBytes = 0;
    uint64_t writeBytes = 0;
    uint64_t charsRead = 0;
    uint64_t charsWritten = 0;

    bool operator==(const IoFields&) const = default;
};

std::optional<IoFields> parseIo(std::string_view text);

// MemTotal, MemAvailable and Zswap (the RAM the compressed swap cache takes) of /proc/meminfo, in
// bytes.
struct MemInfoFields {
    std::optional<int64_t> totalBytes;
    std::optional<int64_t> availableBytes;
    std::optional<int64_t> zswapBytes;
};

MemInfoFields parseMemInfo(std::string_view text);

// The machine's memory from those fields: the total (the installed memory when MemTotal is missing),
// used = total - available held between 0 and the total (none without both), and the zswap pool.
host::MemoryFigures memoryFigures(const MemInfoFields& fields);

// A CPU share (percent of one core) held to what the process could have used: one core per thread,
// and no more than the machine's `cores`. The times and the start are counted in whole clock ticks,
// so a process that ran a few ticks could otherwise read as more (5 ticks over a 41 ms life: 122 %).
double boundedCPUShare(double percent, int64_t threads, double cores);

// Elapsed seconds as ps prints etime: mm:ss, hh:mm:ss from one hour, d-hh:mm:ss from one day.
std::string formatElapsed(uint64_t seconds);

// BSD state letters for a Linux state: D reads as U and t as T; "s" marks a session leader and "+" a
// process in its terminal's foreground group.
std::string bsdState(char linuxState, int32_t pid, int32_t pgrp, int32_t session, int32_t tpgid);

// The target of /proc/[pid]/exe without the " (deleted)" mark of a replaced file; none for kernel
// threads and for processes that are gone or closed to us.
std::optional<std::string> executableOf(int32_t pid);

} // namespace zorv::platform::procfs
