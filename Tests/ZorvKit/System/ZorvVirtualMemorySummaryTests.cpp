/*
 * Checks the summary of physical and virtual memory, first its own sums and texts, then how the
 * bus puts one together. A fresh status file from the RAM app supplies most figures, with the
 * kernel's filling gaps. Without one, the kernel's figures are joined with a scan that matches
 * bundle folders on disk with mounted volumes. Machine replaces the kernel, the volumes and the
 * folders, and a test has to set these up before it asks for the summary.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Support/ExitedProcess.hpp"
#include "ZorvKit/Support/MemoryDoubles.hpp"
#include "ZorvKit/Support/RecordingAnnouncements.hpp"
#include "ZorvKit/System/ZorvSuiteTelemetryBus.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace zorv;
using zorv::testing::fixture;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;

namespace {

namespace fs = std::filesystem;
// The kernel figures are set in binary units, while the texts under test count in decimal ones:
// 2'000'000'000 bytes reads as 2.00 GB.
constexpr std::int64_t GiB = 1024LL * 1024 * 1024;

// Cut to whole seconds so that a record stamped 18 seconds back is still exactly 18 seconds old
// after its trip through the file.
const Date now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());

// Both arguments have the same type, so mixing up their order would compile: the total comes
// first. The other fields keep their defaults.
ZorvVirtualMemorySummary swapOnly(std::int64_t total, std::int64_t used) {
    ZorvVirtualMemorySummary summary;
    summary.swapTotalBytes = total;
    summary.swapUsedBytes = used;
    return summary;
}

// Chosen to differ from the RAM status, so a test can tell the source of a figure. The merged
// summary shows 12 GiB used, 1 GiB compressed and encrypted swap, and none of these appears here.
const platform::KernelMemoryFigures kernel{16 * GiB, 10 * GiB, 512 * 1024 * 1024, 4 * GiB, 2 * GiB, false, "warning"};

// A telemetry root, pool folders and mount roots in a temporary folder, with the kernel's figures
// and the volumes under the test's control.
struct Machine {
    // Comes first because the paths and the bus below are built from it, and so it is also removed
    // last.
    TemporaryFolder folder;
    zorv::testing::RecordingAnnouncements announcements;
    // The test and the bus share this object and the volumes, so a test can still mount a volume
    // or look at the recorded calls after the bus has been built.
    std::shared_ptr<zorv::testing::FixedKernelMemory> kernelMemory =
        std::make_shared<zorv::testing::FixedKernelMemory>(kernel);
    std::shared_ptr<zorv::testing::FakeVolumes> volumes = std::make_shared<zorv::testing::FakeVolumes>();
    fs::path caches = folder / "cache";
    fs::path support = folder / "support";
    fs::path firstRoot = folder / "run-media";
    fs::path secondRoot = folder / "media";
    ZorvSuiteTelemetryBus bus{folder / "telemetry", announcements,
                              ZorvSuiteTelemetryBus::MemorySources{kernelMemory, volumes, caches, support,
                                                                   std::vector<fs::path>{firstRoot, secondRoot}}};

    // Makes only the folder that the scan finds by name. Whether the bundle counts as mounted is
    // decided separately, through volumes.
    void bundle(const fs::path& poolFolder, const std::string& name) { fs::create_directories(poolFolder / name); }
    // Writes the file directly, so a test can give it an old date or a dead sender. The optional
    // change runs last before encoding and can override any field, the date and sender included.
    void publishRAM(Date stamp, std::int32_t sender, std::function<void(ZorvRAMLiveStatus&)> change = {}) {
        auto status = *ZorvRAMLiveStatus::decode(fixture("live-status/zorvram-live.json"));
        status.timestamp = stamp;
        status.senderPID = sender;
        if (change) {
            change(status);
        }
        writeFile(folder / "telemetry/zorvram-live.json", *status.encoded());
    }
};

std::int32_t ownPID() {
    return static_cast<std::int32_t>(::getpid());
}

} // namespace

// Builds summaries by hand, without a bus, and compares the derived values. The table covers texts
// and percentages; the checks after it cover the sums and the limits.
TEST(ZorvVirtualMemorySummary, DerivedFiguresAndTexts) {
    struct Case {
        const char* what;
        ZorvVirtualMemorySummary summary;
        std::string usage, badge, token;
        double virtualPercent;
        bool swapActive, anyActive;
    };
    // Of 2 GB swap and an 8 GB pool, 500 MB is used: 5 % of 10 GB. A pool counts with its virtual
    // size as capacity and with its real disk use as used space.
    ZorvVirtualMemorySummary pooled = swapOnly(2'000'000'000, 0);
    pooled.activeDiskPoolCount = 1;
    pooled.diskPoolVirtualBytes = 8'000'000'000;
    pooled.diskPoolActualDiskBytes = 500'000'000;
    // Used space is 2 GB of pool, 100 GB of sparse disk, 2 GB of RAM disk and 1 GB of swap, 105 GB
    // together. Capacity takes the pool at 8 GB and swap at 4 GB, which makes 114 GB. The RAM disk
    // counts in full on both sides.
    ZorvVirtualMemorySummary everything = swapOnly(4'000'000'000, 1'000'000'000);
    everything.activeDiskPoolCount = 1;
    everything.diskPoolVirtualBytes = 8'000'000'000;
    everything.diskPoolActualDiskBytes = 2'000'000'000;
    everything.mountedSparseDiskCount = 2;
    everything.sparseDiskVirtualBytes = 100'000'000'000;
    everything.sparseDiskActualBytes = 100'000'000'000;
    everything.mountedRAMDiskCount = 1;
    everything.ramDiskTotalBytes = 2'000'000'000;
    // Idle swap counts as active swap but not as active virtual memory, and it leaves the badge
    // once a pool is present. Use beyond the total raises the capacity to match, so 3 GB used of 1
    // GB reads as 3 of 3 and 100 %. With nothing used, the token shows the capacity instead.
    const std::vector<Case> cases{
        {"nothing at all", {}, "0 B", "", "0G", 0, false, false},
        {"idle swap", swapOnly(2'000'000'000, 0), "0 B / 2.00 GB", "Swap 0 B / 2.00 GB", "2.0G", 0, true, false},
        {"idle swap and a pool", pooled, "500.0 MB / 10.00 GB", "Pool 8.00 GB", "500M", 5, true, true},
        {"swap used beyond its total", swapOnly(1'000'000'000, 3'000'000'000), "3.00 GB / 3.00 GB", "Swap 3.00 GB",
         "3.0G", 100, true, true},
        {"half a gigabyte used", swapOnly(0, 500'000'000), "500.0 MB / 500.0 MB", "Swap 500.0 MB", "500M", 100, true,
         true},
        {"large capacity unused", swapOnly(12'000'000'000, 0), "0 B / 12.00 GB", "Swap 0 B / 12.00 GB", "12G", 0, true,
         false},
        {"every kind", everything, "105.00 GB / 114.00 GB",
         "Pool 8.00 GB + vDisk 100.00 GB + RAMDisk 2.00 GB + Swap 1.00 GB", "105G", 105.0 / 114.0 * 100, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.summary.virtualSpaceUsageText(), c.usage) << c.what;
        EXPECT_EQ(c.summary.compactBadgeText(), c.badge) << c.what;
        EXPECT_EQ(c.summary.compactVirtualUsedToken(), c.token) << c.what;
        EXPECT_DOUBLE_EQ(c.summary.virtualUsedPercent(), c.virtualPercent) << c.what;
        EXPECT_EQ(c.summary.isSwapActive(), c.swapActive) << c.what;
        EXPECT_EQ(c.summary.isAnyVirtualMemoryActive(), c.anyActive) << c.what;
    }

    // The first sum leaves swap out: 8, 100 and 2 GB make 110 GB. Adding 4 GB of swap gives the
    // 114 GB allocated.
    EXPECT_EQ(everything.totalZorvRAMVirtualCapacityBytes(), 110'000'000'000);
    EXPECT_EQ(everything.totalVirtualAllocatedBytes(), 114'000'000'000);
    EXPECT_EQ(everything.totalVirtualUsedBytes(), 105'000'000'000);
    // Set only after the table has been checked. Physical memory is added on top of the virtual
    // sums: 16 and 114 GB make 130 GB of capacity, 4 and 105 GB make 109 GB used.
    everything.physicalTotalBytes = 16'000'000'000;
    everything.physicalUsedBytes = 4'000'000'000;
    EXPECT_EQ(everything.totalEffectiveMemoryCapacityBytes(), 130'000'000'000);
    EXPECT_EQ(everything.totalEffectiveUsedBytes(), 109'000'000'000);
    EXPECT_EQ(everything.physicalUsedPercent(), 25);
    EXPECT_EQ(everything.swapUsedPercent(), 25);

    // Percentages stay between 0 and 100: a missing total gives 0 instead of a division by zero, 5
    // of 4 gives 100 and -3 gives 0.
    ZorvVirtualMemorySummary odd;
    odd.physicalUsedBytes = 5;
    EXPECT_EQ(odd.physicalUsedPercent(), 0) << "no total";
    odd.physicalTotalBytes = 4;
    EXPECT_EQ(odd.physicalUsedPercent(), 100);
    odd.physicalUsedBytes = -3;
    EXPECT_EQ(odd.physicalUsedPercent(), 0);
    // Ten more bytes on top of the largest value would overflow, which is undefined for signed
    // numbers, so the sum has to stop there.
    odd.ramDiskTotalBytes = std::numeric_limits<std::int64_t>::max();
    odd.swapUsedBytes = 10;
    EXPECT_EQ(odd.totalVirtualUsedBytes(), std::numeric_limits<std::int64_t>::max()) << "sums stop at the top";
}

// The status is exactly 18 seconds old, the oldest age still accepted; the next test shows 19
// being refused.
TEST(ZorvVirtualMemorySummary, AFreshRAMStatusIsMergedWithTheKernelsFigures) {
    Machine machine;
    machine.publishRAM(now - std::chrono::seconds(18), ownPID(), [](ZorvRAMLiveStatus& status) {
        status.physicalTotalBytes = 0; // the kernel's figure steps in
        // The status claims 8 GiB used of 1 GiB. The total becomes the kernel's 4 GiB, while the
        // used figure stays at 8 GiB and is not cut down to fit.
        status.swapUsedBytes = 8 * GiB;
        status.swapTotalBytes = 1 * GiB;
        status.pressureLevel = "Elevated";
    });
    auto summary = machine.bus.readVirtualMemorySummary(now);
    EXPECT_TRUE(summary.isZorvRAMRunning);
    EXPECT_EQ(summary.physicalTotalBytes, 16 * GiB);
    EXPECT_EQ(summary.physicalUsedBytes, 12884901888);
    EXPECT_EQ(summary.compressedBytes, 1073741824);
    EXPECT_EQ(summary.swapUsedBytes, 8 * GiB);
    EXPECT_EQ(summary.swapTotalBytes, 4 * GiB) << "the larger of the two totals";
    EXPECT_EQ(summary.swapFileCount, 2);
    EXPECT_TRUE(summary.swapEncrypted);
    // The status has its own pressure level, which wins over the kernel's "warning".
    EXPECT_EQ(summary.pressureLevel, "Elevated");
    EXPECT_EQ(summary.diskPoolNames, std::vector<std::string>{"Pool-A"});
    EXPECT_EQ(summary.sparseDiskNames, std::vector<std::string>{"ZorvRAM-Sparse"});
    EXPECT_EQ(summary.mountedRAMDiskCount, 1);
    EXPECT_EQ(summary.frozenPIDs, (std::vector<std::int32_t>{901, 902}));
    EXPECT_EQ(summary.reclaimedFromFrozenBytes, 734003200);
    EXPECT_EQ(machine.volumes->questions, 0) << "no sparse-disk scan while the RAM app reports";
    // A caller that read the status itself for the same moment gets the same summary.
    EXPECT_EQ(machine.bus.readVirtualMemorySummary(
                  now, machine.bus.readRAMStatus(now, ZorvSuiteTelemetryBus::summaryMaxAgeSeconds)),
              summary);
}

// A missing, old, orphaned or damaged status must all lead to the same summary. Whole summaries
// are compared, so a single value leaking from a refused file would fail the case.
TEST(ZorvVirtualMemorySummary, WithoutAFreshRAMStatusTheKernelAndTheScanAnswer) {
    const auto gone = zorv::testing::exitedProcessID();
    struct Case {
        const char* what;
        std::function<void(Machine&)> setUp;
    };
    const std::vector<Case> cases{
        {"no file", [](Machine&) {}},
        {"nineteen seconds old", [](Machine& m) { m.publishRAM(now - std::chrono::seconds(19), ownPID()); }},
        {"sender exited", [gone](Machine& m) { m.publishRAM(now, gone); }},
        {"damaged file", [](Machine& m) { writeFile(m.folder / "telemetry/zorvram-live.json", "{"); }},
    };
    for (const auto& c : cases) {
        Machine machine;
        c.setUp(machine);
        machine.bundle(machine.caches / "ZorvRAM/Pools", "Alpha.sparsebundle");
        // The volume carries the bundle's name without its extension. Its capacity is given as
        // total and free, so 10 GB with 4 GB free counts as 6 GB used.
        machine.volumes->mount(machine.firstRoot / "Alpha", platform::VolumeCapacity{10'000'000'000, 4'000'000'000});
        auto summary = machine.bus.readVirtualMemorySummary(now);

        ZorvVirtualMemorySummary expected;
        expected.physicalTotalBytes = kernel.physicalTotal;
        expected.physicalUsedBytes = kernel.physicalUsed;
        expected.compressedBytes = kernel.compressed;
        expected.swapTotalBytes = kernel.swapTotal;
        expected.swapUsedBytes = kernel.swapUsed;
        expected.swapEncrypted = kernel.swapEncrypted;
        expected.pressureLevel = kernel.pressureLevel;
        expected.mountedSparseDiskCount = 1;
        expected.sparseDiskVirtualBytes = 10'000'000'000;
        expected.sparseDiskActualBytes = 6'000'000'000;
        expected.sparseDiskNames = {"Alpha"};
        EXPECT_EQ(summary, expected) << c.what;
        EXPECT_EQ(machine.bus.readVirtualMemorySummary(
                      now, machine.bus.readRAMStatus(now, ZorvSuiteTelemetryBus::summaryMaxAgeSeconds)),
                  expected)
            << c.what;

        // A pass that read the machine's memory itself hands its reading over instead of a second read.
        const platform::host::MemoryFigures reading{8 * GiB, 3 * GiB, std::nullopt};
        // The reading replaces just total and used physical memory; compression, swap and pressure
        // still come from the kernel.
        auto withReading = expected;
        withReading.physicalTotalBytes = reading.totalBytes;
        withReading.physicalUsedBytes = *reading.usedBytes;
        EXPECT_EQ(machine.bus.readVirtualMemorySummary(
                      now, machine.bus.readRAMStatus(now, ZorvSuiteTelemetryBus::summaryMaxAgeSeconds), reading),
                  withReading)
            << c.what;
        // The summary was read three times on this machine, but the first two calls passed no
        // reading, so the list holds this one alone.
        EXPECT_EQ(machine.kernelMemory->given, std::vector{reading}) << c.what;
    }
}

// Just Alpha and Delta get through. Alpha uses 6 of 10 GB, and Delta reports more free than its 3
// GB total and adds nothing used, which gives 13 GB virtual and 6 GB actual. The hidden bundle has
// a mounted volume of 5 GB, so its absence shows that hidden entries are passed over.
TEST(ZorvVirtualMemorySummary, TheScanCountsEachMountedBundleNameOnce) {
    Machine machine;
    const auto pools = machine.caches / "ZorvRAM/Pools";
    const auto custom = machine.folder / "custom pools";
    machine.bundle(pools, "Alpha.sparsebundle");
    machine.bundle(pools, "Beta.SPARSEBUNDLE");    // not mounted, yet its name is taken
    machine.bundle(pools, ".Hidden.sparsebundle"); // hidden
    writeFile(pools / "notes.txt", "");
    machine.bundle(custom, "Alpha.sparsebundle");   // the same name again
    machine.bundle(custom, "Beta.sparsebundle");    // still not mounted
    machine.bundle(custom, "Gamma.sparsebundle");   // mounted, but reports no size
    machine.bundle(custom, "Delta.sparsebundle");   // mounted under the second root
    machine.bundle(custom, "Epsilon.sparsebundle"); // its size cannot be asked
    // The folder name is wrapped in spaces and an escaped line break, which JSON decoding turns
    // into a real one, so the scan finds the custom folder only if the text is trimmed.
    writeFile(machine.support / "ZorvRAM/config.json",
              "{\"customPoolDirectory\": \"  " + custom.string() + "\\n\", \"other\": 1}");
    machine.volumes->mount(machine.firstRoot / "Alpha", platform::VolumeCapacity{10'000'000'000, 4'000'000'000});
    machine.volumes->mount(machine.firstRoot / ".Hidden", platform::VolumeCapacity{5'000'000'000, 0});
    machine.volumes->mount(machine.firstRoot / "Gamma", platform::VolumeCapacity{0, 0});
    machine.volumes->mount(machine.secondRoot / "Delta", platform::VolumeCapacity{3'000'000'000, 3'500'000'000});
    machine.volumes->mount(machine.firstRoot / "Epsilon", std::nullopt);

    auto summary = machine.bus.readVirtualMemorySummary(now);
    EXPECT_EQ(summary.sparseDiskNames, (std::vector<std::string>{"Alpha", "Delta"}));
    EXPECT_EQ(summary.mountedSparseDiskCount, 2);
    EXPECT_EQ(summary.sparseDiskVirtualBytes, 13'000'000'000);
    EXPECT_EQ(summary.sparseDiskActualBytes, 6'000'000'000) << "more free than total counts as nothing used";

    // Blank text, a number, a list and broken JSON each leave the custom folder unset, so Delta
    // drops out and the standard folder still yields Alpha. The same bus is asked again each time,
    // which also shows that the setting is read anew.
    for (const char* config : {"{\"customPoolDirectory\": \" \\n\\t\"}", "{\"customPoolDirectory\": 7}", "[1]", "{"}) {
        writeFile(machine.support / "ZorvRAM/config.json", config);
        EXPECT_EQ(machine.bus.readVirtualMemorySummary(now).sparseDiskNames, std::vector<std::string>{"Alpha"})
            << config;
    }
}
