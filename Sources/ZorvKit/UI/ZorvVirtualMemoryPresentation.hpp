#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvSuiteCommandKind.hpp"
#include "ZorvKit/System/ZorvSuiteCommandResult.hpp"
#include "ZorvKit/System/ZorvVirtualMemorySummary.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The suite views' own colours that are no token: the RAM app's violet, the sensor app's cyan, the
// process-control app's coral, and the sparse disks' green.
namespace ZorvSuiteTint {
inline constexpr ZorvColor violet = ZorvColor::rgb(169, 139, 255);
inline constexpr ZorvColor cyan = ZorvColor::rgb(56, 232, 255);
inline constexpr ZorvColor coral = ZorvColor::rgb(255, 107, 129);
inline constexpr ZorvColor sparseGreen = ZorvColor::rgb(71, 230, 193);
} // namespace ZorvSuiteTint

// A percentage as the suite views write it: rounded half away from zero.
long long roundedPercent(double percent);

// How many columns of an adaptive grid fit a width: each column at least `minimumColumn` wide with
// `spacing` between them, at least one, at most `itemCount`.
int adaptiveColumnCount(double width, double minimumColumn, double spacing, int itemCount);

// What the header pill draws for a summary.
struct ZorvVirtualMemoryPillModel {
    bool poolActive = false;
    ZorvColor statusColour;
    std::string symbol;
    std::string title;
    std::string help;

    static ZorvVirtualMemoryPillModel make(const ZorvVirtualMemorySummary& summary, ZorvLanguage language);
    bool operator==(const ZorvVirtualMemoryPillModel&) const = default;
};

struct ZorvGaugeModel {
    std::string title;
    std::string valueText;
    double fraction = 0; // unrounded, as computed
    ZorvColor tint;
    bool operator==(const ZorvGaugeModel&) const = default;
};

struct ZorvStatPillModel {
    std::string label;
    std::string value;
    std::string detail; // empty: no detail line
    ZorvColor tint;
    bool operator==(const ZorvStatPillModel&) const = default;
};

struct ZorvGaugeCardAction {
    ZorvSuiteCommandKind kind;
    std::string title;
    std::string symbol;
    bool isActive = false;
    bool operator==(const ZorvGaugeCardAction&) const = default;
};

// What the gauge card draws for a summary. `ramCLIAvailable` and `ramInstalled` are the RAM app's
// availability, asked by the caller at each drawing.
struct ZorvVirtualMemoryCardModel {
    bool active = false;
    ZorvColor statusColour;
    std::string title;
    std::string statusText;
    bool showLiveBadge = false;
    std::string effectiveText; // empty: no effective-size badge
    std::vector<ZorvGaugeModel> gauges;
    std::vector<ZorvStatPillModel> pills;
    std::vector<ZorvGaugeCardAction> actions;

    static constexpr double gaugeColumnMinimum = 250;
    static constexpr double gaugeColumnSpacing = 14;
    static constexpr double pillColumnMinimum = 155;
    static constexpr double pillColumnSpacing = 8;

    static ZorvVirtualMemoryCardModel make(const ZorvVirtualMemorySummary& summary, ZorvLanguage language,
                                           const ZorvColor& accentColour, bool ramCLIAvailable, bool ramInstalled);
    // The fill of a gauge track: the fraction (0 below 0 or not a number, 1 from 1 up) of the track,
    // but at least 4 wide whenever the fraction is above 0.
    static double gaugeFillWidth(double fraction, double trackWidth);
    // The text an offload or thaw press reports: the bus's summary, or on success with an empty
    // summary the button's own text; a failure reports the summary even when it is empty.
    static std::string commandFeedback(ZorvSuiteCommandKind kind, const ZorvSuiteCommandResult& result,
                                       ZorvLanguage language);
};

} // namespace zorv
