#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKitCloud/ZorvCreditsRecords.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The thin bar's geometry: the ratio clamped to 0…1, and a fill at least 4 points wide for any ratio
// above 0.
struct ZorvCompactProgressGeometry {
    static double clampedRatio(double ratio);
    static double fillWidth(double ratio, double availableWidth);
};

// One period line of the budget summary: today or this month.
struct ZorvSpendRowModel {
    std::string label;
    bool hasLimit = false;
    double effectiveRatio = 0;
    std::int64_t percent = 0; // only with a limit
    std::string valueText;
    ZorvColor barTint;

    bool operator==(const ZorvSpendRowModel&) const = default;
};

struct ZorvBudgetWarningModel {
    std::string id;
    std::string message;
    bool critical = false;
    std::string symbol;
    ZorvColor colour;

    bool operator==(const ZorvBudgetWarningModel&) const = default;
};

// Everything the budget summary block shows, from the current app's name, budget and the account's
// budget warnings, in one language.
struct ZorvBudgetSummaryModel {
    std::string title;
    std::optional<std::string> badge;
    ZorvColor badgeColour;
    std::vector<ZorvSpendRowModel> rows;     // today, this month; empty without a budget
    std::optional<std::string> noBudgetText; // only without a budget
    std::vector<ZorvBudgetWarningModel> warnings;

    static ZorvBudgetSummaryModel make(const std::string& appName, const std::optional<ZorvAppBudgetStatus>& budget,
                                       const std::vector<ZorvBudgetWarning>& warnings, ZorvLanguage language);
    static ZorvSpendRowModel spendRow(const std::string& label, double spent, std::optional<double> limit,
                                      std::optional<double> ratio, bool exceeded, ZorvLanguage language);
    // Effective ratio × 100, halves away from zero, at most 999.
    static std::int64_t percent(double effectiveRatio);
};

} // namespace zorv
