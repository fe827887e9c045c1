#pragma once

#include "ZorvKillCore/Models/UsageReportRecords.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The per-app breakdown of the analytics screen as display models: the card's texts, one model per
// ranked row and the items of a row's context menu.
namespace zorv::app {

inline constexpr std::size_t analyticsBreakdownRowLimit = 80;

// One of the CPU, RAM and disk columns: a share line, emphasised in its metric's tint when the
// focus is that metric, over a detail line.
struct AnalyticsMetricColumn {
    std::string shareLine;
    bool emphasised = false;
    ZorvColor shareColour;
    std::string detailLine;
    bool operator==(const AnalyticsMetricColumn&) const = default;
};

struct AnalyticsAppRow {
    std::string appKey;
    std::string rankText;
    ZorvColor rankColour;
    std::string name;
    std::string primaryPath;
    // The state chip: "PID {pid}" / "{n} procs" while running, else "Exited".
    bool isRunning = false;
    std::string stateText;
    std::string shortenedPath; // empty: no path line
    double share = 0;          // of the focus, clamped to 0 to 100
    ZorvColor tint;
    std::array<AnalyticsMetricColumn, 3> columns;
    std::string killTitle;
    std::string killTooltip; // empty when the row has no Kill button
    bool operator==(const AnalyticsAppRow&) const = default;
};

AnalyticsAppRow makeAnalyticsAppRow(int rank, const AppUsageSummary& app, UsageMetricFocus focus,
                                    ZorvLanguage language);

// The filled width of a share bar `width` wide: the share's part of the width, at least 4.
double shareFillWidth(double share, double width);

// The card's header title (counting every matching app), its hint and the text without rows.
std::string analyticsBreakdownTitle(std::size_t appCount, ZorvLanguage language);
std::string analyticsBreakdownHint(ZorvLanguage language);
std::string analyticsBreakdownEmptyText(ZorvLanguage language);

// One entry of a row's context menu; a divider has no title.
struct AnalyticsMenuItem {
    enum class Kind { killAll, quit, inspect, divider, reveal, copyPath };
    Kind kind = Kind::divider;
    std::string title;
    std::string symbol;
    bool destructive = false;
    bool operator==(const AnalyticsMenuItem&) const = default;
};

std::vector<AnalyticsMenuItem> analyticsContextMenuItems(const AppUsageSummary& app, ZorvLanguage language);

} // namespace zorv::app
