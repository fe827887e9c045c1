/*
 * Turns one app's usage summary into the finished strings, colours and numbers a breakdown row and
 * its context menu display. The metric in focus decides a row's tint, its bar share and which
 * column is emphasised, while the running state decides the chip text, the kill tooltip and the
 * process entries of the menu. The functions keep no state and take the language as an argument,
 * so a change of language or focus means building the models again.
 */
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsAppRowModel.hpp"

#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsFormat.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvSaturatingMath.hpp"

#include <algorithm>
#include <cmath>

namespace zorv::app {

namespace {

// The share line stays the same whatever the focus; a match only swaps the primary text colour for
// the metric's tint and sets the flag.
AnalyticsMetricColumn column(const char* label, double percent, UsageMetricFocus metric, UsageMetricFocus focus,
                             std::string detail) {
    const bool emphasised = metric == focus;
    return {std::string(label) + " " + percentText(percent), emphasised,
            emphasised ? metricTint(metric) : ZorvGlassTokens::textPrimary, std::move(detail)};
}

// The running flag is tested before the PID list, so an exited app reads as exited even if PIDs
// are still listed. One PID is shown by number, as in "PID 412", and three become "3 procs".
std::string stateText(const AppUsageSummary& app, ZorvLanguage language) {
    if (!app.isCurrentlyRunning) {
        return zorvText("Exited", "Kapandı", {}, language);
    }
    if (app.livePIDs.size() < 2) {
        // The empty test has to come before front(), which is undefined on an empty vector.
        return "PID " + std::to_string(app.livePIDs.empty() ? 0 : app.livePIDs.front());
    }
    const std::string count = std::to_string(app.livePIDs.size());
    return zorvText(count + " procs", count + " süreç", {}, language);
}

} // namespace

AnalyticsAppRow makeAnalyticsAppRow(int rank, const AppUsageSummary& app, UsageMetricFocus focus,
                                    ZorvLanguage language) {
    AnalyticsAppRow row;
    row.appKey = app.appKey;
    row.tint = metricTint(focus);
    row.rankText = "#" + std::to_string(rank);
    // The top three ranks share the focus tint and later ones are muted, so this line needs
    // row.tint to be set already.
    row.rankColour = rank <= 3 ? row.tint : ZorvGlassTokens::textMuted;
    row.name = app.displayName;
    row.primaryPath = app.primaryPath;
    row.isRunning = app.isCurrentlyRunning;
    row.stateText = stateText(app, language);
    row.shortenedPath = app.shortenedPath();
    const double share = app.sharePercent(focus);
    // NaN is replaced first because clamp returns it unchanged: both of its comparisons are false
    // for NaN.
    row.share = std::isnan(share) ? 0 : std::clamp(share, 0.0, 100.0);
    // The order here is the column order of the row. Energy has no column, so with an energy focus
    // none of the three is emphasised, though the tint and the share still follow energy.
    row.columns = {
        column("CPU", app.cpuSharePercent, UsageMetricFocus::cpu, focus,
               formatCPUDuration(app.cpuCoreSeconds, language) + " · " +
                   std::to_string(wholePercentOf(app.peakCPUPercent)) + "%"),
        column("RAM", app.memorySharePercent, UsageMetricFocus::ram, focus,
               ZorvByteFormatter::format(app.avgMemoryBytes) + " / " + ZorvByteFormatter::format(app.peakMemoryBytes)),
        column("Disk", app.diskSharePercent, UsageMetricFocus::disk, focus,
               ZorvByteFormatter::format(saturatingAdd(app.diskReadBytes, app.diskWriteBytes))),
    };
    row.killTitle = zorvText("Kill", "Öldür", {}, language);
    // Leaving the tooltip empty for an exited app is what tells the view to show no Kill button;
    // killTitle is filled either way.
    if (app.isCurrentlyRunning) {
        row.killTooltip = zorvText("Force kill all running processes of " + app.displayName,
                                   app.displayName + " uygulamasının çalışan tüm süreçlerini öldür", {}, language);
    }
    return row;
}

// Takes any share, including NaN or one outside 0 to 100. With a width of 200, a share of 50 fills
// 100, while a share of 1 would fill 2 and is raised to 4 so that a sliver stays visible.
double shareFillWidth(double share, double width) {
    const double clamped = std::isnan(share) ? 0 : std::clamp(share, 0.0, 100.0);
    return std::max(clamped / 100 * width, 4.0);
}

std::string analyticsBreakdownTitle(std::size_t appCount, ZorvLanguage language) {
    const std::string count = std::to_string(appCount);
    return zorvText("Application Volume & Percentage Breakdown (" + count + ")",
                    "Uygulama Bazlı Hacim ve Yüzde Dağılımı (" + count + ")", {}, language);
}

std::string analyticsBreakdownHint(ZorvLanguage language) {
    return zorvText("Helpers grouped per app • Right-click any app to Kill",
                    "Alt süreçler uygulama altında gruplanır • Öldürmek için sağ tıklayın", {}, language);
}

std::string analyticsBreakdownEmptyText(ZorvLanguage language) {
    return zorvText("No recorded usage for this filter yet. Keep ZorvKill running in the system tray to build full "
                    "24h history, or switch to Kernel Session for immediate totals.",
                    "Bu filtre için henüz kayıt yok. Tam 24 saatlik geçmiş için ZorvKill'i sistem tepsisinde açık "
                    "bırakın veya anlık oturum toplamı için 'Çekirdek Kümülatif' seçin.",
                    {}, language);
}

// Entries are listed in display order, process actions first and path actions last. An exited app
// without a path gets an empty list.
std::vector<AnalyticsMenuItem> analyticsContextMenuItems(const AppUsageSummary& app, ZorvLanguage language) {
    using Kind = AnalyticsMenuItem::Kind;
    std::vector<AnalyticsMenuItem> items;
    if (app.isCurrentlyRunning) {
        const std::string count = std::to_string(app.livePIDs.size());
        items.push_back({Kind::killAll,
                         zorvText("Force Kill All " + app.displayName + " Processes (" + count + ")",
                                  app.displayName + " Tüm Süreçlerini Öldür (" + count + " süreç)", {}, language),
                         "xmark.octagon.fill", true});
        items.push_back(
            {Kind::quit, zorvText("Quit Gracefully (SIGTERM)", "Nazikçe Kapat (SIGTERM)", {}, language), "power"});
        // Inspecting needs a concrete process, so this entry also requires a listed PID; the kill
        // and quit entries depend on the running flag alone.
        if (!app.livePIDs.empty()) {
            items.push_back({Kind::inspect, zorvText("Inspect Running Process", "Çalışan Süreci İncele", {}, language),
                             "magnifyingglass"});
        }
        items.push_back({Kind::divider, {}, {}});
    }
    if (!app.primaryPath.empty()) {
        items.push_back(
            {Kind::reveal, zorvText("Show in File Manager", "Dosya Yöneticisinde Göster", {}, language), "folder"});
        items.push_back(
            {Kind::copyPath, zorvText("Copy File Path", "Dosya Yolunu Kopyala", {}, language), "doc.on.clipboard"});
    }
    return items;
}

} // namespace zorv::app
