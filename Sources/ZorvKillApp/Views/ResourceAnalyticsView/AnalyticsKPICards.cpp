/*
 * Turns a usage report into the texts, icons and tints of the four KPI cards, without keeping any
 * state. The CPU, RAM and disk cards start out filled with placeholders, which are overwritten
 * only if the report has a top app for that metric; the window card is filled from the report's
 * totals in any case. Each text is fixed in the language passed in, so a change of language needs
 * the cards made anew.
 */
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsKPICards.hpp"

#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsFormat.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvSaturatingMath.hpp"

namespace zorv::app {

namespace {

// The headline of the first three cards while there is no app to name.
constexpr const char* noApp = "—";

// The subtitle that stands in on the CPU and RAM cards until the report has a top app.
std::string collecting(ZorvLanguage language) {
    return zorvText("Collecting samples...", "Veri toplanıyor...", {}, language);
}

// The card is filled in the order of the struct's fields: title, icon, tint, headline, primary
// metric, subtitle. Most of them are strings, so reordering the struct would swap texts here
// without a compile error.
AnalyticsKPICard cpuCard(const ResourceUsageReport& report, ZorvLanguage language) {
    AnalyticsKPICard card{zorvText("Top CPU Consumer", "En Çok CPU Tüketen", {}, language),
                          "cpu",
                          metricTint(UsageMetricFocus::cpu),
                          noApp,
                          "0%",
                          collecting(language)};
    // With no top app the placeholders above stay: a dash, 0% and the collecting text.
    if (const auto app = report.topCPUApp()) {
        card.headline = app->displayName;
        card.primaryMetric = percentText(app->cpuSharePercent);
        // Reads as the CPU time, a bullet and the peak, such as "Peak 85%" for a peak that
        // wholePercentOf turns into 85.
        card.subtitle = formatCPUDuration(app->cpuCoreSeconds, language) + " • " +
                        zorvText("Peak", "Zirve", {}, language) + " " +
                        std::to_string(wholePercentOf(app->peakCPUPercent)) + "%";
    }
    return card;
}

// The large metric is the app's peak memory, while its share and average go into the subtitle, so
// the figures on this card do not describe the same moment.
AnalyticsKPICard ramCard(const ResourceUsageReport& report, ZorvLanguage language) {
    AnalyticsKPICard card{zorvText("Top RAM Consumer", "En Çok RAM Tüketen", {}, language),
                          "memorychip",
                          metricTint(UsageMetricFocus::ram),
                          noApp,
                          "0 B",
                          collecting(language)};
    if (const auto app = report.topRAMApp()) {
        card.headline = app->displayName;
        card.primaryMetric = ZorvByteFormatter::format(app->peakMemoryBytes);
        card.subtitle = percentText(app->memorySharePercent) + " " + zorvText("share", "pay", {}, language) + " • " +
                        zorvText("Avg", "Ort", {}, language) + " " + ZorvByteFormatter::format(app->avgMemoryBytes);
    }
    return card;
}

// The placeholder subtitle differs from the other cards: it points to the kernel session range,
// where lifetime I/O is shown.
AnalyticsKPICard diskCard(const ResourceUsageReport& report, ZorvLanguage language) {
    AnalyticsKPICard card{zorvText("Top Disk I/O Volume", "En Çok Disk I/O Hacmi", {}, language),
                          "internaldrive",
                          metricTint(UsageMetricFocus::disk),
                          noApp,
                          "0 B",
                          zorvText("Switch to Kernel Session for lifetime I/O",
                                   "Toplam I/O için Çekirdek Kümülatif'i seçin", {}, language)};
    if (const auto app = report.topDiskApp()) {
        // A total beyond the 64-bit range is shown at its top rather than wrapped.
        const std::int64_t total = saturatingAdd(app->diskReadBytes, app->diskWriteBytes);
        // A top app with no traffic is not named: with 0 bytes read and 0 written the dash stays
        // as the headline, though the metric and subtitle still show the zero figures.
        if (total >= 1) {
            card.headline = app->displayName;
        }
        card.primaryMetric = ZorvByteFormatter::format(total);
        // The down arrow marks bytes read and the up arrow bytes written; the metric above is
        // their sum.
        card.subtitle = percentText(app->diskSharePercent) + " ↓" + ZorvByteFormatter::format(app->diskReadBytes) +
                        " ↑" + ZorvByteFormatter::format(app->diskWriteBytes);
    }
    return card;
}

// Has no placeholder branch, as it needs no top app: an empty report simply shows its zero count
// and totals.
AnalyticsKPICard windowCard(const ResourceUsageReport& report, UsageTimeRange selectedRange, ZorvLanguage language) {
    AnalyticsKPICard card;
    card.title = zorvText("Tracked Window & Volume", "İzlenen Süre ve Hacim", {}, language);
    card.icon = "clock.badge.checkmark";
    card.tint = metricTint(UsageMetricFocus::energy);
    // For the kernel range a fixed label replaces the observed time, so observedSeconds is not
    // used there.
    card.headline = selectedRange == UsageTimeRange::kernelCumulative
                        ? zorvText("Active Kernel Totals", "Aktif Oturum Toplamı", {}, language)
                        : formatObservedWindow(report.observedSeconds, language);
    card.primaryMetric = std::to_string(report.trackedAppCount) + " " + zorvText("apps", "uyg.", {}, language);
    card.subtitle = "CPU " + formatCPUDuration(report.totalCPUCoreSeconds, language) + " • Disk " +
                    ZorvByteFormatter::format(report.totalDiskBytes);
    return card;
}

} // namespace

// The order matters to the strip, which hands card i to its body i.
std::array<AnalyticsKPICard, 4> makeAnalyticsKPICards(const ResourceUsageReport& report, UsageTimeRange selectedRange,
                                                      ZorvLanguage language) {
    return {cpuCard(report, language), ramCard(report, language), diskCard(report, language),
            windowCard(report, selectedRange, language)};
}

} // namespace zorv::app
