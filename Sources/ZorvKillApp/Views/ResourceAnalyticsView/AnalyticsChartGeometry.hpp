#pragma once

#include "ZorvKillCore/Models/UsageReportRecords.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QPointF>
#include <QRectF>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

// What the analytics charts draw, worked out from the report alone so it can be checked without
// painting: the hourly bars and their labels, the share donut's slices and arcs, and the cards' texts.
namespace zorv::app {

// One bar of the hourly chart, standing on the bottom edge of the canvas.
struct HourlyBar {
    QRectF rect;
    double cornerRadius = 0;
    bool hasData = false;
    bool operator==(const HourlyBar&) const = default;
};

struct HourlyChartGeometry {
    std::vector<double> gridLineYs; // top to bottom order as drawn: 0.75, 0.5, 0.25 of the height
    double gap = 0;
    double barWidth = 0;
    std::vector<HourlyBar> bars;
};

// The bars of `points` on a canvas of `width` x `height`; nothing at all (no grid either) without points.
HourlyChartGeometry hourlyChartGeometry(const std::vector<HourlyChartPoint>& points, UsageMetricFocus focus,
                                        double width, double height);

// The indexes of the points that show their hour label: every point up to 12, else every fourth and
// the last.
std::vector<std::size_t> hourLabelIndexes(std::size_t pointCount);

// The left edges of the shown labels of the given widths in a row `width` wide: the first at the left
// edge, the last at the right edge, equal space between; a lone label is centred.
std::vector<double> hourLabelPositions(const std::vector<double>& labelWidths, double width);

std::string hourlyChartTitle(UsageMetricFocus focus, ZorvLanguage language);
// "Observed: {window}", or the recorded-timeline text in the kernel range.
std::string hourlyChartSubtitle(const ResourceUsageReport& report, UsageTimeRange selectedRange, ZorvLanguage language);

// One slice of the share donut and its legend line.
struct DonutSlice {
    std::string id; // the app's key, or "__other__" for the remainder
    std::string name;
    double percent = 0;
    ZorvColor color;
    bool operator==(const DonutSlice&) const = default;
};

inline constexpr const char* donutRemainderID = "__other__";

// Six app colours, then the remainder's white.
const std::array<ZorvColor, 7>& donutPalette();

// The first six apps with a share of at least 0.1, and a remainder slice when more apps were picked
// and the six leave at least half a percent of the whole.
std::vector<DonutSlice> buildDonutSlices(const std::vector<AppUsageSummary>& apps, UsageMetricFocus focus,
                                         ZorvLanguage language);

// One stroked arc, in degrees growing clockwise on screen from the three o'clock direction.
struct DonutArc {
    double startDegrees = 0;
    double spanDegrees = 0; // the slice's sweep less the gap after it
    ZorvColor color;
    bool operator==(const DonutArc&) const = default;
};

struct DonutGeometry {
    QPointF centre;
    double radius = 0;
    double lineWidth = 17;
    std::vector<DonutArc> arcs; // none: draw the empty ring
};

DonutGeometry donutGeometry(const std::vector<DonutSlice>& slices, double width, double height);

// The donut's centre title and subtitle for a focus.
std::array<std::string, 2> donutCentreTexts(const ResourceUsageReport& report, UsageMetricFocus focus,
                                            ZorvLanguage language);

} // namespace zorv::app
