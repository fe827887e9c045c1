/*
 * Checks the usage reports that the history store builds from hourly buckets: row totals, shares,
 * sort order, chart points, time windows and the CSV text. Many tests build buckets with app() and
 * hour() and hand them to HistoryFixture, which encodes them into a file and opens a store on it;
 * the finished report is then compared with figures worked out by hand. One test records snapshots
 * instead, covering the path from live sampling to CSV. Clock, physical memory and reference time
 * are passed in, while TZ, HOME and the locale are process-wide state that a test changes and puts
 * back.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

using namespace zorv;

namespace {

// Must lie exactly on an hour, because it serves as a bucket start: 1,767,261,600 / 3600 = 490,906
// with no remainder. Adding or subtracting multiples of 3600 therefore gives other valid bucket
// starts. The default reference time, 1200 s later, is 10:20 and falls inside this hour.
constexpr std::int64_t hour10 = 1'767'261'600; // 2026-01-01T10:00:00Z
// Reported as the host's memory by the fixture's store, and the divisor behind the expected
// systemRAMRatioPercent values.
constexpr std::int64_t physicalMemory = 16'000'000'000;

Date at(double seconds) {
    return dateFromSecondsSince1970(seconds);
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string before setenv runs, because the pointer from getenv may stop
            // being valid once the environment changes.
            old_ = old;
        }
        ::setenv(name, value, 1);
        // The C library works from zone data it has already parsed, so a changed TZ has to be read
        // in again here and once more after the old value is back.
        tzset();
    }
    ~ScopedEnvironment() {
        // The optional keeps "was not set" apart from "was set to an empty string", so a variable
        // that did not exist before is removed again.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
        tzset();
    }

private:
    // Only the pointer is kept, so the name must outlive the scope; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// One sample makes every average equal to its sum, so a test can set sumMemoryBytes and read the
// same figure back as the average. The key doubles as display name, and tests that care about
// names or paths overwrite them.
AppHourlyUsageBucket app(std::string key, double coreSeconds, double memoryByteSeconds = 0) {
    AppHourlyUsageBucket a;
    a.appKey = key;
    a.displayName = key;
    a.primaryPath = "/usr/bin/" + key;
    a.cpuCoreSeconds = coreSeconds;
    a.memoryByteSeconds = memoryByteSeconds;
    a.sampleCount = 1;
    return a;
}

// A sample count of 1 makes the hour count as recorded; with 0 the report ignores it, as the
// "ghost" case shows. Apps are stored by key, so a repeated key keeps only the last bucket given.
SystemHourlyUsageBucket hour(std::int64_t start, std::vector<AppHourlyUsageBucket> apps = {}) {
    SystemHourlyUsageBucket b;
    b.hourStartEpoch = start;
    b.sampleCount = 1;
    b.observedSeconds = 60;
    for (auto& a : apps) {
        b.apps[a.appKey] = a;
    }
    return b;
}

ProcessEntry process(std::int32_t pid, std::string name) {
    ProcessEntry p;
    p.pid = pid;
    p.name = std::move(name);
    // Built from p.name and not from the parameter, which has already been moved from. Outside an
    // app bundle this process matches the recorded key "proc:" plus its name, which is how live
    // processes meet history rows in these tests.
    p.executablePath = "/usr/bin/" + p.name;
    return p;
}

// Keeps the row order, so one comparison checks both which apps got a row and how they were
// sorted.
std::vector<std::string> keys(const ResourceUsageReport& report) {
    std::vector<std::string> out;
    for (const auto& row : report.apps) {
        out.push_back(row.appKey);
    }
    return out;
}

// A store whose file holds `buckets`, read with the wall clock at `now`.
struct HistoryFixture {
    // Declared before the store so that it is destroyed after it: the folder object outlives the
    // store whose file lies inside.
    zorv::testing::TemporaryFolder folder;
    std::unique_ptr<ResourceUsageHistoryStore> store;

    explicit HistoryFixture(std::vector<SystemHourlyUsageBucket> buckets, double now = hour10 + 1200) {
        std::map<std::int64_t, SystemHourlyUsageBucket> byHour;
        for (auto& b : buckets) {
            // Indexed by start time, so two buckets for the same hour would not be added up; the
            // later one replaces the earlier.
            byHour[b.hourStartEpoch] = b;
        }
        const auto path = folder / "usage-history-24h.json";
        zorv::testing::writeFile(path, *ResourceUsageHistoryStore::encodeHistory(byHour));
        // The file is written before the store is created on its path. Both callbacks return fixed
        // values, which keeps the result independent of the machine and the day the test runs;
        // `now` is captured by value because the lambda outlives this constructor.
        store = std::make_unique<ResourceUsageHistoryStore>(
            path, [now] { return at(now); }, [] { return physicalMemory; });
    }

    // The reference time decides which hours the window covers and is separate from the store's
    // own clock. By default both are 10:20, so last1h means the 10:00 bucket and last6h means
    // 05:00 to 10:00.
    ResourceUsageReport report(UsageTimeRange range, UsageMetricFocus focus = UsageMetricFocus::cpu,
                               const std::vector<ProcessEntry>& live = {}, double reference = hour10 + 1200) const {
        return store->buildReport(range, focus, live, at(reference));
    }
};

} // namespace

TEST(UsageReport, RangesAndFociReadAndWriteTheirRawValues) {
    for (auto range : allUsageTimeRanges) {
        UsageTimeRange back{};
        // The return value is checked as well as the result, since `back` starts as a
        // valid-looking zero value and could equal the expected one without any parsing.
        EXPECT_TRUE(fromRawValue(rawValue(range), back));
        EXPECT_EQ(back, range);
    }
    for (auto focus : allUsageMetricFoci) {
        UsageMetricFocus back{};
        EXPECT_TRUE(fromRawValue(rawValue(focus), back));
        EXPECT_EQ(back, focus);
    }
    UsageTimeRange range{};
    UsageMetricFocus focus{};
    // Unknown names are refused, and matching is case-sensitive: "CPU" is not accepted for a
    // focus.
    EXPECT_FALSE(fromRawValue("last12h", range));
    EXPECT_FALSE(fromRawValue("CPU", focus));
    EXPECT_EQ(rawValue(UsageTimeRange::kernelCumulative), "kernelCumulative");
    EXPECT_EQ(windowHours(UsageTimeRange::last1h), 1);
    EXPECT_EQ(windowHours(UsageTimeRange::last6h), 6);
    EXPECT_EQ(windowHours(UsageTimeRange::last24h), 24);
    // The lifetime range has no window of its own for its rows, but its chart still covers the
    // last 24 hours.
    EXPECT_EQ(windowHours(UsageTimeRange::kernelCumulative), 24);

    // Each figure differs from the others, so an accessor that picked the wrong field for a focus
    // would be caught. The same holds for the four shares below.
    const HourlyChartPoint point{0, "00:00", 1.5, 2, 3, 4.5, true};
    AppUsageSummary row;
    row.cpuSharePercent = 10;
    row.memorySharePercent = 20;
    row.diskSharePercent = 30;
    row.energySharePercent = 40;
    const std::vector<std::tuple<UsageMetricFocus, double, double>> byFocus = {
        {UsageMetricFocus::cpu, 1.5, 10},
        {UsageMetricFocus::ram, 2, 20},
        {UsageMetricFocus::disk, 3, 30},
        {UsageMetricFocus::energy, 4.5, 40},
    };
    for (const auto& [f, metric, share] : byFocus) {
        EXPECT_EQ(point.metricValue(f), metric) << rawValue(f);
        EXPECT_EQ(row.sharePercent(f), share) << rawValue(f);
    }
}

// Labels come from the local hour of each bucket's start, so the same six UTC hours read
// differently in each zone. POSIX zone strings count west as positive: "XXX+5" is five hours
// behind UTC, turning 10:00 into 05:00, and "XXX-2" is two hours ahead, turning it into 12:00.
TEST(UsageReport, HourLabelsFollowTheLocalTimeZone) {
    HistoryFixture f({});
    struct Case {
        const char* zone;
        double reference;
        std::vector<std::string> labels; // last6h, oldest first
    };
    // In the last case the window starts at 20:00 UTC, which is 22:00 at UTC+2. The fifth hour,
    // 00:00 UTC, is 02:00 summer time and the sixth, 01:00 UTC, is 02:00 again at UTC+1. Labels
    // can therefore repeat, and only hourStartEpoch identifies a point.
    const std::vector<Case> cases = {
        {"UTC0", hour10 + 1200, {"05:00", "06:00", "07:00", "08:00", "09:00", "10:00"}},
        {"XXX+5", hour10 + 1200, {"00:00", "01:00", "02:00", "03:00", "04:00", "05:00"}},
        // Half-hour offset: 10:00 UTC is 15:30 local, shown by its hour.
        {"IST-5:30", hour10 + 1200, {"10:00", "11:00", "12:00", "13:00", "14:00", "15:00"}},
        // Daylight saving ends at 01:00 UTC on 2026-10-25: local 02:00 comes twice.
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1'792'890'000 + 60, {"22:00", "23:00", "00:00", "01:00", "02:00", "02:00"}},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so each zone is undone before the next is set.
        ScopedEnvironment zone("TZ", c.zone);
        auto report = f.report(UsageTimeRange::last6h, UsageMetricFocus::cpu, {}, c.reference);
        std::vector<std::string> labels;
        for (const auto& p : report.hourlyPoints) {
            labels.push_back(p.label);
        }
        EXPECT_EQ(labels, c.labels) << c.zone;
    }

    // A zone changed since the last report is followed without anyone else resetting it.
    ScopedEnvironment zone("TZ", "UTC0");
    ::setenv("TZ", "XXX-2", 1);
    EXPECT_EQ(f.report(UsageTimeRange::last1h).hourlyPoints[0].label, "12:00");
}

TEST(UsageReport, EmptyHistoryGivesAPointPerHourAndNothingElse) {
    HistoryFixture f({});
    auto report = f.report(UsageTimeRange::last6h, UsageMetricFocus::ram, {process(3, "live")});
    ASSERT_EQ(report.hourlyPoints.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& p = report.hourlyPoints[i];
        // Points run from oldest to newest and the current hour is the last one: i = 0 gives 05:00
        // and i = 5 gives 10:00.
        EXPECT_EQ(p.hourStartEpoch, hour10 - 5 * 3600 + static_cast<std::int64_t>(i) * 3600);
        EXPECT_FALSE(p.hasData);
        EXPECT_EQ(p.avgCPUPercent, 0);
        EXPECT_EQ(p.energyScore, 0);
    }
    EXPECT_TRUE(report.apps.empty()) << "a running app never recorded gets no row";
    EXPECT_EQ(report.range, UsageTimeRange::last6h);
    // The report is stamped with the reference time handed to it.
    EXPECT_EQ(report.generatedAt, at(hour10 + 1200));
    EXPECT_EQ(report.trackedAppCount, 0);
    EXPECT_EQ(report.observedSeconds, 0);
    EXPECT_EQ(report.totalCPUCoreSeconds, 0);
    EXPECT_EQ(report.totalDiskBytes, 0);
    EXPECT_EQ(report.peakSystemMemoryBytes, 0);
    EXPECT_EQ(report.hostPhysicalMemoryBytes, physicalMemory);
    // Without rows there is no top app, which is different from the case where rows exist but all
    // have zero usage; there the first row is returned.
    EXPECT_EQ(report.topCPUApp(), std::nullopt);
    EXPECT_EQ(report.topDiskApp(), std::nullopt);
}

TEST(UsageReport, OnlyHoursWithSamplesInsideTheWindowCount) {
    // The bucket carries an app with 50 core-seconds, so it would lead the table if the missing
    // samples did not rule it out.
    auto unsampled = hour(hour10 - 3600, {app("ghost", 50)});
    unsampled.sampleCount = 0;
    // Four hours around the edges: 04:00 is one hour before the six-hour window that starts at
    // 05:00, 09:00 has no samples, 10:00 is the current hour and 11:00 lies after the reference
    // time. Only "proc:now" may show up.
    HistoryFixture f({hour(hour10 - 3600 * 6, {app("tooOld", 5)}), unsampled, hour(hour10, {app("proc:now", 1)}),
                      hour(hour10 + 3600, {app("future", 9)})});

    auto lastHour = f.report(UsageTimeRange::last1h, UsageMetricFocus::cpu, {process(4, "now"), process(6, "now")});
    ASSERT_EQ(lastHour.hourlyPoints.size(), 1u);
    EXPECT_EQ(lastHour.hourlyPoints[0].hourStartEpoch, hour10);
    EXPECT_TRUE(lastHour.hourlyPoints[0].hasData);
    ASSERT_EQ(keys(lastHour), (std::vector<std::string>{"proc:now"}));
    // The row takes the larger of the recorded maximum and the number of matching live processes,
    // here 2.
    EXPECT_EQ(lastHour.apps[0].maxProcessCount, 2) << "more processes live now than ever recorded";

    auto sixHours = f.report(UsageTimeRange::last6h);
    ASSERT_EQ(sixHours.hourlyPoints.size(), 6u);
    // Index 4 is 09:00. The hour keeps its place in the chart but is marked as having no data.
    EXPECT_FALSE(sixHours.hourlyPoints[4].hasData) << "a bucket without samples";
    EXPECT_EQ(keys(sixHours), (std::vector<std::string>{"proc:now"}));
    // Only the 10:00 bucket adds its 60 s; the unsampled hour carries 60 s too, and they are left
    // out.
    EXPECT_EQ(sixHours.observedSeconds, 60);
}

TEST(UsageReport, HistoryRowsAddUpTheHoursOfEachApp) {
    // The editor in two hours (renamed and moved in the newer one); an old tool only in the oldest hour.
    auto olderEditor = app("app:/opt/editor.app", 30, 600);
    olderEditor.displayName = "Old Editor";
    olderEditor.bundleIdentifier = "org.example.editor";
    olderEditor.primaryPath = "/opt/Editor.app";
    olderEditor.sumCPUPercent = 100;
    olderEditor.peakCPUPercent = 60;
    olderEditor.sumMemoryBytes = 3;
    olderEditor.peakMemoryBytes = 2;
    olderEditor.diskReadBytes = 1000;
    olderEditor.diskWriteBytes = 500;
    olderEditor.energyWakeups = 1000;
    olderEditor.activeSeconds = 20;
    olderEditor.maxProcessCount = 4;
    // Starts as a copy, so fields not changed below count twice: disk reads 1000 + 1000, writes
    // 500 + 500, wakeups 1000 + 1000 and active seconds 20 + 20.
    auto newerEditor = olderEditor;
    newerEditor.displayName = "Editor";
    // The newer hour lacks a bundle identifier and a path. Fields with a value are taken from the
    // newest hour, while missing ones must not wipe out what an older hour knew.
    newerEditor.bundleIdentifier.reset();
    newerEditor.primaryPath = "";
    newerEditor.cpuCoreSeconds = 10;
    newerEditor.memoryByteSeconds = 200;
    newerEditor.sumCPUPercent = 20;
    newerEditor.peakCPUPercent = 80;
    newerEditor.sumMemoryBytes = 2;
    newerEditor.peakMemoryBytes = 1;
    newerEditor.sampleCount = 3;
    newerEditor.maxProcessCount = 1;
    auto tool = app("proc:tool", 0, 200);
    tool.diskWriteBytes = 1500;
    tool.sumMemoryBytes = 5;
    tool.sampleCount = 2;

    // 23 hours before the current one is the oldest hour that last24h still covers, so it becomes
    // the first of the 24 points.
    auto older = hour(hour10 - 23 * 3600, {olderEditor, tool});
    older.sumSystemCPUPercent = 30;
    older.sampleCount = 4;
    older.sumSystemMemoryBytes = 10;
    // The two peaks are combined as a maximum, 9000, while the observed seconds are added: 8 + 6 =
    // 14.
    older.peakSystemMemoryBytes = 9000;
    older.totalDiskReadBytes = 7;
    older.totalDiskWriteBytes = 8;
    older.totalEnergyWakeups = 250;
    older.observedSeconds = 8;
    auto newer = hour(hour10, {newerEditor});
    newer.peakSystemMemoryBytes = 4000;
    newer.observedSeconds = 6;
    HistoryFixture f({older, newer});

    auto editorMain = process(7, "Editor");
    // The executable lies inside the bundle, and the row key is the bundle path in lower case:
    // "app:/opt/editor.app". Main process and helper thus fall under the same row.
    editorMain.executablePath = "/opt/Editor.app/Contents/MacOS/Editor";
    auto editorHelper = editorMain;
    editorHelper.pid = 9;
    auto report =
        f.report(UsageTimeRange::last24h, UsageMetricFocus::cpu, {editorMain, process(8, "unrecorded"), editorHelper});

    ASSERT_EQ(report.hourlyPoints.size(), 24u);
    const auto& first = report.hourlyPoints.front();
    EXPECT_EQ(first.hourStartEpoch, hour10 - 23 * 3600);
    // Averages divide the sums by the hour's own sample count: 30 / 4 = 7.5 for CPU and 10 / 4 =
    // 2.5 for memory.
    EXPECT_DOUBLE_EQ(first.avgCPUPercent, 7.5);
    EXPECT_EQ(first.avgMemoryBytes, 3) << "2.5 rounds away from zero";
    EXPECT_EQ(first.totalDiskBytes, 15);
    // The 0.5 comes from 250 wakeups at 0.002 each.
    EXPECT_DOUBLE_EQ(first.energyScore, 0.5 + 300);
    EXPECT_EQ(report.observedSeconds, 14);
    EXPECT_EQ(report.peakSystemMemoryBytes, 9000);

    ASSERT_EQ(keys(report), (std::vector<std::string>{"app:/opt/editor.app", "proc:tool"}));
    const auto& editor = report.apps[0];
    EXPECT_EQ(editor.displayName, "Editor");
    EXPECT_EQ(editor.bundleIdentifier, "org.example.editor") << "kept when a newer hour has none";
    EXPECT_EQ(editor.primaryPath, "/opt/Editor.app") << "kept when a newer hour has none";
    EXPECT_TRUE(editor.isCurrentlyRunning);
    EXPECT_EQ(editor.livePIDs, (std::vector<std::int32_t>{7, 9}));
    // The largest of 4 (older hour), 1 (newer hour) and 2 (live now).
    EXPECT_EQ(editor.maxProcessCount, 4);
    EXPECT_DOUBLE_EQ(editor.cpuCoreSeconds, 40);
    EXPECT_DOUBLE_EQ(editor.activeSeconds, 40);
    // Sums are divided by the samples of both hours together, (100 + 20) / (1 + 3) = 30. Averaging
    // the two hourly averages, 100 and 6.67, would give a different figure.
    EXPECT_DOUBLE_EQ(editor.avgCPUPercent, 120.0 / 4);
    EXPECT_DOUBLE_EQ(editor.peakCPUPercent, 80);
    EXPECT_EQ(editor.avgMemoryBytes, 1) << "5 / 4 = 1.25";
    EXPECT_EQ(editor.peakMemoryBytes, 2);
    EXPECT_EQ(editor.diskReadBytes, 2000);
    EXPECT_EQ(editor.diskWriteBytes, 1000);
    EXPECT_EQ(editor.energyWakeups, 2000u);
    // Core-seconds weigh 10 each and wakeups 0.002 each: 40 × 10 + 2000 × 0.002 = 404.
    EXPECT_DOUBLE_EQ(editor.energyScore, 404);
    EXPECT_DOUBLE_EQ(editor.cpuSharePercent, 100);
    // Memory shares use byte-seconds and not averages: the editor has 600 + 200 = 800, the tool
    // 200, so 800 / 1000 = 80%.
    EXPECT_DOUBLE_EQ(editor.memorySharePercent, 80);
    // Reads and writes count together: 2000 + 1000 for the editor against 1500 written by the
    // tool.
    EXPECT_DOUBLE_EQ(editor.diskSharePercent, 3000.0 / 4500 * 100);
    EXPECT_DOUBLE_EQ(editor.energySharePercent, 100);
    // Taken from the average already rounded to 1 byte, not from 1.25 or the peak.
    EXPECT_DOUBLE_EQ(editor.systemRAMRatioPercent, 1.0 / physicalMemory * 100);

    const auto& old = report.apps[1];
    EXPECT_FALSE(old.isCurrentlyRunning);
    EXPECT_TRUE(old.livePIDs.empty());
    EXPECT_EQ(old.avgMemoryBytes, 3) << "5 / 2 = 2.5 rounds up";
    EXPECT_EQ(old.energySharePercent, 0);

    EXPECT_EQ(report.trackedAppCount, 2);
    EXPECT_DOUBLE_EQ(report.totalCPUCoreSeconds, 40);
    // The sum over the app rows, 3000 + 1500. The hour's own disk totals, 7 and 8, feed only the
    // chart point checked above.
    EXPECT_EQ(report.totalDiskBytes, 4500);
    EXPECT_EQ(report.topCPUApp()->appKey, "app:/opt/editor.app");
    EXPECT_EQ(report.topDiskApp()->appKey, "app:/opt/editor.app");
}

// In each case the row expected first has the later key, so leaving the rows in key order would
// fail. CPU and energy figures closer than 0.001 count as equal and a second figure decides; for
// disk and memory the tie-breakers are tested with exactly equal values.
TEST(UsageReport, RowsSortByTheFocusWithTolerantTies) {
    struct Row {
        std::string key;
        double coreSeconds;
        double sumMemory;   // average memory with one sample
        std::int64_t peak;  // peak memory
        double byteSeconds; // drives the memory share
        std::int64_t disk;  // bytes written
        std::uint64_t wakeups;
    };
    struct Case {
        const char* what;
        UsageMetricFocus focus;
        std::vector<Row> rows; // stored by key: "a" groups before "b"
        std::vector<std::string> order;
    };
    const std::vector<Case> cases = {
        {"cpu: clear winner",
         UsageMetricFocus::cpu,
         {{"a", 10, 900, 0, 0, 0, 0}, {"b", 10.01, 100, 0, 0, 0, 0}},
         {"b", "a"}},
        {"cpu: within 0.001, more average memory first",
         UsageMetricFocus::cpu,
         {{"a", 10.0005, 100, 0, 0, 0, 0}, {"b", 10.0, 200, 0, 0, 0, 0}},
         {"b", "a"}},
        {"ram: larger share first",
         UsageMetricFocus::ram,
         {{"a", 0, 0, 900, 100, 0, 0}, {"b", 0, 0, 1, 300, 0, 0}},
         {"b", "a"}},
        {"ram: equal shares, larger peak first",
         UsageMetricFocus::ram,
         {{"a", 0, 0, 1, 100, 0, 0}, {"b", 0, 0, 2, 100, 0, 0}},
         {"b", "a"}},
        {"disk: more bytes first",
         UsageMetricFocus::disk,
         {{"a", 9, 0, 0, 0, 1, 0}, {"b", 1, 0, 0, 0, 2, 0}},
         {"b", "a"}},
        {"disk: no bytes, more core-seconds first",
         UsageMetricFocus::disk,
         {{"a", 1, 0, 0, 0, 0, 0}, {"b", 2, 0, 0, 0, 0, 0}},
         {"b", "a"}},
        {"energy: higher score first",
         UsageMetricFocus::energy,
         {{"a", 1, 0, 0, 0, 0, 0}, {"b", 0, 0, 0, 0, 0, 10'000}},
         {"b", "a"}},
        {"energy: within 0.001, more core-seconds first",
         UsageMetricFocus::energy,
         {{"a", 0.99999, 0, 0, 0, 0, 1}, {"b", 1.0001, 0, 0, 0, 0, 0}},
         {"b", "a"}},
    };
    for (const auto& c : cases) {
        std::vector<AppHourlyUsageBucket> apps;
        for (const auto& r : c.rows) {
            // Memory byte-seconds go in through app(), the remaining figures are set one by one;
            // with a single sample sumMemory is also the average.
            auto a = app(r.key, r.coreSeconds, r.byteSeconds);
            a.sumMemoryBytes = r.sumMemory;
            a.peakMemoryBytes = r.peak;
            a.diskWriteBytes = r.disk;
            a.energyWakeups = r.wakeups;
            apps.push_back(a);
        }
        HistoryFixture f({hour(hour10, apps)});
        EXPECT_EQ(keys(f.report(UsageTimeRange::last1h, c.focus)), c.order) << c.what;
    }
}

TEST(UsageReport, TopAppsTakeTheEarliestRowOnATie) {
    HistoryFixture f({hour(hour10, {app("a", 5, 100), app("b", 5, 100), app("c", 1, 0)})});
    auto report = f.report(UsageTimeRange::last1h, UsageMetricFocus::cpu);
    ASSERT_EQ(report.apps.size(), 3u);
    for (const auto& row : report.apps) {
        // With a total of zero the share is set to 0 rather than dividing by it, which would give
        // NaN.
        EXPECT_EQ(row.diskSharePercent, 0) << "no disk use at all";
    }
    EXPECT_EQ(report.topCPUApp()->appKey, report.apps[0].appKey);
    EXPECT_EQ(report.topRAMApp()->appKey, report.apps[0].appKey);
    // No app used the disk, yet the first row is still returned; nullopt is kept for a report
    // without rows.
    EXPECT_EQ(report.topDiskApp()->appKey, report.apps[0].appKey);
    EXPECT_EQ(report.apps[2].appKey, "c");

    // A later row with a strictly larger figure takes the top place.
    report.apps[2].diskWriteBytes = 1;
    EXPECT_EQ(report.topDiskApp()->appKey, "c");
}

// In this range the rows come from the processes passed in and their lifetime counters, so the
// recorded "proc:old" gets no row. Chart, observed seconds and peak system memory still come from
// the history.
TEST(UsageReport, KernelCumulativeReadsTheLiveProcessesBesideTheRecordedChart) {
    auto history = hour(hour10 - 3600, {app("proc:old", 3)});
    history.peakSystemMemoryBytes = 50'000;
    history.observedSeconds = 90;
    HistoryFixture f({history});

    auto main = process(11, "Editor");
    main.executablePath = "/opt/Editor.app/Contents/MacOS/Editor";
    main.cumulativeCPUSeconds = 30;
    main.cpuPercent = 5;
    main.memoryBytes = 3000;
    main.diskReadBytes = 100;
    main.energyWakeups = 60;
    // Copied after main is filled in, so name and executable path agree and both land in one row.
    // Only the helper has a bundle identifier, and the row must pick it up although main comes
    // first in the list.
    auto helper = main;
    helper.pid = 12;
    helper.bundleIdentifier = "org.example.editor";
    helper.cumulativeCPUSeconds = 12;
    helper.cpuPercent = 2.5;
    helper.memoryBytes = 1000;
    helper.diskReadBytes = 0;
    helper.diskWriteBytes = 50;
    helper.energyWakeups = 40;
    auto daemon = process(20, "daemon");
    daemon.bundlePath = "";
    daemon.cumulativeCPUSeconds = 8;
    daemon.memoryBytes = 4000;
    daemon.diskReadBytes = 50;

    auto report = f.report(UsageTimeRange::kernelCumulative, UsageMetricFocus::cpu, {daemon, main, helper});
    EXPECT_EQ(report.range, UsageTimeRange::kernelCumulative);
    ASSERT_EQ(keys(report), (std::vector<std::string>{"app:/opt/editor.app", "proc:daemon"}));
    const auto& editor = report.apps[0];
    EXPECT_EQ(editor.displayName, "Editor");
    EXPECT_EQ(editor.bundleIdentifier, "org.example.editor");
    EXPECT_EQ(editor.primaryPath, "/opt/Editor.app");
    EXPECT_TRUE(editor.isCurrentlyRunning);
    // The app's processes are added up: CPU time 30 + 12, current CPU 5 + 2.5, memory 3000 + 1000,
    // wakeups 60 + 40 and disk 100 read + 50 written.
    EXPECT_EQ(editor.livePIDs, (std::vector<std::int32_t>{11, 12}));
    EXPECT_EQ(editor.maxProcessCount, 2);
    EXPECT_DOUBLE_EQ(editor.cpuCoreSeconds, 42);
    EXPECT_DOUBLE_EQ(editor.activeSeconds, 42);
    EXPECT_EQ(editor.energyWakeups, 100u);
    // 42 × 10 + 100 × 0.002 = 420.2. The daemon has 8 core-seconds and no wakeups, so it scores
    // 80, which gives the total of 500.2 used for the energy share.
    EXPECT_DOUBLE_EQ(editor.energyScore, 420.2);
    EXPECT_DOUBLE_EQ(editor.avgCPUPercent, 7.5);
    // A single moment is all there is to go by, so average and peak are the same current sum, for
    // CPU as for memory.
    EXPECT_DOUBLE_EQ(editor.peakCPUPercent, 7.5);
    EXPECT_EQ(editor.avgMemoryBytes, 4000);
    EXPECT_EQ(editor.peakMemoryBytes, 4000);
    EXPECT_DOUBLE_EQ(editor.cpuSharePercent, 42.0 / 50 * 100);
    EXPECT_DOUBLE_EQ(editor.memorySharePercent, 50);
    EXPECT_DOUBLE_EQ(editor.diskSharePercent, 150.0 / 200 * 100);
    EXPECT_DOUBLE_EQ(editor.energySharePercent, 420.2 / 500.2 * 100);
    EXPECT_DOUBLE_EQ(editor.systemRAMRatioPercent, 4000.0 / physicalMemory * 100);
    EXPECT_EQ(report.apps[1].primaryPath, "/usr/bin/daemon") << "an empty bundle path falls back to the executable";

    EXPECT_EQ(report.trackedAppCount, 2);
    EXPECT_DOUBLE_EQ(report.totalCPUCoreSeconds, 50);
    EXPECT_EQ(report.totalDiskBytes, 200);
    EXPECT_EQ(report.peakSystemMemoryBytes, 50'000) << "the history's peak is larger than the live 8000";
    EXPECT_EQ(report.observedSeconds, 90);
    ASSERT_EQ(report.hourlyPoints.size(), 24u);
    // The window runs from 11:00 the day before to 10:00, so index 22 is the recorded 09:00 hour.
    EXPECT_TRUE(report.hourlyPoints[22].hasData);

    // Without live processes the rows and their totals are empty, but the figures from the history
    // stay as they were.
    auto empty = f.report(UsageTimeRange::kernelCumulative, UsageMetricFocus::energy, {});
    EXPECT_TRUE(empty.apps.empty());
    EXPECT_EQ(empty.totalCPUCoreSeconds, 0);
    EXPECT_EQ(empty.totalDiskBytes, 0);
    EXPECT_EQ(empty.hourlyPoints, report.hourlyPoints);
    EXPECT_EQ(empty.observedSeconds, 90);
    EXPECT_EQ(empty.peakSystemMemoryBytes, 50'000);
    EXPECT_EQ(empty.hostPhysicalMemoryBytes, physicalMemory);
}

TEST(UsageReport, ShortenedPathIsAPlainHomePrefixTest) {
    // Pins the home folder so that the expected paths do not depend on the account running the
    // test.
    ScopedEnvironment home("HOME", "/Users/u1");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/Users/u1/Applications/X.app", "~/Applications/X.app"},
        {"/Users/u12/X.app", "~2/X.app"},
        {"/Applications/X.app", "/Applications/X.app"},
    };
    for (const auto& [path, shortened] : cases) {
        AppUsageSummary row;
        row.primaryPath = path;
        EXPECT_EQ(row.shortenedPath(), shortened) << path;
    }
}

TEST(UsageReport, CSVHasAHeaderAndOneEscapedLinePerRow) {
    const std::string header = "app_name,bundle_id,file_path,running,cpu_share_pct,cpu_core_sec,avg_cpu_pct,"
                               "peak_cpu_pct,ram_share_pct,avg_ram_bytes,peak_ram_bytes,disk_share_pct,"
                               "disk_read_bytes,disk_write_bytes,energy_share_pct,energy_wakeups";
    ResourceUsageReport report;
    // The header has no line break at its end. Each row brings its own in front, so the text never
    // ends with an empty line.
    EXPECT_EQ(ResourceUsageHistoryStore::exportReportCSV(report), header);

    // Collects the awkward values in one row: text starting with "=", quotes, a comma, no bundle
    // identifier, and numbers that round or reach a limit.
    AppUsageSummary formula;
    formula.displayName = "=HYPERLINK(\"x\")";
    formula.primaryPath = "/opt/A, B.app";
    formula.isCurrentlyRunning = true;
    formula.cpuSharePercent = 200.0 / 3;
    formula.cpuCoreSeconds = 1234.5;
    formula.avgCPUPercent = 0.004;
    formula.peakCPUPercent = 99.999;
    formula.memorySharePercent = 100.0 / 3;
    formula.avgMemoryBytes = 1'234'567'890;
    formula.peakMemoryBytes = -1;
    formula.diskSharePercent = 0;
    formula.diskReadBytes = 5;
    formula.diskWriteBytes = 6;
    formula.energySharePercent = 12.5;
    // The largest unsigned 64-bit value; passing it through a signed type or a double on the way
    // to the text would change the digits.
    formula.energyWakeups = 18'446'744'073'709'551'615ULL;
    AppUsageSummary plain;
    plain.displayName = "daemon";
    plain.bundleIdentifier = "org.example.daemon";
    plain.primaryPath = "/usr/bin/daemon";
    report.apps = {formula, plain};

    // Decimals never take the process locale's separator.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the next setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // Turkish writes decimals with a comma, which would split a number into two CSV fields. If
    // this locale is not installed, the call fails and leaves the current one in place, and the
    // expected text is the same.
    std::setlocale(LC_ALL, "tr_TR.UTF-8");
    const auto csv = ResourceUsageHistoryStore::exportReportCSV(report);
    // Put back before the comparison, so later tests in the process start with the locale they
    // expect.
    std::setlocale(LC_ALL, saved.c_str());

    // The leading "=" gets an apostrophe so that a spreadsheet shows text instead of running a
    // formula; inner quotes are doubled. Text fields are quoted even when empty, numbers are not.
    // Percentages and seconds round to two decimals: 0.004 gives 0.00 and 99.999 gives 100.00.
    EXPECT_EQ(csv, header +
                       "\n\"'=HYPERLINK(\"\"x\"\")\",\"\",\"/opt/A, B.app\",true,66.67,1234.50,0.00,100.00,33.33,"
                       "1234567890,-1,0.00,5,6,12.50,18446744073709551615"
                       "\n\"daemon\",\"org.example.daemon\",\"/usr/bin/daemon\",false,0.00,0.00,0.00,0.00,0.00,0,0,"
                       "0.00,0,0,0.00,0");
}

TEST(UsageReport, RecordedSnapshotsBecomeAReportAndItsCSV) {
    zorv::testing::TemporaryFolder folder;
    ResourceUsageHistoryStore store(
        folder / "usage-history-24h.json", [] { return at(hour10); }, [] { return std::int64_t{8'000'000'000}; });

    auto editor = process(40, "Editor");
    editor.executablePath = "/opt/Editor.app/Contents/MacOS/Editor";
    editor.bundleIdentifier = "org.example.editor";
    auto daemon = process(50, "daemon");
    // Captures by reference and updates the shared editor and daemon before copying them into the
    // snapshot. Disk reads are given as a running counter, as the system reports them, not as the
    // amount since the last sample.
    const auto snap = [&](double seconds, double editorCPU, std::int64_t editorReads, double daemonCPU) {
        ProcessSnapshot s;
        s.timestamp = at(seconds);
        editor.cpuPercent = editorCPU;
        editor.memoryBytes = 400'000'000;
        editor.diskReadBytes = editorReads;
        daemon.cpuPercent = daemonCPU;
        daemon.memoryBytes = 100'000'000;
        s.processes = {editor, daemon};
        s.usedMemoryBytes = 6'000'000'000;
        return s;
    };
    // 09:59:58 and then every 2 s across the hour boundary.
    store.recordSnapshot(snap(hour10 - 2, 50, 1000, 0));
    store.recordSnapshot(snap(hour10, 100, 3000, 25));
    store.recordSnapshot(snap(hour10 + 2, 50, 7000, 25));

    ScopedEnvironment zone("TZ", "UTC0");
    // Only the daemon is passed as running, so the editor's row says false although it was
    // recorded moments before.
    auto report = store.buildReport(UsageTimeRange::last6h, UsageMetricFocus::cpu, {daemon}, at(hour10 + 30));
    EXPECT_EQ(report.hourlyPoints.back().label, "10:00");
    EXPECT_TRUE(report.hourlyPoints[4].hasData);
    // Three snapshots count 2 s each, the first one included although nothing precedes it.
    EXPECT_DOUBLE_EQ(report.observedSeconds, 6);
    // Editor: 1 + 2 + 1 core-seconds; daemon: 0.5 + 0.5.
    EXPECT_EQ(ResourceUsageHistoryStore::exportReportCSV(report),
              "app_name,bundle_id,file_path,running,cpu_share_pct,cpu_core_sec,avg_cpu_pct,peak_cpu_pct,"
              "ram_share_pct,avg_ram_bytes,peak_ram_bytes,disk_share_pct,disk_read_bytes,disk_write_bytes,"
              "energy_share_pct,energy_wakeups\n"
              "\"Editor\",\"org.example.editor\",\"/opt/Editor.app\",false,80.00,4.00,66.67,100.00,80.00,"
              "400000000,400000000,100.00,6000,0,80.00,0\n"
              "\"daemon\",\"\",\"/usr/bin/daemon\",true,20.00,1.00,16.67,25.00,20.00,100000000,100000000,0.00,0,0,"
              "20.00,0");
}

TEST(UsageReport, TopReportFallsBackToLifetimeCountersUntilHalfAMinuteIsRecorded) {
    struct Case {
        double observedSeconds;
        UsageTimeRange range;
    };
    // The limit itself counts as enough: 29.5 s still gives the lifetime report, 30 s the recorded
    // one.
    for (const auto& c : {Case{0, UsageTimeRange::kernelCumulative}, Case{29.5, UsageTimeRange::kernelCumulative},
                          Case{30, UsageTimeRange::last24h}, Case{600, UsageTimeRange::last24h}}) {
        auto recorded = hour(hour10, {app("proc:recorded", 3)});
        // Replaces the 60 s that hour() fills in, which would already be past the limit.
        recorded.observedSeconds = c.observedSeconds;
        HistoryFixture f({recorded});
        const auto report = f.store->buildTopReport(UsageMetricFocus::cpu, {process(4, "live")}, at(hour10 + 1200));
        EXPECT_EQ(report.range, c.range) << c.observedSeconds;
    }
}
