/*
 * Checks the memory, swap, pressure and mount figures taken from the kernel's text files. Whole
 * readings run against saved proc and sys trees, where the reader joins several files into one set
 * of figures; the parsers beneath it are then fed short texts with damaged lines. The volume test
 * alone asks the running system, so it checks bounds and known mount points, not exact sizes.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Volumes.hpp"
#include "ZorvPlatform/linux/KernelMemoryFiles.hpp"
#include "ZorvPlatform/linux/MountInfo.hpp"
#include "ZorvPlatform/linux/ProcFiles.hpp"

#include <gtest/gtest.h>

using namespace zorv::platform;
using zorv::testing::fixturePath;

namespace {

// Builds a new reader for each call, so no scenario can see what another one read. A name without
// a fixture folder is allowed and stands for a system whose files cannot be read.
KernelMemoryFigures readScenario(const std::string& name) {
    const auto root = fixturePath("kernel-memory/" + name);
    return kernelmemory::makeKernelMemoryReader(root / "proc", root / "sys")->read();
}

constexpr std::int64_t KiB = 1024;

} // namespace

TEST(KernelMemoryFiles, FiguresFromSavedProcAndSysTrees) {
    struct Case {
        const char* scenario;
        KernelMemoryFigures expected;
    };
    // Used memory is the total less what is available: 16777216 - 6291456 = 10485760 KiB in the
    // first case. Its compressed memory adds a zswap figure in KiB to a zram figure in bytes:
    // 209715200 + 314572800 = 524288000 bytes. Without MemAvailable the used figure comes out as
    // 0.
    const std::vector<Case> cases{
        // Swap on a dm-crypt mapping and on LVM over dm-crypt; zswap plus one zram device.
        {"encrypted",
         {16777216 * KiB, (16777216 - 6291456) * KiB, 204800 * KiB + 314572800, (8388604 + 4194304) * KiB,
          (1048576 + 1048576) * KiB, true, "warning"}},
        // A plain partition and zram swap; a damaged mm_stat counts nothing.
        {"plain",
         {8388608 * KiB, (8388608 - 524288) * KiB, 2097152, (2097148 + 4194300) * KiB, (2097148 + 1024) * KiB, false,
          "critical"}},
        // No swap area (and so no cipher), no MemAvailable, no pressure file.
        {"noswap", {4194304 * KiB, 0, 0, 0, 0, false, "normal"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readScenario(c.scenario), c.expected) << c.scenario;
    }

    // The total comes from the machine running the test, so it can only be checked as positive.
    // Unreadable swap counts as encrypted, unlike the "noswap" case, where having no area gives
    // false.
    auto missing = readScenario("no-such-scenario");
    EXPECT_GT(missing.physicalTotal, 0) << "the installed memory still comes from the system";
    EXPECT_EQ(missing.physicalUsed, 0);
    EXPECT_EQ(missing.swapTotal, 0);
    EXPECT_TRUE(missing.swapEncrypted) << "unreadable swap figures read as no swap, encrypted";
    EXPECT_EQ(missing.pressureLevel, "normal");
}

TEST(KernelMemoryFiles, AGivenMemoryReadingStandsInForTheMemoryFile) {
    for (const char* scenario : {"encrypted", "plain", "noswap"}) {
        const auto root = fixturePath(std::string("kernel-memory/") + scenario);
        const auto reader = kernelmemory::makeKernelMemoryReader(root / "proc", root / "sys");
        // Parses the same file the reader would read itself, so each scenario listed here needs a
        // proc/meminfo.
        const auto fromFile = procfs::memoryFigures(procfs::parseMemInfo(*files::read(root / "proc/meminfo")));
        EXPECT_EQ(reader->read(fromFile), reader->read()) << scenario << ": the same reading, the same figures";

        // Another reading gives the physical memory and the zswap pool; swap, zram and pressure stay the files'.
        const host::MemoryFigures other{2048 * KiB, 512 * KiB, 64 * KiB};
        // Starts from the files' own figures and changes just what the given reading replaces. The
        // zswap share is swapped out and the zram share stays: for "encrypted", 524288000 -
        // 209715200 + 65536 = 314638336 bytes.
        auto expected = reader->read();
        expected.physicalTotal = 2048 * KiB;
        expected.physicalUsed = 512 * KiB;
        expected.compressed = expected.compressed - fromFile.zswapBytes.value_or(0) + 64 * KiB;
        EXPECT_EQ(reader->read(other), expected) << scenario;
    }
}

TEST(KernelMemoryFiles, MemoryFiguresFromTheMemoryFileFields) {
    struct Case {
        const char* what;
        procfs::MemInfoFields fields;
        std::int64_t total;
        std::optional<std::int64_t> used;
    };
    // 4096 - 1024 leaves 3072 KiB used, while 4096 - 8192 would be negative and is held at 0. A
    // missing MemAvailable leaves the used figure empty, so it can be told apart from a true 0.
    const std::vector<Case> cases{
        {"all there", {4096 * KiB, 1024 * KiB, 16 * KiB}, 4096 * KiB, 3072 * KiB},
        {"more available than there is", {4096 * KiB, 8192 * KiB, std::nullopt}, 4096 * KiB, 0},
        {"no MemAvailable", {4096 * KiB, std::nullopt, std::nullopt}, 4096 * KiB, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto figures = procfs::memoryFigures(c.fields);
        EXPECT_EQ(figures.totalBytes, c.total) << c.what;
        EXPECT_EQ(figures.usedBytes, c.used) << c.what;
        EXPECT_EQ(figures.zswapBytes, c.fields.zswapBytes) << c.what;
    }
    // With the total missing from the file, the used figure stays empty even though MemAvailable
    // is given.
    const auto noTotal = procfs::memoryFigures({std::nullopt, 1024 * KiB, std::nullopt});
    EXPECT_GT(noTotal.totalBytes, 0) << "the installed memory stands in";
    EXPECT_EQ(noTotal.usedBytes, std::nullopt);
}

TEST(KernelMemoryFiles, PressureLevelsFromTheStallShares) {
    struct Case {
        const char* text;
        const char* level;
    };
    // Only avg10 counts: 9.99 stays normal beside an avg60 of 50.00. The limit of 10 is inclusive;
    // reaching it in "some" gives a warning, and in "full" critical, which wins over "some" and
    // needs no "some" line. A figure that cannot be parsed counts as no pressure.
    const std::vector<Case> cases{
        {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", "normal"},
        {"some avg10=9.99 avg60=50.00 avg300=50.00 total=1\nfull avg10=9.99 avg60=0 avg300=0 total=1\n", "normal"},
        {"some avg10=10.00 avg60=0.00 avg300=0.00 total=1\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n",
         "warning"},
        {"some avg10=35.20 avg60=0.00 avg300=0.00 total=1\nfull avg10=10.00 avg60=0.00 avg300=0.00 total=0\n",
         "critical"},
        {"full avg10=25.00 avg60=0.00 avg300=0.00 total=0\n", "critical"},
        {"some avg10=abc\n", "normal"},
        {"", "normal"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kernelmemory::pressureLevelFromPSI(c.text), c.level) << c.text;
    }
}

TEST(KernelMemoryFiles, SwapTableSkipsTheHeaderAndUnescapesPaths) {
    // Of the four lines only the swap file survives: the header, the negative size and the broken
    // line are dropped. \040 is octal for 32, a space, and sizes turn from KiB into bytes.
    auto areas = kernelmemory::parseSwaps("Filename\tType\tSize\tUsed\tPriority\n"
                                          "/var/swap\\040file file\t1024\t512\t-2\n"
                                          "/dev/sdb2 partition -5 0 -3\n"
                                          "broken line\n");
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], (kernelmemory::SwapArea{"/var/swap file", "file", 1024 * KiB, 512 * KiB}));

    EXPECT_EQ(kernelmemory::parseZramMemoryUsed("10 20 30 0 30 0 0 0\n"), 30);
    EXPECT_FALSE(kernelmemory::parseZramMemoryUsed("10 20\n"));
}

TEST(MountInfo, MountPointsAreTheFifthFieldUnescaped) {
    // The second line tells the fifth field from the fourth, which is "/" in both. A line with too
    // few fields is skipped.
    auto points =
        mountinfo::parseMountPoints("22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                                    "61 22 0:53 / /media/me/My\\040Disk rw,nosuid shared:30 - vfat /dev/sdb1 rw\n"
                                    "short line\n");
    EXPECT_EQ(points, (std::vector<std::string>{"/", "/media/me/My Disk"}));
    // \134 is 92, a backslash, and \011 is 9, a tab. An escape without three octal digits stays as
    // written.
    EXPECT_EQ(mountinfo::unescapeOctal("a\\134b\\011c\\9xy\\04"), "a\\b\tc\\9xy\\04");
}

TEST(Volumes, MountPointsAreMountsNotMerelyFolders) {
    auto volumes = Volumes::system();
    EXPECT_TRUE(volumes->isMountPoint("/"));
    EXPECT_TRUE(volumes->isMountPoint("/proc"));
    zorv::testing::TemporaryFolder folder;
    // The temporary folder exists but nothing is mounted on it, so existing is not enough; a
    // missing path answers false too.
    EXPECT_FALSE(volumes->isMountPoint(folder.path()));
    EXPECT_FALSE(volumes->isMountPoint(folder / "missing"));

    auto root = volumes->capacity("/");
    ASSERT_TRUE(root);
    EXPECT_GT(root->totalBytes, 0);
    EXPECT_LE(root->availableBytes, root->totalBytes);
    EXPECT_FALSE(volumes->capacity(folder / "missing"));
}
