#pragma once

#include "ZorvKillCore/Models/UsageReportRecords.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <array>
#include <string>

namespace zorv::app {

// What one card of the analytics KPI strip shows, every text in the language it was made for.
struct AnalyticsKPICard {
    std::string title;
    std::string icon; // a symbol name
    ZorvColor tint;
    std::string headline;
    std::string primaryMetric;
    std::string subtitle;
    bool operator==(const AnalyticsKPICard&) const = default;
};

// The strip's four cards: the top CPU, RAM and disk apps of the whole report, then the observed
// window with the report's totals. The fourth headline follows the range selected now, which can run
// ahead of the range the report was built for.
std::array<AnalyticsKPICard, 4> makeAnalyticsKPICards(const ResourceUsageReport& report, UsageTimeRange selectedRange,
                                                      ZorvLanguage language);

} // namespace zorv::app
