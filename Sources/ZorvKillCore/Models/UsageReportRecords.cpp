/*
 * Answers the questions a usage report is asked: the raw names of its ranges and metrics, how many
 * hours a range spans, which figure belongs to a metric, and which app leads in CPU, memory or
 * disk use. The figures are taken as already computed in the chart points and app summaries; apart
 * from adding disk reads to writes, nothing is calculated here. The three top-app methods share
 * one search and differ only in the key they pass.
 */
#include "ZorvKillCore/Models/UsageReportRecords.hpp"

#include "ZorvKit/Utilities/ZorvRawValues.hpp"
#include "ZorvPlatform/Paths.hpp"

namespace zorv {
namespace {

constexpr std::array<std::string_view, 4> rangeNames{"last1h", "last6h", "last24h", "kernelCumulative"};
constexpr std::array<std::string_view, 4> focusNames{"cpu", "ram", "disk", "energy"};

// Scans once for the app with the largest key and returns a copy, so the result does not depend on
// the list living on. Only an empty list gives none; if every key is 0, the first app is returned.
template <class Key> std::optional<AppUsageSummary> firstLargest(const std::vector<AppUsageSummary>& apps, Key key) {
    if (apps.empty()) {
        return std::nullopt;
    }
    const AppUsageSummary* best = &apps.front();
    for (const auto& app : apps) {
        // The strict comparison keeps the earlier app on a tie: keys 5, 9, 9 give the second app.
        if (key(app) > key(*best)) {
            best = &app;
        }
    }
    return *best;
}

} // namespace

std::string_view rawValue(UsageTimeRange range) {
    return rawValueIn(rangeNames, range);
}
bool fromRawValue(std::string_view text, UsageTimeRange& out) {
    return fromRawValueIn(rangeNames, text, out);
}

std::int64_t windowHours(UsageTimeRange range) {
    switch (range) {
    case UsageTimeRange::last1h:
        return 1;
    case UsageTimeRange::last6h:
        return 6;
    case UsageTimeRange::last24h:
    // This range has no hour count of its own and shares the 24 hours of last24h.
    case UsageTimeRange::kernelCumulative:
        return 24;
    }
    return 24;
}

std::string_view rawValue(UsageMetricFocus focus) {
    return rawValueIn(focusNames, focus);
}
bool fromRawValue(std::string_view text, UsageMetricFocus& out) {
    return fromRawValueIn(focusNames, text, out);
}

// The unit follows the focus (percent, bytes or a score), so values are comparable only within one
// focus.
double HourlyChartPoint::metricValue(UsageMetricFocus focus) const {
    switch (focus) {
    case UsageMetricFocus::cpu:
        return avgCPUPercent;
    case UsageMetricFocus::ram:
        return static_cast<double>(avgMemoryBytes);
    case UsageMetricFocus::disk:
        return static_cast<double>(totalDiskBytes);
    case UsageMetricFocus::energy:
        return energyScore;
    }
    return 0;
}

std::int64_t AppUsageSummary::totalDiskBytes() const {
    // The sum is made in unsigned arithmetic, where overflow wraps round; adding the signed counts
    // directly would be undefined behaviour on overflow.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(diskReadBytes) +
                                     static_cast<std::uint64_t>(diskWriteBytes));
}

double AppUsageSummary::sharePercent(UsageMetricFocus focus) const {
    switch (focus) {
    case UsageMetricFocus::cpu:
        return cpuSharePercent;
    case UsageMetricFocus::ram:
        return memorySharePercent;
    case UsageMetricFocus::disk:
        return diskSharePercent;
    case UsageMetricFocus::energy:
        return energySharePercent;
    }
    return 0;
}

std::string AppUsageSummary::shortenedPath() const {
    // The home folder is looked up on every call here; for many paths, look it up once and use the
    // overload.
    return shortenedPath(platform::paths::home().string());
}

std::string AppUsageSummary::shortenedPath(const std::string& home) const {
    if (!home.empty() && primaryPath.starts_with(home)) {
        return "~" + primaryPath.substr(home.size());
    }
    return primaryPath;
}

std::optional<AppUsageSummary> ResourceUsageReport::topCPUApp() const {
    return firstLargest(apps, [](const AppUsageSummary& app) { return app.cpuSharePercent; });
}

std::optional<AppUsageSummary> ResourceUsageReport::topRAMApp() const {
    return firstLargest(apps, [](const AppUsageSummary& app) { return app.memorySharePercent; });
}

std::optional<AppUsageSummary> ResourceUsageReport::topDiskApp() const {
    // Compares the byte totals themselves, unlike the CPU and memory versions, which compare
    // shares.
    return firstLargest(apps, [](const AppUsageSummary& app) { return app.totalDiskBytes(); });
}

} // namespace zorv
