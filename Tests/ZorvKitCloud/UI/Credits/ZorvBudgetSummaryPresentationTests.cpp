/*
 * Pins the numbers, colours and texts of the budget summary. Progress width is computed from a
 * ratio, spendRow turns one period's spending into a line, and make assembles title, badge, rows,
 * warnings and the sentence shown when no budget exists. The tests compare plain model values, so
 * no widget is drawn; the tints are compared with the shared ZorvGlassTokens colours.
 */
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvBudgetSummaryPresentation.hpp"

#include <gtest/gtest.h>

using namespace zorv;

namespace {

// The monthly side is fixed at 30 of 300 with no ratio given, so every status built here has a
// second line at 10% that stays well below its cap.
ZorvAppBudgetStatus budget(std::optional<double> daily, double spentToday, std::optional<double> dailyRatio = {}) {
    ZorvAppBudgetStatus status;
    status.app = "ZorvKill";
    status.dailyLimitCredits = daily;
    status.spentTodayCredits = spentToday;
    status.dailyRatio = dailyRatio;
    status.monthlyLimitCredits = 300;
    status.spentMonthCredits = 30;
    return status;
}

} // namespace

TEST(ZorvCompactProgressGeometry, ClampsAndKeepsASliver) {
    struct Case {
        double ratio;
        double width;
        double fill;
    };
    // Ratios are clamped to 0 through 1, so -3 draws nothing and 7 fills all 200. Any spending
    // stays visible: 0.001 of 200 would be 0.2 wide and is raised to 4, but a ratio of exactly 0
    // gets no sliver.
    for (const auto& c :
         std::vector<Case>{{-3, 200, 0}, {0, 200, 0}, {7, 200, 200}, {0.5, 200, 100}, {0.001, 200, 4}}) {
        EXPECT_DOUBLE_EQ(ZorvCompactProgressGeometry::fillWidth(c.ratio, c.width), c.fill) << c.ratio;
    }
}

TEST(ZorvBudgetSummaryModel, PeriodLinesFollowTheirRatioAndLimit) {
    struct Case {
        double spent;
        std::optional<double> limit;
        std::optional<double> ratio;
        bool exceeded;
        bool hasLimit;
        std::int64_t percent;
        ZorvColor tint;
        std::string text;
    };
    // With no ratio given, it is spent divided by limit: 12.5 / 50 is 25%. The tint is still
    // success at 79%, warning at 80% and danger at 100%. The percentage is rounded, so 0.125 shows
    // as 13%, and is held at 999, so a ratio of 12 does not print 1200%. The exceeded flag forces
    // danger even at 10%. A missing, zero or negative limit all read as no cap.
    const std::vector<Case> cases = {
        {12.5, 50, std::nullopt, false, true, 25, ZorvGlassTokens::success, "12.5 / 50 cr (25%)"},
        {40, 50, std::nullopt, false, true, 80, ZorvGlassTokens::warning, "40 / 50 cr (80%)"},
        {1, 100, 0.79, false, true, 79, ZorvGlassTokens::success, "1 / 100 cr (79%)"},
        // The gateway's ratio wins over spent divided by limit.
        {1, 100, 1.0, false, true, 100, ZorvGlassTokens::danger, "1 / 100 cr (100%)"},
        {1, 100, 12, false, true, 999, ZorvGlassTokens::danger, "1 / 100 cr (999%)"},
        {1, 100, 1.5, false, true, 150, ZorvGlassTokens::danger, "1 / 100 cr (150%)"},
        {1, 100, 0.125, false, true, 13, ZorvGlassTokens::success, "1 / 100 cr (13%)"},
        {1, 100, 0.001, false, true, 0, ZorvGlassTokens::success, "1 / 100 cr (0%)"},
        {1, 100, 0.1, true, true, 10, ZorvGlassTokens::danger, "1 / 100 cr (10%)"},
        {7, std::nullopt, std::nullopt, false, false, 0, ZorvGlassTokens::success, "7 cr · No cap"},
        {7, 0, std::nullopt, false, false, 0, ZorvGlassTokens::success, "7 cr · No cap"},
        {7, -5, std::nullopt, false, false, 0, ZorvGlassTokens::success, "7 cr · No cap"},
    };
    for (const auto& c : cases) {
        const auto row =
            ZorvBudgetSummaryModel::spendRow("Today", c.spent, c.limit, c.ratio, c.exceeded, ZorvLanguage::en);
        EXPECT_EQ(row.hasLimit, c.hasLimit) << c.text;
        EXPECT_EQ(row.barTint, c.tint) << c.text;
        EXPECT_EQ(row.valueText, c.text);
        // Without a limit there is no meaningful percentage, so it is left unchecked for those
        // cases.
        if (c.hasLimit) {
            EXPECT_EQ(row.percent, c.percent) << c.text;
        }
    }
    // Turkish changes the decimal mark and the unit as well as the words.
    EXPECT_EQ(
        ZorvBudgetSummaryModel::spendRow("Bugün", 12.5, std::nullopt, std::nullopt, false, ZorvLanguage::tr).valueText,
        "12,5 kr · Limitsiz");
}

TEST(ZorvBudgetSummaryModel, HeaderBadgeNoBudgetSentenceAndWarnings) {
    // Severity is compared without regard to case, so "CRITICAL" and "Critical" both get the
    // octagon and danger. Everything else here, including an empty severity, falls back to the
    // triangle and warning.
    const std::vector<ZorvBudgetWarning> warnings = {{"cap", "CRITICAL", "ZorvKill", "Spent out"},
                                                     {"cap", "Critical", std::nullopt, "Also out"},
                                                     {"low", "info", std::nullopt, "Low"},
                                                     {"low", "", std::nullopt, "Empty severity"}};
    // Warnings are shown even when no budget status exists; the rows and the badge need one.
    const auto none = ZorvBudgetSummaryModel::make("ZorvKill", std::nullopt, warnings, ZorvLanguage::en);
    EXPECT_EQ(none.title, "ZorvKill Spending");
    EXPECT_FALSE(none.badge);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.noBudgetText, "No spending cap configured for ZorvKill yet.");
    ASSERT_EQ(none.warnings.size(), 4u);
    EXPECT_EQ(none.warnings[0].symbol, "exclamationmark.octagon.fill");
    EXPECT_EQ(none.warnings[1].colour, ZorvGlassTokens::danger);
    EXPECT_EQ(none.warnings[2].symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(none.warnings[3].colour, ZorvGlassTokens::warning);
    // The id joins the warning's fields as received, with the severity's case kept, so warnings
    // that differ in any of them stay distinct.
    EXPECT_EQ(none.warnings[0].id, "cap|CRITICAL|ZorvKill|Spent out");

    // Both flags are set on purpose: the badge must pick exceeded over near limit.
    auto status = budget(std::nullopt, 4);
    status.exceeded = true;
    status.nearLimit = true;
    const auto model = ZorvBudgetSummaryModel::make("ZorvKill", status, {}, ZorvLanguage::tr);
    EXPECT_EQ(model.title, "ZorvKill Harcaması");
    EXPECT_EQ(model.badge, "Limit Doldu");
    ASSERT_EQ(model.rows.size(), 2u);
    EXPECT_EQ(model.rows[0].label, "Bugün");
    // The daily line is kept without a cap, so there are two rows whatever limits are set.
    EXPECT_FALSE(model.rows[0].hasLimit);
    EXPECT_EQ(model.rows[1].label, "Bu Ay");
    EXPECT_TRUE(model.rows[1].hasLimit);
    // Exceeded marks only a line whose own ratio reached 1.
    EXPECT_EQ(model.rows[1].barTint, ZorvGlassTokens::success);
    // Any status at all suppresses the sentence, so it never appears together with the rows.
    EXPECT_EQ(ZorvBudgetSummaryModel::make("A", budget(10, 1), {}, ZorvLanguage::tr).noBudgetText, std::nullopt);

    // nearLimit is still true from above, so lowering exceeded lets the second badge through.
    status.exceeded = false;
    EXPECT_EQ(ZorvBudgetSummaryModel::make("A", status, {}, ZorvLanguage::en).badge, "Near Cap");
    EXPECT_EQ(ZorvBudgetSummaryModel::make("A", std::nullopt, {}, ZorvLanguage::tr).noBudgetText,
              "A için henüz harcama limiti tanımlanmadı.");
}
