#pragma once

#include "ZorvKillCore/Models/UsageReportRecords.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <string>

// The texts and colours the analytics screen's toolbar, KPI strip, charts and app rows share.
namespace zorv::app {

// The colour of a metric focus: its chip, the hourly chart's bars and the app rows' share bars.
ZorvColor metricTint(UsageMetricFocus focus);

// A range's segment text and a focus chip's title and symbol, in the given language.
std::string usageRangeTitle(UsageTimeRange range, ZorvLanguage language);
std::string metricFocusTitle(UsageMetricFocus focus, ZorvLanguage language);
const char* metricFocusSymbol(UsageMetricFocus focus);

// Seconds rounded to whole seconds, halves away from zero; negative and not-a-number count as 0 and
// a figure beyond the 64-bit range is held at its top.
std::int64_t wholeSecondsOf(double seconds);

// A percentage rounded to a whole number, halves away from zero; not-a-number counts as 0 and a
// figure beyond the 64-bit range is held at its nearest end.
std::int64_t wholePercentOf(double percent);

// The CPU-time text in the reader's units: "{h}h {m}m", "{m}m {s}s" or "{s}s" in English, "{h}s {m}dk",
// "{m}dk {s}sn" or "{s}sn" in Turkish.
std::string formatCPUDuration(double seconds, ZorvLanguage language);

// The span a report observed: "1h 2m" / "1 sa 2 dk", "2m 5s" / "2 dk 5 sn" or "42s" / "42 sn".
std::string formatObservedWindow(double seconds, ZorvLanguage language);

// One decimal and a percent sign ("12.5%"), whatever the process locale.
std::string percentText(double percent);

} // namespace zorv::app
