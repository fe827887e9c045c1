/*
 * Computes the positions, sizes and texts of the two analytics charts from report data, without
 * touching a painter. For the hourly chart it scales values to bars and then picks and spreads the
 * hour labels; for the donut, the slices built from the apps are the input from which the arcs are
 * laid out. Coordinates are local to the canvas size passed in, so the caller must move them into
 * place. Apart from a constant palette, no state is kept between calls.
 */
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsChartGeometry.hpp"

#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsFormat.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"

#include <algorithm>

namespace zorv::app {

HourlyChartGeometry hourlyChartGeometry(const std::vector<HourlyChartPoint>& points, UsageMetricFocus focus,
                                        double width, double height) {
    HourlyChartGeometry geometry;
    const std::size_t count = points.size();
    // Returning here also keeps the bar width below from dividing by zero.
    if (count == 0) {
        return geometry;
    }
    double maxValue = 0;
    for (const auto& point : points) {
        maxValue = std::max(maxValue, point.metricValue(focus));
    }
    // A floor of 1 avoids dividing by zero when every value is 0, and keeps tiny values small: a
    // peak of 0.2 draws at a fifth of the plot height instead of filling it.
    maxValue = std::max(maxValue, 1.0);
    geometry.gridLineYs = {0.75 * height, 0.5 * height, 0.25 * height};
    geometry.gap = count <= 12 ? 10 : 4;
    const auto n = static_cast<double>(count);
    // The gaps lie between bars, one fewer than the bars. For 24 points on a width of 332 the gap
    // is 4, so a bar is (332 - 92) / 24 = 10 wide and the last one ends at 23 * 14 + 10 = 332.
    geometry.barWidth = std::max((width - geometry.gap * (n - 1)) / n, 4.0);
    const double radius = std::min(geometry.barWidth / 2, 5.0);
    // Ten units stay free above the tallest bar. On a height of 110, the peak is 100 high and a
    // value of half the peak is 50 high, with its top at y = 60.
    const double plotHeight = height - 10;
    for (std::size_t i = 0; i < count; ++i) {
        // An hour without data gets a stub of 3, and a recorded hour at least 6, so a measured
        // zero still looks different from a missing hour.
        double barHeight = 3;
        if (points[i].hasData) {
            const double ratio = std::clamp(points[i].metricValue(focus) / maxValue, 0.0, 1.0);
            barHeight = std::max(plotHeight * ratio, 6.0);
        }
        const double x = static_cast<double>(i) * (geometry.barWidth + geometry.gap);
        geometry.bars.push_back(
            {QRectF(x, height - barHeight, geometry.barWidth, barHeight), radius, points[i].hasData});
    }
    return geometry;
}

std::vector<std::size_t> hourLabelIndexes(std::size_t pointCount) {
    const std::size_t step = pointCount <= 12 ? 1 : 4;
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < pointCount; ++i) {
        // The second test adds the last point when the step misses it: 24 points give 0, 4, 8, 12,
        // 16, 20 and 23. With 13 points, 12 meets both tests and is still added once.
        if (i % step == 0 || i + 1 == pointCount) {
            indexes.push_back(i);
        }
    }
    return indexes;
}

// Three labels of width 20 in a row of 100 leave 40 free, so the spacer is 20 and the left edges
// are 0, 40 and 80.
std::vector<double> hourLabelPositions(const std::vector<double>& labelWidths, double width) {
    std::vector<double> positions;
    // A lone label must be handled before the spacer, whose divisor would be zero for one label.
    if (labelWidths.size() == 1) {
        positions.push_back((width - labelWidths.front()) / 2);
        return positions;
    }
    double used = 0;
    for (double labelWidth : labelWidths) {
        used += labelWidth;
    }
    // The empty test stops the unsigned size() - 1 from wrapping. Labels wider than the row get a
    // spacer of 0 and sit end to end.
    const double spacer =
        labelWidths.empty() ? 0 : std::max(width - used, 0.0) / static_cast<double>(labelWidths.size() - 1);
    double x = 0;
    for (double labelWidth : labelWidths) {
        positions.push_back(x);
        x += labelWidth + spacer;
    }
    return positions;
}

std::string hourlyChartTitle(UsageMetricFocus focus, ZorvLanguage language) {
    // With no default case, compilers that check enum switches can report a metric added later;
    // the empty return covers values outside the enum.
    switch (focus) {
    case UsageMetricFocus::cpu:
        return zorvText("Hourly CPU Load (%)", "Saatlik CPU Kullanım Grafiği (%)", {}, language);
    case UsageMetricFocus::ram:
        return zorvText("Hourly RAM Volume", "Saatlik RAM Kullanım Hacmi", {}, language);
    case UsageMetricFocus::disk:
        return zorvText("Hourly Disk I/O Volume", "Saatlik Disk Okuma/Yazma Hacmi", {}, language);
    case UsageMetricFocus::energy:
        return zorvText("Hourly Energy Impact", "Saatlik Enerji Etkisi", {}, language);
    }
    return {};
}

std::string hourlyChartSubtitle(const ResourceUsageReport& report, UsageTimeRange selectedRange,
                                ZorvLanguage language) {
    if (selectedRange == UsageTimeRange::kernelCumulative) {
        return zorvText("Recorded 24h timeline", "Kaydedilen 24s saatlik akış", {}, language);
    }
    const std::string window = formatObservedWindow(report.observedSeconds, language);
    return zorvText("Observed: " + window, "Kayıt süresi: " + window, {}, language);
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::array<ZorvColor, 7>& donutPalette() {
    static const std::array<ZorvColor, 7> palette{
        ZorvColor::rgb(255, 107, 157), ZorvColor::rgb(56, 232, 255),  ZorvColor::rgb(255, 169, 92),
        ZorvColor::rgb(71, 230, 193),  ZorvColor::rgb(169, 139, 255), ZorvColor::rgb(124, 164, 255),
        ZorvColor::white(0.32),
    };
    return palette;
}

// Apps keep the order they arrive in, without sorting, so the caller's order decides which six get
// their own slice. The pointers refer into apps, which is not changed here.
std::vector<DonutSlice> buildDonutSlices(const std::vector<AppUsageSummary>& apps, UsageMetricFocus focus,
                                         ZorvLanguage language) {
    std::vector<const AppUsageSummary*> selected;
    for (const auto& app : apps) {
        if (app.sharePercent(focus) >= 0.1) {
            selected.push_back(&app);
        }
    }
    const auto& palette = donutPalette();
    const std::size_t appColours = palette.size() - 1;
    std::vector<DonutSlice> slices;
    double sum = 0;
    for (std::size_t i = 0; i < selected.size() && i < 6; ++i) {
        const double share = selected[i]->sharePercent(focus);
        slices.push_back({selected[i]->appKey, selected[i]->displayName, share, palette[i % appColours]});
        sum += share;
    }
    // Shares that add up to slightly over 100 through rounding would make this negative, hence the
    // floor. With nine picked apps and six shares totalling 88, the result is "Other (3)" at 12;
    // apps below the 0.1 threshold are in that percentage but not in the count.
    const double rest = std::max(100 - sum, 0.0);
    if (rest >= 0.5 && selected.size() > 6) {
        const std::string count = std::to_string(selected.size() - 6);
        slices.push_back({donutRemainderID, zorvText("Other (" + count + ")", "Diğer (" + count + ")", {}, language),
                          rest, palette.back()});
    }
    return slices;
}

DonutGeometry donutGeometry(const std::vector<DonutSlice>& slices, double width, double height) {
    DonutGeometry geometry;
    geometry.centre = QPointF(width / 2, height / 2);
    // The inset of 10 leaves room for the stroke, which is centred on the radius: a 136 square
    // gives 58, and half of the 17 line width reaches 66.5, inside the edge at 68.
    geometry.radius = std::min(width, height) / 2 - 10;
    if (slices.empty()) {
        return geometry;
    }
    double total = 0;
    for (const auto& slice : slices) {
        total += slice.percent;
    }
    // Slices are scaled to their own total, so the ring closes even when the percentages miss 100.
    // Slices of 30 and 20 sweep 216 and 144 degrees; the floor prevents a division by zero.
    total = std::max(total, 0.001);
    // A single slice has no neighbour to be set apart from, so it keeps the full 360 degrees.
    const double gap = slices.size() == 1 ? 0 : 1.5;
    double start = -90;
    for (const auto& slice : slices) {
        const double sweep = slice.percent / total * 360;
        geometry.arcs.push_back({start, sweep - gap, slice.color});
        // The start advances by the full sweep, not the shortened span, so the gaps do not add up.
        // Starting at -90, twelve o'clock, a first sweep of 216 puts the second arc at 126.
        start += sweep;
    }
    return geometry;
}

std::array<std::string, 2> donutCentreTexts(const ResourceUsageReport& report, UsageMetricFocus focus,
                                            ZorvLanguage language) {
    switch (focus) {
    case UsageMetricFocus::cpu:
        return {"CPU", formatCPUDuration(report.totalCPUCoreSeconds, language)};
    case UsageMetricFocus::ram:
        return {"RAM", ZorvByteFormatter::format(report.peakSystemMemoryBytes)};
    case UsageMetricFocus::disk:
        return {"DISK", ZorvByteFormatter::format(report.totalDiskBytes)};
    case UsageMetricFocus::energy:
        return {zorvText("ENERGY", "ENERJİ", {}, language), "100%"};
    }
    return {};
}

} // namespace zorv::app
