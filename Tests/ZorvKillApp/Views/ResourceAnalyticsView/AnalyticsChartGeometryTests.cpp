/*
 * Pins down the numbers behind the hourly bar chart and the donut chart, which are computed as
 * plain geometry before any painting. Hourly points become grid lines, bar rectangles and label
 * positions for a given canvas size. App summaries first become slices through buildDonutSlices,
 * and donutGeometry then turns those slices into arcs. Sizes are chosen so that the expected
 * coordinates can be worked out by hand.
 */
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsChartGeometry.hpp"

#include <gtest/gtest.h>

#include <numeric>

using zorv::AppUsageSummary;
using zorv::HourlyChartPoint;
using zorv::ResourceUsageReport;
using zorv::UsageMetricFocus;
using zorv::UsageTimeRange;
using zorv::ZorvColor;
using zorv::ZorvLanguage;
namespace app = zorv::app;

namespace {

// The points lie one hour apart from epoch 0. Only the CPU value is filled in, so a chart with
// another focus sees the default values.
std::vector<HourlyChartPoint> points(std::size_t count, double cpu = 0, bool hasData = true) {
    std::vector<HourlyChartPoint> result(count);
    for (std::size_t i = 0; i < count; ++i) {
        result[i].hourStartEpoch = static_cast<std::int64_t>(i) * 3600;
        result[i].avgCPUPercent = cpu;
        result[i].hasData = hasData;
    }
    return result;
}

// Energy gets half of the CPU share, so a test can tell which of the two fields the focus picked.
std::vector<AppUsageSummary> appsWithShares(const std::vector<double>& shares) {
    std::vector<AppUsageSummary> apps;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        AppUsageSummary app;
        app.appKey = "app" + std::to_string(i);
        app.displayName = "App " + std::to_string(i);
        app.cpuSharePercent = shares[i];
        app.energySharePercent = shares[i] / 2;
        apps.push_back(app);
    }
    return apps;
}

// Adds the gap back to each arc, which gives the sweep before gaps were taken off. This holds only
// for rings whose arcs all gave up a gap, not for the single full ring.
double totalSweep(const app::DonutGeometry& geometry, double gap) {
    double total = 0;
    for (const auto& arc : geometry.arcs) {
        total += arc.spanDegrees + gap;
    }
    return total;
}

} // namespace

TEST(HourlyChartGeometry, WithoutPointsNothingIsDrawn) {
    const auto geometry = app::hourlyChartGeometry({}, UsageMetricFocus::cpu, 400, 140);
    EXPECT_TRUE(geometry.gridLineYs.empty());
    EXPECT_TRUE(geometry.bars.empty());
    EXPECT_TRUE(app::hourLabelIndexes(0).empty());
}

TEST(HourlyChartGeometry, BarsStandOnTheBottomScaledToTheLargestValue) {
    auto data = points(4);
    data[0].avgCPUPercent = 50;
    data[1].avgCPUPercent = 200;
    data[2].avgCPUPercent = 1; // under the 6-point minimum
    data[3].hasData = false;
    const auto geometry = app::hourlyChartGeometry(data, UsageMetricFocus::cpu, 430, 110);
    // The grid lines stand at three, two and one quarters of the 110 height.
    EXPECT_EQ(geometry.gridLineYs, (std::vector<double>{82.5, 55, 27.5}));
    EXPECT_EQ(geometry.gap, 10);
    // Three gaps of 10 leave 430 - 30 = 400 for four bars.
    EXPECT_DOUBLE_EQ(geometry.barWidth, 100);
    ASSERT_EQ(geometry.bars.size(), 4u);
    // The largest value, 200, gets 100 of the 110 points, which leaves 10 free at the top. So 50
    // becomes 25 high, and its top lies at 110 - 25 = 85.
    EXPECT_EQ(geometry.bars[0].rect, QRectF(0, 85, 100, 25));
    EXPECT_EQ(geometry.bars[1].rect, QRectF(110, 10, 100, 100));
    EXPECT_EQ(geometry.bars[2].rect, QRectF(220, 104, 100, 6));
    // An hour without data still gets a stub of 3, lower than the 6 of a measured hour, so the two
    // can be told apart.
    EXPECT_EQ(geometry.bars[3].rect, QRectF(330, 107, 100, 3));
    EXPECT_FALSE(geometry.bars[3].hasData);
    EXPECT_EQ(geometry.bars[0].cornerRadius, 5);
}

TEST(HourlyChartGeometry, AllZeroValuesUseTheMinimumHeights) {
    // The largest value is 0 here, so scaling by it would divide by zero; the bars must still come
    // out at their minimum heights.
    auto data = points(3, 0);
    data[1].hasData = false;
    const auto geometry = app::hourlyChartGeometry(data, UsageMetricFocus::ram, 300, 100);
    EXPECT_EQ(geometry.bars[0].rect.height(), 6);
    EXPECT_EQ(geometry.bars[1].rect.height(), 3);
    EXPECT_EQ(geometry.bars[2].rect.height(), 6);
}

TEST(HourlyChartGeometry, GapsAndLabelsFollowThePointCount) {
    // Up to 12 points each hour has a label and the gap is 10. From 13 points on the gap is 4 and
    // every fourth hour is labelled, plus the last one: with 24 points the steps end at 20, so 23
    // is added, while with 13 points the steps already end on 12.
    const struct {
        std::size_t count;
        double gap;
        std::vector<std::size_t> labels;
    } cases[] = {
        {1, 10, {0}},
        {12, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {13, 4, {0, 4, 8, 12}},
        {24, 4, {0, 4, 8, 12, 16, 20, 23}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::hourlyChartGeometry(points(c.count, 5), UsageMetricFocus::cpu, 600, 140).gap, c.gap) << c.count;
        EXPECT_EQ(app::hourLabelIndexes(c.count), c.labels) << c.count;
    }
}

TEST(HourlyChartGeometry, ANarrowCanvasKeepsBarsFourWideAndRunsPastTheEdge) {
    // 23 gaps of 4 need 92, more than the canvas width of 60, so the computed bar width would be
    // negative and the minimum of 4 applies. Each bar then advances by 4 + 4 = 8, which puts the
    // last one at 184.
    const auto geometry = app::hourlyChartGeometry(points(24, 5), UsageMetricFocus::cpu, 60, 140);
    EXPECT_EQ(geometry.barWidth, 4);
    EXPECT_EQ(geometry.bars[23].rect.left(), 23 * 8);
    EXPECT_EQ(geometry.bars[23].cornerRadius, 2);
}

TEST(HourlyChartGeometry, LabelsSpreadFromEdgeToEdge) {
    // The labels take 90 of 330, and the remaining 240 is split into two spaces of 120, so the
    // left edges fall at 0, 150 and 300. A single label has no neighbour to spread from and is
    // centred: (330 - 30) / 2 = 150.
    EXPECT_EQ(app::hourLabelPositions({30, 30, 30}, 330), (std::vector<double>{0, 150, 300}));
    EXPECT_EQ(app::hourLabelPositions({30}, 330), (std::vector<double>{150}));
    EXPECT_TRUE(app::hourLabelPositions({}, 330).empty());
}

TEST(HourlyChartTexts, TitlesAndSubtitlesFollowFocusRangeAndLanguage) {
    ResourceUsageReport report;
    report.observedSeconds = 125;
    EXPECT_EQ(app::hourlyChartTitle(UsageMetricFocus::disk, ZorvLanguage::en), "Hourly Disk I/O Volume");
    EXPECT_EQ(app::hourlyChartTitle(UsageMetricFocus::cpu, ZorvLanguage::tr), "Saatlik CPU Kullanım Grafiği (%)");
    EXPECT_EQ(app::hourlyChartSubtitle(report, UsageTimeRange::last1h, ZorvLanguage::en), "Observed: 2m 5s");
    EXPECT_EQ(app::hourlyChartSubtitle(report, UsageTimeRange::last1h, ZorvLanguage::tr), "Kayıt süresi: 2 dk 5 sn");
    // For the cumulative range a fixed text replaces the observed time.
    EXPECT_EQ(app::hourlyChartSubtitle(report, UsageTimeRange::kernelCumulative, ZorvLanguage::tr),
              "Kaydedilen 24s saatlik akış");
}

TEST(DonutSlices, NothingSelectedGivesTheEmptyRing) {
    // A share of 0.09 is too small for a slice, just like 0.
    const auto slices = app::buildDonutSlices(appsWithShares({0.09, 0}), UsageMetricFocus::cpu, ZorvLanguage::en);
    EXPECT_TRUE(slices.empty());
    const auto geometry = app::donutGeometry(slices, 136, 136);
    EXPECT_TRUE(geometry.arcs.empty());
    EXPECT_EQ(geometry.centre, QPointF(68, 68));
    // Half of 136 is 68, and the radius stays 10 inside that.
    EXPECT_EQ(geometry.radius, 58);
}

TEST(DonutSlices, OneFullShareIsOneRingWithoutAGap) {
    const auto slices = app::buildDonutSlices(appsWithShares({100}), UsageMetricFocus::cpu, ZorvLanguage::en);
    const auto geometry = app::donutGeometry(slices, 136, 136);
    ASSERT_EQ(geometry.arcs.size(), 1u);
    EXPECT_EQ(geometry.arcs[0].startDegrees, -90);
    // A gap here would cut a visible notch into a ring that has only one slice.
    EXPECT_EQ(geometry.arcs[0].spanDegrees, 360);
    EXPECT_EQ(geometry.arcs[0].color, app::donutPalette()[0]);
}

TEST(DonutSlices, TheRemainderSliceNeedsMoreThanSixAppsAndHalfAPercent) {
    // The first six apps keep slices of their own and the others are summed into one. A rest of
    // 0.4 is dropped, while 6 + 4 = 10 gives a seventh slice. Six apps that add up to 60 get no
    // filler for the missing 40.
    const struct {
        const char* name;
        std::vector<double> shares;
        std::size_t slices;
    } cases[] = {
        {"seven apps, rest 0.4", {30, 20, 20, 10, 10, 9.6, 0.4}, 6},
        {"six apps summing to 60", {10, 10, 10, 10, 10, 10}, 6},
        {"eight apps, rest 10", {30, 20, 10, 10, 10, 10, 6, 4}, 7},
    };
    for (const auto& c : cases) {
        const auto slices = app::buildDonutSlices(appsWithShares(c.shares), UsageMetricFocus::cpu, ZorvLanguage::en);
        ASSERT_EQ(slices.size(), c.slices) << c.name;
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(slices[i].id, "app" + std::to_string(i)) << c.name;
            // Slices keep the raw share; only the geometry scales them to the whole ring, so 10
            // out of a sum of 60 sweeps 60 degrees.
            EXPECT_EQ(slices[i].percent, c.shares[i]) << c.name;
            EXPECT_EQ(slices[i].color, app::donutPalette()[i]) << c.name;
        }
        // Whatever the shares add up to, the slices fill the ring.
        EXPECT_NEAR(totalSweep(app::donutGeometry(slices, 136, 136), 1.5), 360, 1e-9) << c.name;
    }
    const auto eight =
        app::buildDonutSlices(appsWithShares({30, 20, 10, 10, 10, 10, 6, 4}), UsageMetricFocus::cpu, ZorvLanguage::tr);
    EXPECT_EQ(eight[6].id, "__other__");
    EXPECT_EQ(eight[6].name, "Diğer (2)");
    EXPECT_DOUBLE_EQ(eight[6].percent, 10);
    EXPECT_EQ(eight[6].color, ZorvColor::white(0.32));
    EXPECT_EQ(app::buildDonutSlices(appsWithShares({30, 20, 10, 10, 10, 10, 6, 4}), UsageMetricFocus::cpu,
                                    ZorvLanguage::en)[6]
                  .name,
              "Other (2)");
}

TEST(DonutSlices, ArcsStartAtTheTopAndLeaveTheGapAtEachEnd) {
    const auto slices = app::buildDonutSlices(appsWithShares({75, 25}), UsageMetricFocus::cpu, ZorvLanguage::en);
    const auto geometry = app::donutGeometry(slices, 136, 136);
    ASSERT_EQ(geometry.arcs.size(), 2u);
    EXPECT_EQ(geometry.arcs[0].startDegrees, -90);
    // 75 percent is 270 degrees, and the gap comes off the sweep, not the start. The next arc
    // therefore begins at -90 + 270 = 180.
    EXPECT_EQ(geometry.arcs[0].spanDegrees, 270 - 1.5);
    EXPECT_EQ(geometry.arcs[1].startDegrees, 180);
    EXPECT_EQ(geometry.arcs[1].spanDegrees, 90 - 1.5);
}

TEST(DonutSlices, TheFocusPicksTheShareAndTheCentreTexts) {
    const auto slices = app::buildDonutSlices(appsWithShares({40, 0.1}), UsageMetricFocus::energy, ZorvLanguage::en);
    ASSERT_EQ(slices.size(), 1u); // the second app's energy share is 0.05
    EXPECT_EQ(slices[0].percent, 20);

    ResourceUsageReport report;
    report.totalCPUCoreSeconds = 125;
    report.peakSystemMemoryBytes = 8'000'000'000;
    report.totalDiskBytes = 0;
    using Texts = std::array<std::string, 2>;
    EXPECT_EQ(app::donutCentreTexts(report, UsageMetricFocus::cpu, ZorvLanguage::tr), (Texts{"CPU", "2dk 5sn"}));
    EXPECT_EQ(app::donutCentreTexts(report, UsageMetricFocus::cpu, ZorvLanguage::en), (Texts{"CPU", "2m 5s"}));
    EXPECT_EQ(app::donutCentreTexts(report, UsageMetricFocus::ram, ZorvLanguage::en), (Texts{"RAM", "8.00 GB"}));
    EXPECT_EQ(app::donutCentreTexts(report, UsageMetricFocus::disk, ZorvLanguage::en), (Texts{"DISK", "0 B"}));
    // The energy centre reads 100% although no energy figure was set in the report.
    EXPECT_EQ(app::donutCentreTexts(report, UsageMetricFocus::energy, ZorvLanguage::en), (Texts{"ENERGY", "100%"}));
    EXPECT_EQ(app::donutCentreTexts(report, UsageMetricFocus::energy, ZorvLanguage::tr), (Texts{"ENERJİ", "100%"}));
}
