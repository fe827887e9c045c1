// The system files read for every process and for the machine: /proc/[pid]/stat, status, io and
// environ, /proc/meminfo, /proc/stat, /proc/swaps, /proc/pressure/memory, /proc/self/mountinfo, a
// zram device's mm_stat and /etc/os-release. Each input goes through all of them, so one corpus
// covers every format.
#include "FuzzInput.hpp"
#include "ZorvPlatform/OperatingSystem.hpp"
#include "ZorvPlatform/Power.hpp"
#include "ZorvPlatform/linux/DesktopEntryMatching.hpp"
#include "ZorvPlatform/linux/KernelMemoryFiles.hpp"
#include "ZorvPlatform/linux/MountInfo.hpp"
#include "ZorvPlatform/linux/ProcFiles.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace procfs = zorv::platform::procfs;
    auto input = zorv::fuzz::text(data, size);
    if (auto stat = procfs::parseStat(input)) {
        (void)procfs::bsdState(stat->state, stat->pid, stat->pgrp, stat->session, stat->tpgid);
        (void)procfs::formatElapsed(stat->startTime);
    }
    (void)procfs::parseStatus(input);
    (void)procfs::parseIo(input);
    (void)procfs::parseMemInfo(input);
    (void)zorv::platform::desktop::hintsFromEnvironment(input, 4242);
    (void)zorv::platform::parseCPUTicks(input);
    (void)zorv::platform::os::parseOSRelease(input);
    namespace kernelmemory = zorv::platform::kernelmemory;
    for (const auto& area : kernelmemory::parseSwaps(input)) {
        zorv::fuzz::require(area.sizeBytes >= 0 && area.usedBytes >= 0, "swap sizes are never negative");
    }
    (void)kernelmemory::pressureLevelFromPSI(input);
    (void)kernelmemory::parseZramMemoryUsed(input);
    (void)zorv::platform::mountinfo::parseMountPoints(input);
    return 0;
}
