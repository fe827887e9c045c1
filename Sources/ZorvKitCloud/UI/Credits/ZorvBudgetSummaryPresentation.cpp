/*
 * Turns an app's budget record and the account's warnings into finished texts, colours and ratios,
 * so that the widgets only have to draw them. make builds the whole model and calls spendRow for
 * each period, which in turn calls percent for the figure in brackets. Ratios stay unclamped in
 * the model, so an overspent row can read 125%; the geometry functions clamp them only when the
 * bar is painted.
 */
#include "ZorvKitCloud/UI/Credits/ZorvBudgetSummaryPresentation.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsUIFormatter.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsViewCommon.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorv {

// The negated test also catches NaN, which fails every ordered comparison and so yields 0 here.
double ZorvCompactProgressGeometry::clampedRatio(double ratio) {
    if (!(ratio > 0)) {
        return 0;
    }
    return std::min(ratio, 1.0);
}

// Keeps small spending visible: with 120 available, a ratio of 0.01 would give 1.2 and is raised
// to 4, while 0.5 gives 60. A ratio of 0 has no minimum and stays at 0.
double ZorvCompactProgressGeometry::fillWidth(double ratio, double availableWidth) {
    const double clamped = clampedRatio(ratio);
    const double minimum = clamped > 0 ? 4.0 : 0.0;
    return std::max(clamped * availableWidth, minimum);
}

// Examples: 0.125 gives 12.5 and rounds to 13; a ratio of 12 gives 1200 and is held at 999.
std::int64_t ZorvBudgetSummaryModel::percent(double effectiveRatio) {
    const double value = std::round(effectiveRatio * 100);
    // True for NaN as well as for hugely negative values. Neither may reach the cast below, since
    // converting a double that does not fit the integer type is undefined.
    if (!(value > -9.0e18)) {
        return std::numeric_limits<std::int64_t>::min();
    }
    // The upper bound is applied while the value is still a double, so infinity becomes 999 before
    // the conversion.
    return std::min<std::int64_t>(static_cast<std::int64_t>(std::min(value, 999.0)), 999);
}

ZorvSpendRowModel ZorvBudgetSummaryModel::spendRow(const std::string& label, double spent, std::optional<double> limit,
                                                   std::optional<double> ratio, bool exceeded, ZorvLanguage language) {
    ZorvSpendRowModel row;
    row.label = label;
    row.hasLimit = limit && *limit > 0;
    // A ratio supplied by the record wins over one computed here. Without it, 30 spent of 40 gives
    // 0.75; with no limit above 0 the result is 0, which also avoids dividing by zero.
    row.effectiveRatio = ratio ? *ratio : (row.hasLimit ? spent / *limit : 0);
    const std::string unit = ZorvCreditsViewCommon::text("cr", "kr", language);
    const std::string spentText = ZorvCreditsUIFormatter::formatCredits(spent, language);
    if (row.hasLimit) {
        row.percent = percent(row.effectiveRatio);
        row.valueText = spentText + " / " + ZorvCreditsUIFormatter::formatCredits(*limit, language) + " " + unit +
                        " (" + std::to_string(row.percent) + "%)";
    } else {
        row.valueText = spentText + " " + unit + " · " + ZorvCreditsViewCommon::text("No cap", "Limitsiz", language);
    }
    // The tint follows the exact ratio and not the rounded percentage: 0.996 reads as 100% but is
    // still tinted as a warning, because it is below 1.
    if (row.effectiveRatio >= 1 || exceeded) {
        row.barTint = ZorvGlassTokens::danger;
    } else if (row.effectiveRatio >= 0.8) {
        row.barTint = ZorvGlassTokens::warning;
    } else {
        row.barTint = ZorvGlassTokens::success;
    }
    return row;
}

ZorvBudgetSummaryModel ZorvBudgetSummaryModel::make(const std::string& appName,
                                                    const std::optional<ZorvAppBudgetStatus>& budget,
                                                    const std::vector<ZorvBudgetWarning>& warnings,
                                                    ZorvLanguage language) {
    auto t = [language](std::string_view en, std::string_view tr) {
        return ZorvCreditsViewCommon::text(en, tr, language);
    };
    ZorvBudgetSummaryModel model;
    model.title = appName + t(" Spending", " Harcaması");
    if (budget) {
        // Exceeded is tested first, so a budget with both flags set shows only the stronger badge.
        if (budget->exceeded) {
            model.badge = t("Cap Reached", "Limit Doldu");
            model.badgeColour = ZorvGlassTokens::danger;
        } else if (budget->nearLimit) {
            model.badge = t("Near Cap", "Limite Yakın");
            model.badgeColour = ZorvGlassTokens::warning;
        }
        auto line = [&](std::string label, double spent, std::optional<double> limit, std::optional<double> ratio) {
            // The exceeded flag belongs to the whole budget, so it is passed on only for a period
            // that has itself reached its cap. With 50 of 40 spent today and 100 of 400 this
            // month, the first row is red and the second, at 0.25, stays green.
            const bool hasLimit = limit && *limit > 0;
            const double effective = ratio ? *ratio : (hasLimit ? spent / *limit : 0);
            return spendRow(label, spent, limit, ratio, budget->exceeded && effective >= 1, language);
        };
        model.rows.push_back(
            line(t("Today", "Bugün"), budget->spentTodayCredits, budget->dailyLimitCredits, budget->dailyRatio));
        model.rows.push_back(line(t("This Month", "Bu Ay"), budget->spentMonthCredits, budget->monthlyLimitCredits,
                                  budget->monthlyRatio));
    } else {
        model.noBudgetText = t("No spending cap configured for " + appName + " yet.",
                               appName + " için henüz harcama limiti tanımlanmadı.");
    }
    // Warnings are added whether or not there is a budget, in the order they were given.
    for (const auto& warning : warnings) {
        ZorvBudgetWarningModel row;
        row.id = warning.id();
        row.message = warning.message;
        row.critical = warning.isCritical();
        row.symbol = row.critical ? "exclamationmark.octagon.fill" : "exclamationmark.triangle.fill";
        row.colour = row.critical ? ZorvGlassTokens::danger : ZorvGlassTokens::warning;
        model.warnings.push_back(row);
    }
    return model;
}

} // namespace zorv
