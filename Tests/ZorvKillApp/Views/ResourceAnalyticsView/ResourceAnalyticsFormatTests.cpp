/*
 * Checks how usage figures turn into text: durations, range and focus titles, and the four summary
 * cards above the analytics list. The card tests build a report by hand, pass it to
 * makeAnalyticsKPICards with a range and a language, and read the cards by position: CPU, memory,
 * disk, then observed time and totals. The duration rules tested first reappear in the card texts,
 * so a change to a formatter can fail both groups.
 */
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsKPICards.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsFormat.hpp"

#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using zorv::AppUsageSummary;
using zorv::ResourceUsageReport;
using zorv::UsageMetricFocus;
using zorv::UsageTimeRange;
using zorv::ZorvLanguage;
namespace app = zorv::app;

TEST(ResourceAnalyticsFormat, CPUDurationInTheReadersUnits) {
    // Seconds are rounded to whole ones before they are split into units; otherwise 59.5 could
    // read "0m 60s". So 3599.4 stays at 59m 59s while 3599.5 becomes 1h 0m. Hours don't roll over
    // into days. Negative values and NaN read as zero, and infinity stops at the largest 64-bit
    // count of seconds, which is the long hour figure in the last row.
    const struct {
        double seconds;
        const char* english;
        const char* turkish;
    } cases[] = {
        {42, "42s", "42sn"},
        {59.5, "1m 0s", "1dk 0sn"},
        {3600 - 0.6, "59m 59s", "59dk 59sn"},
        {3600 - 0.5, "1h 0m", "1s 0dk"},
        {3840, "1h 4m", "1s 4dk"},
        {25 * 3600 + 61, "25h 1m", "25s 1dk"},
        {8040, "2h 14m", "2s 14dk"},
        {-5, "0s", "0sn"},
        {std::nan(""), "0s", "0sn"},
        {std::numeric_limits<double>::infinity(), "2562047788015215h 30m", "2562047788015215s 30dk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::formatCPUDuration(c.seconds, ZorvLanguage::en), c.english) << c.seconds;
        EXPECT_EQ(app::formatCPUDuration(c.seconds, ZorvLanguage::tr), c.turkish) << c.seconds;
    }
}

TEST(ResourceAnalyticsFormat, ObservedWindowInEnglishAndTurkish) {
    // Rounding and the drop of seconds from an hour upwards match the CPU duration, but the
    // Turkish form differs: a space before the unit, and "sa" for hours where the CPU form has
    // "s".
    const struct {
        double seconds;
        const char* en;
        const char* tr;
    } cases[] = {
        {0, "0s", "0 sn"},
        {42, "42s", "42 sn"},
        {59.5, "1m 0s", "1 dk 0 sn"},
        {125, "2m 5s", "2 dk 5 sn"},
        {3600 - 0.5, "1h 0m", "1 sa 0 dk"},
        {3725, "1h 2m", "1 sa 2 dk"},
        {-3, "0s", "0 sn"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::formatObservedWindow(c.seconds, ZorvLanguage::en), c.en) << c.seconds;
        EXPECT_EQ(app::formatObservedWindow(c.seconds, ZorvLanguage::tr), c.tr) << c.seconds;
    }
}

TEST(ResourceAnalyticsFormat, RangeAndFocusTitlesTranslateOnlyWhatTheyShould) {
    EXPECT_EQ(app::usageRangeTitle(UsageTimeRange::last6h, ZorvLanguage::en), "6h");
    EXPECT_EQ(app::usageRangeTitle(UsageTimeRange::last6h, ZorvLanguage::tr), "6 Saat");
    EXPECT_EQ(app::usageRangeTitle(UsageTimeRange::kernelCumulative, ZorvLanguage::tr), "Çekirdek");
    // CPU, RAM and disk carry the same title in both languages; only energy is translated.
    for (auto focus : {UsageMetricFocus::cpu, UsageMetricFocus::ram, UsageMetricFocus::disk}) {
        EXPECT_EQ(app::metricFocusTitle(focus, ZorvLanguage::en), app::metricFocusTitle(focus, ZorvLanguage::tr));
    }
    EXPECT_EQ(app::metricFocusTitle(UsageMetricFocus::energy, ZorvLanguage::tr), "Enerji");
    EXPECT_EQ(app::metricTint(UsageMetricFocus::disk), zorv::ZorvColor::rgb(255, 169, 92));
    EXPECT_EQ(app::metricTint(UsageMetricFocus::cpu), zorv::ZorvColor::rgb(255, 107, 157));
}

namespace {

AppUsageSummary summary(std::string name) {
    AppUsageSummary app;
    // The key must be built before the name is moved from on the next line.
    app.appKey = "key." + name;
    app.displayName = std::move(name);
    return app;
}

} // namespace

TEST(AnalyticsKPICards, AnEmptyReportShowsPlaceholdersAndTheObservedWindow) {
    ResourceUsageReport report;
    auto cards = app::makeAnalyticsKPICards(report, UsageTimeRange::last24h, ZorvLanguage::en);
    EXPECT_EQ(cards[0].headline, "—");
    EXPECT_EQ(cards[0].primaryMetric, "0%");
    EXPECT_EQ(cards[0].subtitle, "Collecting samples...");
    EXPECT_EQ(cards[1].headline, "—");
    EXPECT_EQ(cards[1].primaryMetric, "0 B");
    EXPECT_EQ(cards[1].subtitle, "Collecting samples...");
    EXPECT_EQ(cards[2].primaryMetric, "0 B");
    // Without any app the disk card points to the cumulative range, where the CPU and memory cards
    // say that samples are still being collected.
    EXPECT_EQ(cards[2].subtitle, "Switch to Kernel Session for lifetime I/O");
    EXPECT_EQ(cards[3].headline, "0s");
    EXPECT_EQ(cards[3].primaryMetric, "0 apps");
    EXPECT_EQ(cards[3].subtitle, "CPU 0s • Disk 0 B");

    cards = app::makeAnalyticsKPICards(report, UsageTimeRange::kernelCumulative, ZorvLanguage::tr);
    EXPECT_EQ(cards[0].subtitle, "Veri toplanıyor...");
    EXPECT_EQ(cards[2].subtitle, "Toplam I/O için Çekirdek Kümülatif'i seçin");
    EXPECT_EQ(cards[3].title, "İzlenen Süre ve Hacim");
    // For the cumulative range a fixed text takes the place of the observed time in the headline.
    EXPECT_EQ(cards[3].headline, "Aktif Oturum Toplamı");
    EXPECT_EQ(cards[3].primaryMetric, "0 uyg.");
}

TEST(AnalyticsKPICards, TopAppsInBothLanguages) {
    ResourceUsageReport report;
    // 14530 seconds are 4 h 2 min 10 s, and the card drops the 10 seconds.
    report.observedSeconds = 4 * 3600 + 130;
    report.trackedAppCount = 14;
    report.totalCPUCoreSeconds = 8040;
    report.totalDiskBytes = 3'400'000'000;
    AppUsageSummary editor = summary("Editor");
    editor.cpuSharePercent = 12.5;
    editor.cpuCoreSeconds = 725;
    editor.peakCPUPercent = 99.5;
    editor.memorySharePercent = 12.3;
    editor.avgMemoryBytes = 1'200'000'000;
    editor.peakMemoryBytes = 2'000'000'000;
    AppUsageSummary idle = summary("Idle");
    idle.diskSharePercent = 0;
    report.apps = {editor, idle};

    auto en = app::makeAnalyticsKPICards(report, UsageTimeRange::last6h, ZorvLanguage::en);
    EXPECT_EQ(en[0].headline, "Editor");
    EXPECT_EQ(en[0].primaryMetric, "12.5%");
    // 725 seconds are 12 min 5 s, and the peak of 99.5 is shown without decimals, as 100.
    EXPECT_EQ(en[0].subtitle, "12m 5s • Peak 100%");
    // The large figure is the peak memory; the average appears only in the subtitle.
    EXPECT_EQ(en[1].primaryMetric, "2.00 GB");
    EXPECT_EQ(en[1].subtitle, "12.3% share • Avg 1.20 GB");
    // The top disk app moved nothing: no name, zero figures.
    EXPECT_EQ(en[2].headline, "—");
    EXPECT_EQ(en[2].primaryMetric, "0 B");
    EXPECT_EQ(en[2].subtitle, "0.0% ↓0 B ↑0 B");
    EXPECT_EQ(en[3].headline, "4h 2m");
    EXPECT_EQ(en[3].primaryMetric, "14 apps");
    EXPECT_EQ(en[3].subtitle, "CPU 2h 14m • Disk 3.40 GB");

    auto tr = app::makeAnalyticsKPICards(report, UsageTimeRange::last6h, ZorvLanguage::tr);
    EXPECT_EQ(tr[0].title, "En Çok CPU Tüketen");
    EXPECT_EQ(tr[0].subtitle, "12dk 5sn • Zirve 100%");
    EXPECT_EQ(tr[1].subtitle, "12.3% pay • Ort 1.20 GB");
    EXPECT_EQ(tr[3].headline, "4 sa 2 dk");
    EXPECT_EQ(tr[3].subtitle, "CPU 2s 14dk • Disk 3.40 GB");
}

TEST(AnalyticsKPICards, DiskTotalsBeyondTheIntegerRangeStayAtTheTop) {
    ResourceUsageReport report;
    AppUsageSummary copier = summary("Copier");
    // Adding 10 to the largest 64-bit value would overflow, which is undefined for signed
    // integers, so the sum has to stop at the maximum.
    copier.diskReadBytes = std::numeric_limits<std::int64_t>::max();
    copier.diskWriteBytes = 10;
    report.apps = {copier};
    const auto cards = app::makeAnalyticsKPICards(report, UsageTimeRange::last24h, ZorvLanguage::en);
    // No disk share is set, so it is the bytes moved that let the card name the app instead of
    // showing a dash.
    EXPECT_EQ(cards[2].headline, "Copier");
    EXPECT_EQ(cards[2].primaryMetric, zorv::ZorvByteFormatter::format(std::numeric_limits<std::int64_t>::max()));
}
