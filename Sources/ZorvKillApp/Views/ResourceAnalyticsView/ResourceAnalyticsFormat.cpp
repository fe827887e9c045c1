/*
 * Turns analytics enum values and raw figures into the texts, colours and whole numbers the screen
 * shows. The functions share no state, and the ones that produce translated text take the language
 * as a parameter. Both duration formatters round through `wholeSecondsOf` before they split the
 * total into units, and that function rests on the same clamped rounding as `wholePercentOf`.
 * `percentText` goes its own way, formatting the unrounded figure to one decimal.
 */
#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsFormat.hpp"

#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <cmath>
#include <limits>

namespace zorv::app {

namespace {

// 2^63 as a double: the first value past the 64-bit range.
constexpr double int64Limit = 9223372036854775808.0;

// The limits are tested before the cast because converting a double outside the 64-bit range, or
// not-a-number, to an integer is undefined behaviour. Not-a-number needs its own test, since it
// compares false with both limits and would otherwise reach the cast.
std::int64_t roundedClamped(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = std::round(value);
    // The upper test includes the limit because 2^63 itself does not fit; the lower one is strict
    // because -2^63 does.
    if (rounded >= int64Limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (rounded < -int64Limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(rounded);
}

} // namespace

ZorvColor metricTint(UsageMetricFocus focus) {
    switch (focus) {
    case UsageMetricFocus::cpu:
        return ZorvProductPalette::deepCrimson.accentColor();
    case UsageMetricFocus::ram:
        return ZorvColor::rgb(56, 232, 255);
    case UsageMetricFocus::disk:
        return ZorvColor::rgb(255, 169, 92);
    case UsageMetricFocus::energy:
        return ZorvColor::rgb(71, 230, 193);
    }
    // Reached only by a value that matches no enumerator.
    return ZorvProductPalette::deepCrimson.accentColor();
}

std::string usageRangeTitle(UsageTimeRange range, ZorvLanguage language) {
    switch (range) {
    case UsageTimeRange::last1h:
        return zorvText("1h", "1 Saat", {}, language);
    case UsageTimeRange::last6h:
        return zorvText("6h", "6 Saat", {}, language);
    case UsageTimeRange::last24h:
        return zorvText("24h", "24 Saat", {}, language);
    case UsageTimeRange::kernelCumulative:
        return zorvText("Kernel", "Çekirdek", {}, language);
    }
    return {};
}

std::string metricFocusTitle(UsageMetricFocus focus, ZorvLanguage language) {
    switch (focus) {
    case UsageMetricFocus::cpu:
        return "CPU";
    case UsageMetricFocus::ram:
        return "RAM";
    case UsageMetricFocus::disk:
        return "Disk";
    case UsageMetricFocus::energy:
        return zorvText("Energy", "Enerji", {}, language);
    }
    return {};
}

const char* metricFocusSymbol(UsageMetricFocus focus) {
    switch (focus) {
    case UsageMetricFocus::cpu:
        return "cpu";
    case UsageMetricFocus::ram:
        return "memorychip";
    case UsageMetricFocus::disk:
        return "internaldrive";
    case UsageMetricFocus::energy:
        return "bolt.fill";
    }
    return "";
}

// Negative input is cut after rounding, so both -0.4 and -5 give 0 and the duration texts never
// carry a minus sign.
std::int64_t wholeSecondsOf(double seconds) {
    const std::int64_t whole = roundedClamped(seconds);
    return whole < 0 ? 0 : whole;
}

std::int64_t wholePercentOf(double percent) {
    return roundedClamped(percent);
}

// Rounding comes before the split, so 59.6 becomes 60 and reads "1m 0s", not "60s". From an hour
// up the seconds are dropped: 3725 gives 1 hour, 125 / 60 = 2 minutes and a rest of 5, shown as
// "1h 2m".
std::string formatCPUDuration(double seconds, ZorvLanguage language) {
    const std::int64_t total = wholeSecondsOf(seconds);
    const std::string hours = std::to_string(total / 3600);
    const std::string minutes = std::to_string(total % 3600 / 60);
    const std::string rest = std::to_string(total % 60);
    if (total >= 3600) {
        return zorvText(hours + "h " + minutes + "m", hours + "s " + minutes + "dk", {}, language);
    }
    if (total >= 60) {
        return zorvText(minutes + "m " + rest + "s", minutes + "dk " + rest + "sn", {}, language);
    }
    return zorvText(rest + "s", rest + "sn", {}, language);
}

// Splits and rounds as `formatCPUDuration` does, and the English texts match it. Only the Turkish
// differs, with a space before each unit and "sa" for hours instead of "s", so the two cannot be
// merged without changing what is shown.
std::string formatObservedWindow(double seconds, ZorvLanguage language) {
    const std::int64_t total = wholeSecondsOf(seconds);
    const std::string hours = std::to_string(total / 3600);
    const std::string minutes = std::to_string(total % 3600 / 60);
    const std::string rest = std::to_string(total % 60);
    if (total >= 3600) {
        return zorvText(hours + "h " + minutes + "m", hours + " sa " + minutes + " dk", {}, language);
    }
    if (total < 60) {
        return zorvText(rest + "s", rest + " sn", {}, language);
    }
    return zorvText(minutes + "m " + rest + "s", minutes + " dk " + rest + " sn", {}, language);
}

std::string percentText(double percent) {
    return text::fixedPoint(percent, 1) + "%";
}

} // namespace zorv::app
