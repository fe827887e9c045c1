/*
 * Feeds hand-made process snapshots to a store and checks what they add up to in the hourly
 * buckets and in the file. Each snapshot carries its own timestamp, which decides the bucket, the
 * time counted since the previous snapshot, the age limit of old hours and when the file is
 * written next; the store's wall clock stays fixed throughout. Disk and wake-up figures are
 * running totals per process, so they count only as increases between two snapshots, while CPU and
 * memory are levels weighted by time. The order of recordings therefore matters, and each test or
 * case starts with a new Fixture.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"
#include "ZorvPlatform/Files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zorv;

namespace {

constexpr double hour10 = 1'767'261'600; // 2026-01-01T10:00:00Z
// The same moment as hour10 but as an integer: bucket keys are whole seconds, while snapshot times
// need fractions.
constexpr std::int64_t hour10Start = 1'767'261'600;

// cpu and memory are levels at the moment of the snapshot. reads, writes and wakeups are totals so
// far, so a test has to raise them between snapshots to see an increase.
ProcessEntry process(std::int32_t pid, std::string name, double cpu = 0, std::int64_t memory = 0,
                     std::int64_t reads = 0, std::int64_t writes = 0, std::uint64_t wakeups = 0) {
    ProcessEntry p;
    p.pid = pid;
    p.name = std::move(name);
    // Uses p.name because the parameter has just been moved from.
    p.executablePath = "/usr/bin/" + p.name;
    p.cpuPercent = cpu;
    p.memoryBytes = memory;
    p.diskReadBytes = reads;
    p.diskWriteBytes = writes;
    p.energyWakeups = wakeups;
    return p;
}

// usedMemory is the figure for the whole machine and is set independently of the processes, so
// tests can tell it from the sum of their memory.
ProcessSnapshot snapshot(double seconds, std::vector<ProcessEntry> processes, std::int64_t usedMemory = 0) {
    ProcessSnapshot s;
    s.timestamp = dateFromSecondsSince1970(seconds);
    s.processes = std::move(processes);
    s.usedMemoryBytes = usedMemory;
    return s;
}

// A store on its own file in a fresh folder, with the wall clock fixed at the start of hour 10.
struct Fixture {
    // The order of the members matters: path is built from folder and store from path. Destruction
    // runs the other way, so the store is gone before its folder is.
    zorv::testing::TemporaryFolder folder;
    std::filesystem::path path = folder / "ZorvKill" / "usage-history-24h.json";
    ResourceUsageHistoryStore store{path, [] { return dateFromSecondsSince1970(hour10); }};

    // at() throws for an hour that was not recorded, which fails the test instead of quietly
    // adding an empty bucket.
    SystemHourlyUsageBucket hour(std::int64_t start = hour10Start) const { return store.bucketsByHour().at(start); }
    AppHourlyUsageBucket app(const std::string& key, std::int64_t start = hour10Start) const {
        return hour(start).apps.at(key);
    }
    // Decodes the file without involving the store's memory. A missing file gives an empty map,
    // the same as a file that cannot be decoded.
    std::map<std::int64_t, SystemHourlyUsageBucket> onDisk() const {
        auto text = platform::files::read(path);
        return text ? ResourceUsageHistoryStore::decodeHistory(*text, hour10Start) : decltype(onDisk()){};
    }
};

} // namespace

// The cases sit on both sides of the limits: 3599.9 s would reach the next hour if seconds were
// rounded, and 0.1 s before the hour belongs to the previous one.
TEST(UsageRecording, HourBucketStartFloorsToTheUTCHour) {
    const std::vector<std::pair<double, std::int64_t>> cases = {
        {hour10, hour10Start},
        {hour10 + 0.999, hour10Start},
        {hour10 + 3599.9, hour10Start},
        {hour10 + 3600, hour10Start + 3600},
        {hour10 - 0.1, hour10Start - 3600},
    };
    for (const auto& [seconds, start] : cases) {
        EXPECT_EQ(ResourceUsageHistoryStore::hourBucketStart(dateFromSecondsSince1970(seconds)), start) << seconds;
    }
}

TEST(UsageRecording, FirstSnapshotCountsTwoSecondsAndWritesTheFileThenAtMostEveryTwentyFiveSeconds) {
    Fixture f;
    // With no previous snapshot there is no gap to measure, so a fixed 2 s is counted. The high
    // starting counters would stand out at once if they were taken as increases.
    f.store.recordSnapshot(snapshot(hour10 + 100, {process(10, "daemon", 50, 1000, 7000, 300, 40)}, 5000));

    auto bucket = f.hour();
    EXPECT_EQ(bucket.sampleCount, 1);
    EXPECT_DOUBLE_EQ(bucket.observedSeconds, 2.0);
    EXPECT_EQ(bucket.totalDiskReadBytes, 0) << "no earlier counters: no increase";
    EXPECT_EQ(bucket.totalEnergyWakeups, 0u);
    EXPECT_EQ(bucket.peakSystemMemoryBytes, 5000);
    auto daemon = f.app("proc:daemon");
    EXPECT_DOUBLE_EQ(daemon.cpuCoreSeconds, 1.0); // 2 s at 50 %
    // 1000 bytes held for the 2 s counted.
    EXPECT_DOUBLE_EQ(daemon.memoryByteSeconds, 2000);
    EXPECT_EQ(daemon.diskReadBytes, 0);
    EXPECT_EQ(f.onDisk(), f.store.bucketsByHour()) << "the first recording writes";

    // Every 2 s; the file follows only once 25 s have passed since the last write.
    for (int step = 1; step <= 13; ++step) {
        // Each step raises the read counter by 1. Writes and wake-ups fall back to 0 here, which
        // must not count as a negative increase.
        f.store.recordSnapshot(snapshot(hour10 + 100 + 2 * step, {process(10, "daemon", 50, 1000, 7000 + step)}));
        const auto written = f.onDisk().at(hour10Start).sampleCount;
        // The first write was at second 100. Step 12 is 24 s later and still too early; step 13 is
        // 26 s later and writes, with the first sample and 13 more making 14.
        EXPECT_EQ(written, step < 13 ? 1 : 14) << "after snapshot " << step + 1;
    }
    bucket = f.hour();
    EXPECT_DOUBLE_EQ(bucket.observedSeconds, 2.0 + 13 * 2.0);
    EXPECT_DOUBLE_EQ(f.app("proc:daemon").activeSeconds, 28.0);
    // Each of the 13 steps adds 1, the first being 7001 - 7000. The 7000 bytes read before the
    // first snapshot are never counted.
    EXPECT_EQ(bucket.totalDiskReadBytes, 13);
}

TEST(UsageRecording, IntervalFollowsTheGapOrTheOverride) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // counted is the time the second snapshot should add. The name override is allowed for a
    // member because the word is special only after a function declarator.
    struct Case {
        double gap;
        std::optional<double> override;
        double counted;
    };
    // Without an override the gap is held between 0.5 and 10 s, so -5 gives 0.5 and 300 gives 10.
    // An override replaces the gap and has its own limits, 0.25 and 60 s. NaN compares false with
    // everything, so its result depends on how the limiting is written; 60 is what is expected.
    const std::vector<Case> cases = {
        {2, std::nullopt, 2},
        {0.2, std::nullopt, 0.5},
        {-5, std::nullopt, 0.5},
        {9.5, std::nullopt, 9.5},
        {10, std::nullopt, 10},
        {300, std::nullopt, 10},
        {301, std::nullopt, 10},
        {2, 0.1, 0.25},
        {2, 30, 30},
        {2, 100, 60},
        {2, 60, 60},
        {2, nan, 60},
        {2, -3, 0.25},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.store.recordSnapshot(snapshot(hour10 + 1000, {process(1, "a", 100)}));
        // Starting 1000 s into the hour leaves room on both sides: the gaps of -5 and 301 s stay
        // in the same bucket, so a single observedSeconds holds both parts.
        f.store.recordSnapshot(snapshot(hour10 + 1000 + c.gap, {process(1, "a", 100)}), c.override);
        // Takes off the fixed 2 s of the first snapshot.
        const double counted = f.hour().observedSeconds - 2.0;
        EXPECT_DOUBLE_EQ(counted, c.counted) << "gap " << c.gap << " override " << c.override.value_or(-1);
        // At 100 % one core is busy the whole time, so core seconds equal the seconds counted,
        // which shows that the app gets the same interval as the hour.
        EXPECT_DOUBLE_EQ(f.app("proc:a").cpuCoreSeconds, 2.0 + c.counted);
    }
}

TEST(UsageRecording, CounterIncreasesBetweenSnapshots) {
    constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* what;
        std::vector<ProcessSnapshot> sequence;
        std::int64_t reads;
        std::uint64_t wakeups;
    };
    // Counters are compared per pid with the snapshot just before, if it is at most 300 s old. The
    // first case gives 5000 - 1000 = 4000 reads and 25 - 10 = 15 wake-ups. In the last one two
    // pids share a name and so an app, and their increases of 2^64 - 1 and 2 wrap around to 1.
    const std::vector<Case> cases = {
        {"counters kept across 300 s",
         {snapshot(hour10, {process(5, "a", 0, 0, 1000, 0, 10)}),
          snapshot(hour10 + 300, {process(5, "a", 0, 0, 5000, 0, 25)})},
         4000,
         15},
        {"counters dropped after 301 s",
         {snapshot(hour10, {process(5, "a", 0, 0, 1000, 0, 10)}),
          snapshot(hour10 + 301, {process(5, "a", 0, 0, 5000, 0, 25)})},
         0,
         0},
        {"a counter that went down adds nothing",
         {snapshot(hour10, {process(5, "a", 0, 0, 5000, 0, 30)}),
          snapshot(hour10 + 2, {process(5, "a", 0, 0, 3000, 0, 20)})},
         0,
         0},
        {"a pid that left and came back starts over",
         {snapshot(hour10, {process(5, "a", 0, 0, 1000, 0, 10)}), snapshot(hour10 + 2, {}),
          snapshot(hour10 + 4, {process(5, "a", 0, 0, 9000, 0, 90)})},
         0,
         0},
        {"wake-up sums wrap around",
         {snapshot(hour10, {process(5, "a", 0, 0, 0, 0, 0), process(6, "a", 0, 0, 0, 0, 0)}),
          snapshot(hour10 + 2, {process(5, "a", 0, 0, 0, 0, top), process(6, "a", 0, 0, 0, 0, 2)})},
         0,
         1},
    };
    for (const auto& c : cases) {
        Fixture f;
        for (const auto& s : c.sequence) {
            f.store.recordSnapshot(s);
        }
        const auto bucket = f.hour();
        EXPECT_EQ(bucket.totalDiskReadBytes, c.reads) << c.what;
        EXPECT_EQ(bucket.totalEnergyWakeups, c.wakeups) << c.what;
        // Each case involves a single app, so its increases must equal those of the whole hour.
        EXPECT_EQ(bucket.apps.at("proc:a").diskReadBytes, c.reads) << c.what;
        EXPECT_EQ(bucket.apps.at("proc:a").energyWakeups, c.wakeups) << c.what;
    }
}

TEST(UsageRecording, ProcessesOfOneAppFormOneSample) {
    Fixture f;
    auto main = process(20, "Editor", 10, 1000, 100, 10);
    main.bundlePath = "/opt/Editor.app";
    main.executablePath = "/opt/Editor.app/Contents/MacOS/Editor";
    // The helper has no bundle path of its own. It joins the editor through its executable path,
    // where the outer Editor.app counts and not the Helper.app nested inside it.
    auto helper = process(21, "Editor Helper", 30, 500, 50, 5);
    helper.executablePath = "/opt/Editor.app/Contents/Frameworks/Helper.app/Contents/MacOS/Editor Helper";
    helper.bundleIdentifier = "org.example.editor.helper";
    auto other = process(30, "other", 5, 42);
    // Two processes of one name; the first has no path, so the second one's is taken.
    auto pathless = process(40, "tool");
    pathless.executablePath.clear();
    auto tool = process(41, "tool");

    f.store.recordSnapshot(snapshot(hour10 + 10, {main, helper, other, pathless, tool}, 7000));
    // Raises the running totals, so the second snapshot should add exactly 1000 read and 77
    // written bytes, each from a different process of the app.
    main.diskReadBytes += 1000;
    helper.diskWriteBytes += 77;
    f.store.recordSnapshot(snapshot(hour10 + 12, {main, helper}, 9000));

    const auto bucket = f.hour();
    EXPECT_EQ(bucket.sampleCount, 2);
    // The first snapshot adds 10 + 30 + 5 = 45 and the second 10 + 30 = 40, so the peak below is
    // that of a whole snapshot and not of one process.
    EXPECT_DOUBLE_EQ(bucket.sumSystemCPUPercent, 45 + 40);
    EXPECT_DOUBLE_EQ(bucket.peakSystemCPUPercent, 45);
    // The sum of the machine's used memory, 7000 + 9000. The processes of the first snapshot would
    // come to 1542.
    EXPECT_DOUBLE_EQ(bucket.sumSystemMemoryBytes, 16000);
    EXPECT_EQ(bucket.peakSystemMemoryBytes, 9000);
    EXPECT_EQ(bucket.totalDiskReadBytes, 1000);
    EXPECT_EQ(bucket.totalDiskWriteBytes, 77);
    // Six process names and paths would be too many keys: editor and helper share one, both tools
    // share one, and other has its own.
    ASSERT_EQ(bucket.apps.size(), 3u);
    EXPECT_EQ(bucket.apps.at("proc:tool").primaryPath, "/usr/bin/tool");
    EXPECT_EQ(bucket.apps.at("proc:tool").maxProcessCount, 2);

    const auto editor = bucket.apps.at("app:/opt/editor.app");
    EXPECT_EQ(editor.appKey, "app:/opt/editor.app");
    EXPECT_EQ(editor.displayName, "Editor");
    EXPECT_EQ(editor.bundleIdentifier, "org.example.editor.helper") << "taken from the first process that has one";
    EXPECT_EQ(editor.primaryPath, "/opt/Editor.app");
    EXPECT_EQ(editor.sampleCount, 2);
    EXPECT_EQ(editor.maxProcessCount, 2);
    EXPECT_DOUBLE_EQ(editor.sumCPUPercent, 80);
    EXPECT_DOUBLE_EQ(editor.peakCPUPercent, 40);
    // The two processes together use 40 % of a core in each of two intervals of 2 s.
    EXPECT_DOUBLE_EQ(editor.cpuCoreSeconds, 2 * 0.4 + 2 * 0.4);
    EXPECT_DOUBLE_EQ(editor.sumMemoryBytes, 3000);
    // Processes are added up before the peak is taken: 1000 + 500, where the largest single one
    // has 1000.
    EXPECT_EQ(editor.peakMemoryBytes, 1500);
    EXPECT_EQ(editor.diskReadBytes, 1000);
    EXPECT_EQ(editor.diskWriteBytes, 77);
    EXPECT_DOUBLE_EQ(editor.lastSeenEpoch, hour10 + 12);

    // Absent from the second snapshot: its entry stays as the first one left it.
    const auto lone = bucket.apps.at("proc:other");
    EXPECT_EQ(lone.sampleCount, 1);
    EXPECT_EQ(lone.maxProcessCount, 1);
    EXPECT_EQ(lone.primaryPath, "/usr/bin/other");
    EXPECT_EQ(lone.bundleIdentifier, std::nullopt);
    EXPECT_DOUBLE_EQ(lone.lastSeenEpoch, hour10 + 10);
    EXPECT_DOUBLE_EQ(lone.activeSeconds, 2);
}

// An app's sample is kept from one recording to the next: its names follow what each recording's first
// process of the app says, also when only the case of the bundle path changed (the key stays the same)
// or the bundle path names nothing and the process renamed itself.
TEST(UsageRecording, AKeptAppTakesTheNamesOfEachRecording) {
    Fixture f;
    // A step says what the process reports and what the app must then show. The path "/" has no
    // last part to take a name from, so the process name is used.
    struct Step {
        const char* bundlePath;
        const char* name;
        const char* key;
        const char* displayName;
    };
    const Step steps[] = {
        {"/opt/Editor.app", "editor", "app:/opt/editor.app", "Editor"},
        {"/OPT/EDITOR.app", "editor", "app:/opt/editor.app", "EDITOR"},
        {"/opt/Editor.app", "editor", "app:/opt/editor.app", "Editor"},
        {"/", "first", "app:/", "first"},
        {"/", "second", "app:/", "second"},
    };
    double at = hour10;
    for (const auto& step : steps) {
        auto entry = process(20, step.name);
        entry.bundlePath = step.bundlePath;
        // Moves 2 s on each time and stays within one hour, so the steps with the same key update
        // one entry instead of starting a new one.
        at += 2;
        f.store.recordSnapshot(snapshot(at, {entry}));
        const auto app = f.app(step.key);
        EXPECT_EQ(app.displayName, step.displayName) << step.bundlePath << " " << step.name;
        // The path keeps the letters as reported; lower case is used for the key alone.
        EXPECT_EQ(app.primaryPath, step.bundlePath);
    }
}

TEST(UsageRecording, SnapshotsAcrossAnHourLandInTwoBucketsAndOldHoursArePruned) {
    Fixture f;
    f.store.recordSnapshot(snapshot(hour10 + 3599.9, {process(1, "a", 10)}));
    f.store.recordSnapshot(snapshot(hour10 + 3600.1, {process(1, "a", 10)}));
    auto buckets = f.store.bucketsByHour();
    ASSERT_EQ(buckets.size(), 2u);
    EXPECT_EQ(buckets.at(hour10Start).sampleCount, 1);
    // The snapshots are 0.2 s apart, raised to the minimum of 0.5 s. That time goes whole to the
    // hour of the later snapshot and is not split at the hour.
    EXPECT_DOUBLE_EQ(buckets.at(hour10Start + 3600).observedSeconds, 0.5);

    // An empty snapshot 25 hours later still counts as a sample and leaves only its own hour.
    f.store.recordSnapshot(snapshot(hour10 + 3600.1 + 25 * 3600, {}));
    buckets = f.store.bucketsByHour();
    ASSERT_EQ(buckets.size(), 1u);
    // One hour plus 25 hours after hour 10 is 26 hours on, so the window starts 2 hours after hour
    // 10 and both earlier buckets fall out. The wall clock has not moved, so the snapshot's time
    // sets the window.
    EXPECT_EQ(buckets.begin()->first, hour10Start + 26 * 3600);
    EXPECT_EQ(buckets.begin()->second.sampleCount, 1);
    EXPECT_TRUE(buckets.begin()->second.apps.empty());

    // 24 hours later the oldest hour is still inside the window.
    Fixture g;
    g.store.recordSnapshot(snapshot(hour10 + 5, {}));
    g.store.recordSnapshot(snapshot(hour10 + 24 * 3600 + 5, {}));
    // The window starts 24 hours before the newest hour and includes that limit, which is exactly
    // hour 10 here.
    EXPECT_EQ(g.store.bucketsByHour().size(), 2u);
}

TEST(UsageRecording, ClearingEmptiesMemoryAndFileAndStartsCountingAfresh) {
    Fixture f;
    f.store.recordSnapshot(snapshot(hour10, {process(1, "a", 10, 0, 100)}));
    f.store.recordSnapshot(snapshot(hour10 + 2, {process(1, "a", 10, 0, 200)}));
    f.store.clearHistory();
    EXPECT_TRUE(f.store.bucketsByHour().empty());
    // Clearing writes at once, although the last write was only 2 s before in snapshot time.
    EXPECT_EQ(platform::files::read(f.path), R"({"buckets":[],"version":1})");

    // If the last sample were still known, 5 s and 300 - 200 = 100 read bytes would be counted
    // here.
    f.store.recordSnapshot(snapshot(hour10 + 7, {process(1, "a", 10, 0, 300)}));
    EXPECT_DOUBLE_EQ(f.hour().observedSeconds, 2.0) << "no last sample after clearing";
    EXPECT_EQ(f.hour().totalDiskReadBytes, 0) << "no counters after clearing";
    // A second store reads the file by itself, so it shows what was saved and not what f holds in
    // memory. Only 7 s have passed since the first write, so the new sample is not in it yet.
    ResourceUsageHistoryStore reader(f.path, [] { return dateFromSecondsSince1970(hour10); });
    EXPECT_TRUE(reader.bucketsByHour().empty())
        << "clearing leaves the last write time, so the next recording waits its turn";
}

TEST(UsageRecording, AFigureThatCannotBeWrittenKeepsThePreviousFile) {
    Fixture f;
    f.store.recordSnapshot(snapshot(hour10, {process(1, "a", 10)}));
    const auto before = platform::files::read(f.path);
    ASSERT_TRUE(before.has_value());

    // 30 s is past the 25 s wait, so this recording tries to write. Encoding fails on the
    // infinity, while the bucket in memory keeps it.
    f.store.recordSnapshot(snapshot(hour10 + 30, {process(1, "a", std::numeric_limits<double>::infinity())}));
    EXPECT_TRUE(std::isinf(f.hour().sumSystemCPUPercent));
    // An explicit flush does not wait its turn, so it tries the same faulty history again and must
    // leave the old file alone too.
    f.store.flushToDisk();
    EXPECT_EQ(platform::files::read(f.path), before);
    // The empty braces make a default directory iterator, which marks the end. The one entry
    // counted is the history file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.path.parent_path()), {}), 1)
        << "no temporary file left behind";
}
