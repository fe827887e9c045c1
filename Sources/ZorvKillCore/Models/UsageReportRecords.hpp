#pragma once

#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// The span a usage report covers. The history ranges read the hour buckets; `kernelCumulative` reads
// the lifetime counters of the processes running now, with the 24-hour chart beside it.
enum class UsageTimeRange { last1h, last6h, last24h, kernelCumulative };

inline constexpr std::array<UsageTimeRange, 4> allUsageTimeRanges{
    UsageTimeRange::last1h, UsageTimeRange::last6h, UsageTimeRange::last24h, UsageTimeRange::kernelCumulative};
std::string_view rawValue(UsageTimeRange range);
bool fromRawValue(std::string_view text, UsageTimeRange& out);
std::int64_t windowHours(UsageTimeRange range);

// The figure a report is sorted and charted by.
enum class UsageMetricFocus { cpu, ram, disk, energy };

inline constexpr std::array<UsageMetricFocus, 4> allUsageMetricFoci{UsageMetricFocus::cpu, UsageMetricFocus::ram,
                                                                    UsageMetricFocus::disk, UsageMetricFocus::energy};
std::string_view rawValue(UsageMetricFocus focus);
bool fromRawValue(std::string_view text, UsageMetricFocus& out);

// One hour of a report's chart.
struct HourlyChartPoint {
    std::int64_t hourStartEpoch = 0;
    std::string label; // the hour start in local time, "HH:00"
    double avgCPUPercent = 0;
    std::int64_t avgMemoryBytes = 0;
    std::int64_t totalDiskBytes = 0;
    double energyScore = 0;
    bool hasData = false;

    std::int64_t id() const { return hourStartEpoch; }
    double metricValue(UsageMetricFocus focus) const;

    bool operator==(const HourlyChartPoint&) const = default;
};

// One app's row in a report.
struct AppUsageSummary {
    std::string appKey;
    std::string displayName;
    std::optional<std::string> bundleIdentifier;
    std::string primaryPath;
    bool isCurrentlyRunning = false;
    std::vector<std::int32_t> livePIDs;
    std::int64_t maxProcessCount = 0;
    double activeSeconds = 0;
    double cpuCoreSeconds = 0;
    double avgCPUPercent = 0;
    double peakCPUPercent = 0;
    double cpuSharePercent = 0;
    std::int64_t avgMemoryBytes = 0;
    std::int64_t peakMemoryBytes = 0;
    double memorySharePercent = 0;
    double systemRAMRatioPercent = 0;
    std::int64_t diskReadBytes = 0;
    std::int64_t diskWriteBytes = 0;
    double diskSharePercent = 0;
    std::uint64_t energyWakeups = 0;
    double energyScore = 0;
    double energySharePercent = 0;

    const std::string& id() const { return appKey; }
    std::int64_t totalDiskBytes() const; // wraps rather than overflows
    double sharePercent(UsageMetricFocus focus) const;
    // The path with the home folder written as "~" (a plain text prefix test).
    std::string shortenedPath() const;
    // The same with the home folder given, for a list of rows that looks it up once.
    std::string shortenedPath(const std::string& home) const;

    bool operator==(const AppUsageSummary&) const = default;
};

// Which apps used the most over a range, with system totals and an hourly chart.
struct ResourceUsageReport {
    UsageTimeRange range = UsageTimeRange::last1h;
    Date generatedAt{};
    double observedSeconds = 0;
    std::int64_t trackedAppCount = 0;
    double totalCPUCoreSeconds = 0;
    std::int64_t totalDiskBytes = 0;
    std::int64_t peakSystemMemoryBytes = 0;
    std::int64_t hostPhysicalMemoryBytes = 0;
    std::vector<HourlyChartPoint> hourlyPoints; // oldest hour first
    std::vector<AppUsageSummary> apps;          // sorted by the report's focus

    // The row with the largest share or byte count; the earliest row wins a tie. None without rows.
    std::optional<AppUsageSummary> topCPUApp() const;
    std::optional<AppUsageSummary> topRAMApp() const;
    std::optional<AppUsageSummary> topDiskApp() const;

    bool operator==(const ResourceUsageReport&) const = default;
};

} // namespace zorv
