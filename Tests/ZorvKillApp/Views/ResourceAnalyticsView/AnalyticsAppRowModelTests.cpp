/*
 * Checks the texts, colours and menu entries behind one row of the analytics app list, without
 * creating a widget. A usage summary goes through makeAnalyticsAppRow together with a rank, a
 * focus and a language, and the same summary goes through analyticsContextMenuItems for the menu.
 * Results are compared as finished strings, so a change in wording, rounding or language choice
 * fails here. The last tests cover the share bar's width and the breakdown header, which take
 * plain numbers instead of a summary.
 */
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsAppRowModel.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <gtest/gtest.h>

using zorv::AppUsageSummary;
using zorv::UsageMetricFocus;
using zorv::ZorvColor;
using zorv::ZorvGlassTokens;
using zorv::ZorvLanguage;
namespace app = zorv::app;
using Kind = app::AnalyticsMenuItem::Kind;

namespace {

// The running flag stays true even when the pid list is empty, so a test can tell what depends on
// the flag from what depends on the live processes.
AppUsageSummary runningApp(std::vector<std::int32_t> pids) {
    AppUsageSummary app;
    app.appKey = "org.example.Editor";
    app.displayName = "Editor";
    app.primaryPath = "/usr/share/applications/editor.desktop";
    app.isCurrentlyRunning = true;
    app.livePIDs = std::move(pids);
    app.cpuSharePercent = 41.25;
    app.cpuCoreSeconds = 3725;
    app.peakCPUPercent = 87.5;
    app.memorySharePercent = 12.3;
    app.avgMemoryBytes = 1'200'000'000;
    app.peakMemoryBytes = 2'000'000'000;
    app.diskSharePercent = 4.5;
    app.diskReadBytes = 1'200'000'000;
    app.diskWriteBytes = 300'000'000;
    app.energySharePercent = 33;
    return app;
}

// Reduces a menu to its kinds, so that order and dividers compare in one step whatever language
// the titles are in.
std::vector<Kind> kinds(const std::vector<app::AnalyticsMenuItem>& items) {
    std::vector<Kind> result;
    for (const auto& item : items) {
        result.push_back(item.kind);
    }
    return result;
}

} // namespace

TEST(AnalyticsAppRow, ColumnsEmphasiseTheFocusedMetric) {
    const auto cpu = app::makeAnalyticsAppRow(1, runningApp({7}), UsageMetricFocus::cpu, ZorvLanguage::en);
    // 41.25 has an exact binary form, and the tie goes to the even digit: 41.2, not 41.3. The
    // row's share further down keeps the unrounded 41.25.
    EXPECT_EQ(cpu.columns[0].shareLine, "CPU 41.2%");
    // 3725 seconds are 1 h 2 min 5 s; from an hour upwards the seconds are dropped. The peak of
    // 87.5 is shown without decimals, as 88.
    EXPECT_EQ(cpu.columns[0].detailLine, "1h 2m · 88%");
    EXPECT_TRUE(cpu.columns[0].emphasised);
    EXPECT_EQ(cpu.columns[0].shareColour, ZorvColor::rgb(255, 107, 157));
    EXPECT_EQ(cpu.columns[1].shareLine, "RAM 12.3%");
    EXPECT_EQ(cpu.columns[1].detailLine, "1.20 GB / 2.00 GB");
    EXPECT_FALSE(cpu.columns[1].emphasised);
    EXPECT_EQ(cpu.columns[1].shareColour, ZorvGlassTokens::textPrimary);
    EXPECT_EQ(cpu.columns[2].shareLine, "Disk 4.5%");
    // Reads and writes are added, in decimal units: 1.2 GB + 0.3 GB = 1.50 GB.
    EXPECT_EQ(cpu.columns[2].detailLine, "1.50 GB");
    EXPECT_EQ(cpu.share, 41.25);

    const auto disk = app::makeAnalyticsAppRow(1, runningApp({7}), UsageMetricFocus::disk, ZorvLanguage::en);
    EXPECT_TRUE(disk.columns[2].emphasised);
    EXPECT_EQ(disk.columns[2].shareColour, ZorvColor::rgb(255, 169, 92));

    const auto energy = app::makeAnalyticsAppRow(1, runningApp({7}), UsageMetricFocus::energy, ZorvLanguage::en);
    // Energy has no column of its own, so this focus shows only in the row's share and tint.
    for (const auto& column : energy.columns) {
        EXPECT_FALSE(column.emphasised);
    }
    EXPECT_EQ(energy.share, 33);
    EXPECT_EQ(energy.tint, ZorvColor::rgb(71, 230, 193));
}

TEST(AnalyticsAppRow, RanksUpToThreeTakeTheTint) {
    // Rank 3 is the last to take the focus tint; rank 4 already falls back to the muted colour.
    const auto third = app::makeAnalyticsAppRow(3, runningApp({}), UsageMetricFocus::ram, ZorvLanguage::en);
    const auto fourth = app::makeAnalyticsAppRow(4, runningApp({}), UsageMetricFocus::ram, ZorvLanguage::en);
    EXPECT_EQ(third.rankText, "#3");
    EXPECT_EQ(third.rankColour, ZorvColor::rgb(56, 232, 255));
    EXPECT_EQ(fourth.rankText, "#4");
    EXPECT_EQ(fourth.rankColour, ZorvGlassTokens::textMuted);
}

TEST(AnalyticsAppRow, StateChipAndMenuFollowTheLiveProcesses) {
    // The chip names the pid when there is one process and gives the count when there are several.
    // With no live pid it falls back to "PID 0", and the menu loses its inspect entry but keeps
    // kill and quit.
    const struct {
        std::vector<std::int32_t> pids;
        ZorvLanguage language;
        const char* chip;
        const char* killAll;
        std::vector<Kind> menu;
    } cases[] = {
        {{},
         ZorvLanguage::en,
         "PID 0",
         "Force Kill All Editor Processes (0)",
         {Kind::killAll, Kind::quit, Kind::divider, Kind::reveal, Kind::copyPath}},
        {{812},
         ZorvLanguage::tr,
         "PID 812",
         "Editor Tüm Süreçlerini Öldür (1 süreç)",
         {Kind::killAll, Kind::quit, Kind::inspect, Kind::divider, Kind::reveal, Kind::copyPath}},
        {{812, 813, 814},
         ZorvLanguage::en,
         "3 procs",
         "Force Kill All Editor Processes (3)",
         {Kind::killAll, Kind::quit, Kind::inspect, Kind::divider, Kind::reveal, Kind::copyPath}},
        {{812, 813, 814},
         ZorvLanguage::tr,
         "3 süreç",
         "Editor Tüm Süreçlerini Öldür (3 süreç)",
         {Kind::killAll, Kind::quit, Kind::inspect, Kind::divider, Kind::reveal, Kind::copyPath}},
    };
    for (const auto& c : cases) {
        const AppUsageSummary summary = runningApp(c.pids);
        const auto row = app::makeAnalyticsAppRow(1, summary, UsageMetricFocus::cpu, c.language);
        EXPECT_EQ(row.stateText, c.chip);
        EXPECT_FALSE(row.killTooltip.empty());
        const auto items = app::analyticsContextMenuItems(summary, c.language);
        EXPECT_EQ(kinds(items), c.menu) << c.chip;
        EXPECT_EQ(items.front().title, c.killAll);
        EXPECT_TRUE(items.front().destructive);
    }
    EXPECT_EQ(app::makeAnalyticsAppRow(1, runningApp({1}), UsageMetricFocus::cpu, ZorvLanguage::tr).killTooltip,
              "Editor uygulamasının çalışan tüm süreçlerini öldür");
}

TEST(AnalyticsAppRow, AnExitedAppWithoutAPathHasNoKillNoPathAndNoMenu) {
    AppUsageSummary gone;
    gone.appKey = "gone";
    gone.displayName = "Gone";
    const auto row = app::makeAnalyticsAppRow(9, gone, UsageMetricFocus::cpu, ZorvLanguage::tr);
    // With the running flag unset the chip gives the state instead of a pid, and the empty tooltip
    // goes with a row that offers no kill.
    EXPECT_EQ(row.stateText, "Kapandı");
    EXPECT_FALSE(row.isRunning);
    EXPECT_TRUE(row.killTooltip.empty());
    EXPECT_TRUE(row.shortenedPath.empty());
    EXPECT_TRUE(app::analyticsContextMenuItems(gone, ZorvLanguage::en).empty());
    EXPECT_EQ(app::makeAnalyticsAppRow(9, gone, UsageMetricFocus::cpu, ZorvLanguage::en).stateText, "Exited");
}

TEST(AnalyticsAppRow, ShareBarFillIsClampedAndAtLeastFourWide) {
    // The fill is share / 100 of the track, held between 4 and the full 300: 50 gives 150, 1 would
    // give 3 and is raised to 4, and 250 would give 750 and is cut to 300.
    const struct {
        double share;
        double width;
    } cases[] = {{0, 4}, {-2, 4}, {250, 300}, {50, 150}, {1, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(app::shareFillWidth(c.share, 300), c.width) << c.share;
    }
}

TEST(AnalyticsBreakdownTexts, HeaderCountsEveryAppInBothLanguages) {
    EXPECT_EQ(app::analyticsBreakdownTitle(120, ZorvLanguage::en), "Application Volume & Percentage Breakdown (120)");
    EXPECT_EQ(app::analyticsBreakdownTitle(120, ZorvLanguage::tr), "Uygulama Bazlı Hacim ve Yüzde Dağılımı (120)");
    EXPECT_NE(app::analyticsBreakdownEmptyText(ZorvLanguage::tr), app::analyticsBreakdownEmptyText(ZorvLanguage::en));
}
