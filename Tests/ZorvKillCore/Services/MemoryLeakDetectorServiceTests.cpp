/*
 * Feeds invented memory readings to the leak detector and checks which ones it reports. One test
 * hands finished series straight to the static evaluateSeries; the others drive ingestAndDetect
 * call by call, where a detector keeps its samples per process id between calls. Time comes only
 * from the arguments, counted from a fixed start, so no test waits or reads the clock. Calls on
 * one detector must therefore run in rising time order.
 */
#include "ZorvKillCore/Services/MemoryLeakDetectorService.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using Sample = MemoryLeakDetectorService::SamplePoint;

namespace {

// Both limits are inclusive: growth of exactly 150 MB over exactly 180 s is reported.
constexpr std::int64_t minimumGrowth = 150'000'000;
constexpr double minimumSpan = 180;
const Date start = dateFromSecondsSince1970(1'800'000'000);

// The cast turns fractional offsets, such as the 170.0 / 6 spacing below, into the clock's own
// tick.
Date at(double seconds) {
    return start + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds));
}

std::vector<Sample> series(const std::vector<std::int64_t>& bytes, double spacing) {
    std::vector<Sample> samples;
    for (size_t i = 0; i < bytes.size(); ++i) {
        samples.push_back(Sample{at(spacing * static_cast<double>(i)), bytes[i]});
    }
    return samples;
}

// Starting at `first`, one change per step.
std::vector<std::int64_t> steps(std::int64_t first, const std::vector<std::int64_t>& changes) {
    // Six changes give seven samples, so a spacing of 30 s spans 180 s, not 210.
    std::vector<std::int64_t> bytes{first};
    for (auto change : changes) {
        bytes.push_back(bytes.back() + change);
    }
    return bytes;
}

ProcessEntry process(std::int32_t pid, std::int64_t memoryBytes, std::string name = "Leaky") {
    ProcessEntry entry;
    entry.pid = pid;
    entry.name = std::move(name);
    entry.memoryBytes = memoryBytes;
    return entry;
}

// Decimal, not 2^20, so that 150 * MB equals minimumGrowth to the byte.
constexpr std::int64_t MB = 1'000'000;

} // namespace

TEST(MemoryLeakDetectorService, SeriesTestAtItsEdges) {
    struct Case {
        const char* what;
        std::vector<Sample> samples;
        bool alert;
    };
    // Each rejected row fails on one condition while its total growth and span suffice, except
    // where those are the point. The saw-tooth gains 485 MB, but only 5 of its 10 steps are not
    // falling; a step falls only when it loses more than 2 MB. The late jump lifts the later
    // half's mean by just 150 / 5 = 30 MB. In the last two rows that mean is (15 + 15 + 150) / 3 =
    // 60 MB, which is not enough; 3 more bytes raise it by one byte, which is.
    const Case cases[] = {
        {"steady climb", series(steps(500 * MB, {25 * MB, 25 * MB, 25 * MB, 25 * MB, 25 * MB, 25 * MB}), 30), true},
        {"four samples however steep", series({0, 1000 * MB, 2000 * MB, 3000 * MB}, 100), false},
        {"170 s is too short", series(steps(0, {25 * MB, 25 * MB, 25 * MB, 25 * MB, 25 * MB, 25 * MB}), 170.0 / 6),
         false},
        {"149.999999 MB is too little",
         series(steps(0, {25 * MB, 25 * MB, 25 * MB, 25 * MB, 25 * MB, 25 * MB - 1}), 30), false},
        {"saw-tooth",
         series(
             steps(0, {100 * MB, -3 * MB, 100 * MB, -3 * MB, 100 * MB, -3 * MB, 100 * MB, -3 * MB, 100 * MB, -3 * MB}),
             20),
         false},
        {"exactly 70 % not falling",
         series(steps(0, {100 * MB, 100 * MB, -2 * MB - 1, 100 * MB, 100 * MB, -2 * MB - 1, 100 * MB, 100 * MB,
                          -2 * MB - 1, 100 * MB}),
                20),
         true},
        {"drops of exactly 2 MB do not count as falling",
         series(
             steps(0, {100 * MB, -2 * MB, 100 * MB, -2 * MB, -2 * MB, 100 * MB, -2 * MB, -2 * MB, -2 * MB, 100 * MB}),
             20),
         true},
        {"flat, then one jump at the end", series({MB, MB, MB, MB, MB, MB, MB, MB, MB, MB + 150 * MB}, 20), false},
        {"later half exactly 60 MB above the earlier", series({0, 0, 0, 15 * MB, 15 * MB, 150 * MB}, 36), false},
        {"later half one byte more", series({0, 0, 0, 15 * MB, 15 * MB, 150 * MB + 3}, 36), true},
    };
    for (const auto& c : cases) {
        auto alert = MemoryLeakDetectorService::evaluateSeries(7, "Leaky", c.samples, minimumGrowth, minimumSpan);
        EXPECT_EQ(alert.has_value(), c.alert) << c.what;
    }

    auto alert = MemoryLeakDetectorService::evaluateSeries(7, "Leaky", cases[0].samples, minimumGrowth, minimumSpan);
    ASSERT_TRUE(alert);
    // The 50.0 is a rate, 150 MB over 3 minutes, not a share of the starting size, which would be
    // 30 %.
    EXPECT_EQ(*alert, (MemoryLeakAlert{7, "Leaky", 500 * MB, 650 * MB, 150 * MB, 50.0, 180.0}));
}

TEST(MemoryLeakDetectorService, SamplesAtLeast15SecondsApartButTestsOnEveryCall) {
    MemoryLeakDetectorService detector;
    // Grows by 1 MB a second, refreshed every 2 s: samples land at 0, 16, 32, ... 176, 192.
    std::optional<double> firstAlert;
    for (int t = 0; t <= 240; t += 2) {
        auto alerts = detector.ingestAndDetect({process(42, 100 * MB + t * MB)}, at(t), minimumGrowth, minimumSpan);
        if (!alerts.empty() && !firstAlert) {
            firstAlert = t;
        }
        // The sample at 176 s has enough growth but too short a span, so 192 s is the first to
        // pass. Until the next sample at 208 s, calls add nothing yet must repeat the same alert.
        if (t >= 192 && t < 208) {
            ASSERT_EQ(alerts.size(), 1u) << t;
            const auto& alert = alerts.at(42);
            EXPECT_EQ(alert.observedSeconds, 192) << t;
            EXPECT_EQ(alert.startBytes, 100 * MB);
            EXPECT_EQ(alert.currentBytes, 292 * MB) << "the newest sample, not the latest reading";
        }
    }
    EXPECT_EQ(firstAlert, 192.0);
}

// Of samples 0 to 49 only 10 to 49 remain, so the series starts at 10 * 10 MB and spans 39 gaps.
// Readings exactly 15 s apart are all kept.
TEST(MemoryLeakDetectorService, KeepsTheNewest40Samples) {
    MemoryLeakDetectorService detector;
    std::unordered_map<std::int32_t, MemoryLeakAlert> alerts;
    for (int i = 0; i < 50; ++i) {
        alerts = detector.ingestAndDetect({process(5, i * 10 * MB)}, at(i * 15.0), minimumGrowth, minimumSpan);
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.at(5).startBytes, 100 * MB);
    EXPECT_EQ(alerts.at(5).observedSeconds, 39 * 15.0);
}

// All three processes grow alike, by 1100 MB over 220 s, so only the flags can explain why just 3
// is reported.
TEST(MemoryLeakDetectorService, OwnAndCriticalProcessesAreNeverWatched) {
    MemoryLeakDetectorService detector;
    std::unordered_map<std::int32_t, MemoryLeakAlert> alerts;
    for (int i = 0; i < 12; ++i) {
        auto own = process(1, i * 100 * MB, "ZorvKill");
        own.isOwnProcess = true;
        auto critical = process(2, i * 100 * MB, "WindowServer");
        critical.isCriticalSystemProcess = true;
        alerts = detector.ingestAndDetect({own, critical, process(3, i * 100 * MB)}, at(i * 20.0), minimumGrowth,
                                          minimumSpan);
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts.contains(3));
}

TEST(MemoryLeakDetectorService, AQuitProcessLosesItsSeriesButADirectlyReusedIdKeepsIt) {
    MemoryLeakDetectorService detector;
    // Captures the detector by reference, so the series it builds is still there for the calls
    // that follow.
    auto grow = [&](std::int32_t pid, double from) {
        std::unordered_map<std::int32_t, MemoryLeakAlert> alerts;
        for (int i = 0; i < 10; ++i) {
            alerts = detector.ingestAndDetect({process(pid, 1000 * MB + i * 50 * MB)}, at(from + i * 20.0),
                                              minimumGrowth, minimumSpan);
        }
        return alerts;
    };
    ASSERT_EQ(grow(9, 0).size(), 1u);

    // Reused between two calls: the new process continues the old series and is still reported.
    EXPECT_EQ(detector.ingestAndDetect({process(9, 2000 * MB, "Other")}, at(200), minimumGrowth, minimumSpan).size(),
              1u);

    // After a call without it, the same id starts over.
    EXPECT_TRUE(detector.ingestAndDetect({}, at(220), minimumGrowth, minimumSpan).empty());
    // A series kept since time 0 would show 2000 MB of growth over 240 s; an empty answer proves
    // that it was dropped.
    EXPECT_TRUE(detector.ingestAndDetect({process(9, 3000 * MB)}, at(240), minimumGrowth, minimumSpan).empty());
}
