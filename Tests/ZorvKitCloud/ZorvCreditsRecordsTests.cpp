/*
 * Checks how gateway JSON becomes account, budget, device sign-in and model records, and what is
 * worked out from them: credits, ratios, low-balance flags and error texts. Three complete
 * documents serve as a starting point; a helper changes or removes one member in a copy, and
 * another tells whether the result still decodes, so a failure can be pinned on that member. The
 * other tests run tables of small documents or values with the expected result beside them. Texts
 * depend on a static language setting, which the last test sets and puts back to English.
 */
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKitCloud/ZorvCreditsError.hpp"
#include "ZorvKitCloud/ZorvCreditsRecords.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zorv;
using Json = nlohmann::json;

namespace {

// The mutation test walks the top level of this document, so a new member of the record is covered
// there only once it has been added here with a value that is not null.
const Json fullProfile = Json::parse(R"({
  "user_id": "u1", "email": "a@b.c", "name": "Ada",
  "balance_micros": 5000, "held_micros": 1000, "available_micros": 4000, "credit_unit_micros": 500,
  "low_balance": true, "portal_url": "https://portal.example", "low_balance_threshold_credits": 3.5,
  "app_budgets": [{"app": "ZorvKill", "daily_limit_credits": 10}],
  "current_app_budget": {"app": "ZorvKill", "spent_today_credits": 2, "near_limit": true},
  "budget_warnings": [{"kind": "low", "severity": "warning", "message": "Low", "app": "ZorvKill"}]
})");

// Each of these members is required; the mutation test removes them one at a time and expects
// decoding to fail.
const Json fullDeviceStart = Json::parse(R"({"device_code": "d", "user_code": "U-1", "verification_uri": "https://v",
  "verification_uri_complete": "https://v?c=U-1", "expires_in": 600, "interval": 5})");

// The unit of 0 is deliberate: a model list keeps it as 0, whereas an account profile raises it to
// 1.
const Json fullModels = Json::parse(R"({"credit_unit_micros": 0, "aliases": ["fast"], "providers": [
  {"id": "p", "name": "P", "description": "d", "status": "up", "price_multiplier": 1.5, "hold_usd": 0.2,
   "models": ["m1"]}]})");

// Sets `pointer` in a copy of `document` to `value` (null removes the member instead when `remove`).
Json mutated(const Json& document, const std::string& pointer, const Json& value, bool remove = false) {
    Json copy = document;
    Json::json_pointer where(pointer);
    if (remove) {
        // Removal goes through the parent and erases by key, so the pointer has to end in an
        // object member: "/providers/0/id" erases "id" from the first provider.
        copy[where.parent_pointer()].erase(where.back());
    } else {
        // Assigning null leaves the member in place with a null value, which is a different
        // document from one without it.
        copy[where] = value;
    }
    return copy;
}

template <class T> bool decodes(const Json& document) {
    return json::decode<T>(document).has_value();
}

} // namespace

TEST(ZorvCreditsRecords, AnEmptyProfileDecodesToTheDefaults) {
    auto profile = json::read<ZorvCreditAccountProfile>(Json::object());
    EXPECT_EQ(profile, ZorvCreditAccountProfile::empty());
    EXPECT_EQ(profile.creditUnitMicros, 1000);
    EXPECT_EQ(profile.portalUrl, "https://vantorel.com");
    EXPECT_FALSE(profile.lowBalance);
    // Lists and nested records that are missing stay empty optionals; they do not turn into empty
    // lists or default records.
    EXPECT_FALSE(profile.appBudgets || profile.currentAppBudget || profile.budgetWarnings || profile.userId);
    EXPECT_EQ(profile.creditsAvailable(), 0);
}

TEST(ZorvCreditsRecords, AFullProfileDecodesEveryMember) {
    auto profile = json::read<ZorvCreditAccountProfile>(fullProfile);
    EXPECT_EQ(profile.userId, "u1");
    EXPECT_EQ(profile.balanceMicros, 5000);
    EXPECT_EQ(profile.creditUnitMicros, 500);
    // Credits are micros divided by the unit: 4000 / 500 = 8 available and 1000 / 500 = 2 held.
    // Dollars ignore the unit and divide by a million: 4000 / 1000000 = 0.004.
    EXPECT_EQ(profile.creditsAvailable(), 8);
    EXPECT_EQ(profile.creditsHeld(), 2);
    EXPECT_DOUBLE_EQ(profile.availableUSD(), 0.004);
    ASSERT_TRUE(profile.currentAppBudget);
    EXPECT_TRUE(profile.currentAppBudget->nearLimit);
    ASSERT_TRUE(profile.budgetWarnings);
    // The id joins kind, severity, app and message in that order.
    EXPECT_EQ(profile.budgetWarnings->front().id(), "low|warning|ZorvKill|Low");
    // Encoding and decoding again gives the same record.
    EXPECT_EQ(json::read<ZorvCreditAccountProfile>(Json(profile)), profile);
}

TEST(ZorvCreditsRecords, BalanceAndCreditUnitRules) {
    struct Case {
        const char* document;
        std::int64_t balance;
        std::int64_t unit;
    };
    // Without a balance, the sum of held and available is used: 300 + 700 = 1000. A balance that
    // is given wins even when it disagrees with the sum, as the 5 does. A unit below 1 is raised
    // to 1, so that dividing by it is always possible. A whole number written as 3.0 is accepted
    // as 3.
    const Case cases[] = {
        {R"({"held_micros": 300, "available_micros": 700})", 1000, 1000},
        {R"({"held_micros": 300, "available_micros": 700, "balance_micros": 5})", 5, 1000},
        {R"({"credit_unit_micros": 0})", 0, 1},
        {R"({"credit_unit_micros": -7})", 0, 1},
        {R"({"credit_unit_micros": 1})", 0, 1},
        {R"({"credit_unit_micros": 3.0})", 0, 3},
        // A sum beyond the 64-bit range is held at its end, never wrapped.
        {R"({"held_micros": 9223372036854775807, "available_micros": 5})", std::numeric_limits<std::int64_t>::max(),
         1000},
    };
    for (const auto& c : cases) {
        auto profile = json::read<ZorvCreditAccountProfile>(Json::parse(c.document));
        EXPECT_EQ(profile.balanceMicros, c.balance) << c.document;
        EXPECT_EQ(profile.creditUnitMicros, c.unit) << c.document;
    }
}

// Every member of a record, given a value of the wrong JSON type, fails the whole record; so does a
// required member left out, and a nested record that fails.
TEST(ZorvCreditsRecords, AMutatedMemberFailsTheWholeRecord) {
    // The untouched documents have to decode first. Otherwise the checks below, which expect a
    // failure, would pass whatever the mutation did. ASSERT stops the test in that case.
    ASSERT_TRUE(decodes<ZorvCreditAccountProfile>(fullProfile));
    ASSERT_TRUE(decodes<ZorvDeviceSignInStart>(fullDeviceStart));
    ASSERT_TRUE(decodes<ZorvGatewayAIModelsResponse>(fullModels));
    for (const auto& [key, value] : fullProfile.items()) {
        // Strings are replaced with a number and everything else with text, so the new value never
        // has the right type by accident.
        const Json wrong = value.is_string() ? Json(12) : Json("text");
        EXPECT_FALSE(decodes<ZorvCreditAccountProfile>(mutated(fullProfile, "/" + key, wrong))) << key;
    }
    for (const auto& [key, value] : fullDeviceStart.items()) {
        const Json wrong = value.is_string() ? Json(12) : Json("5");
        EXPECT_FALSE(decodes<ZorvDeviceSignInStart>(mutated(fullDeviceStart, "/" + key, wrong))) << key;
        // The braces only fill the value parameter, which is not used when a member is removed.
        EXPECT_FALSE(decodes<ZorvDeviceSignInStart>(mutated(fullDeviceStart, "/" + key, {}, true))) << key;
    }
    for (const auto& [key, value] : fullModels["providers"][0].items()) {
        const Json wrong = value.is_string() ? Json(12) : Json("x");
        EXPECT_FALSE(decodes<ZorvGatewayAIModelsResponse>(mutated(fullModels, "/providers/0/" + key, wrong))) << key;
        EXPECT_FALSE(decodes<ZorvGatewayAIModelsResponse>(mutated(fullModels, "/providers/0/" + key, {}, true))) << key;
    }
    // Null counts as absent, so it fails where the member is required, such as a budget's app. For
    // an optional member it takes a value of the wrong type to fail. The budget and warning rows
    // also show that one bad nested record fails the profile around it.
    const std::pair<const char*, Json> nested[] = {
        {"/app_budgets/0/app", nullptr},                   // a budget without its app
        {"/current_app_budget/daily_limit_credits", "10"}, // a limit as text
        {"/current_app_budget/near_limit", 1},             // a number for a flag
        {"/budget_warnings/0/severity", nullptr},          // a warning without severity
        {"/budget_warnings/0/app", false},                 // an optional member of the wrong type
        {"/balance_micros", 1.5},                          // a fraction for micros
        {"/app_budgets", Json::object()},                  // an object for a list
    };
    for (const auto& [pointer, value] : nested) {
        EXPECT_FALSE(decodes<ZorvCreditAccountProfile>(mutated(fullProfile, pointer, value))) << pointer;
    }
    // One element of the wrong type fails the list and with it the whole reply.
    EXPECT_FALSE(decodes<ZorvGatewayAIModelsResponse>(mutated(fullModels, "/aliases/0", 3)));
    EXPECT_FALSE(decodes<ZorvCreditAccountProfile>(Json::array()));
}

TEST(ZorvCreditsRecords, NullCountsAsAbsent) {
    // Null leaves a flag false and a limit empty, and a member the record does not know is skipped
    // without an error.
    auto budget = json::read<ZorvAppBudgetStatus>(Json::parse(R"({"app": "A", "near_limit": null,
        "daily_limit_credits": null, "unknown": [1]})"));
    EXPECT_FALSE(budget.nearLimit);
    EXPECT_FALSE(budget.dailyLimitCredits);
    // The same rule seen from the other side: a required member that is null fails the record.
    EXPECT_FALSE(decodes<ZorvDeviceSignInStart>(mutated(fullDeviceStart, "/interval", nullptr)));
    EXPECT_TRUE(json::read<ZorvGatewayAIModelsResponse>(fullModels).creditUnitMicros == 0); // taken unchanged
}

TEST(ZorvCreditsRecords, BudgetRatiosAndLimits) {
    struct Case {
        const char* document;
        std::optional<double> daily;
        bool hasAnyLimit;
    };
    // The ratio is spent divided by limit, 40 / 50 = 0.8, unless the document brings its own, as
    // with 0.1. A limit of zero or less counts as no limit, which also keeps zero out of the
    // division. The last row has a limit but no spending: it counts as limited, and its daily
    // ratio is empty because only the month is set.
    const Case cases[] = {
        {R"({"app": "A"})", std::nullopt, false},
        {R"({"app": "A", "daily_limit_credits": 50, "spent_today_credits": 40})", 0.8, true},
        {R"({"app": "A", "daily_limit_credits": 50, "spent_today_credits": 40, "daily_ratio": 0.1})", 0.1, true},
        {R"({"app": "A", "daily_limit_credits": 0, "spent_today_credits": 4})", std::nullopt, false},
        {R"({"app": "A", "monthly_limit_credits": -1})", std::nullopt, false},
        {R"({"app": "A", "monthly_limit_credits": 2})", std::nullopt, true},
    };
    for (const auto& c : cases) {
        auto budget = json::read<ZorvAppBudgetStatus>(Json::parse(c.document));
        EXPECT_EQ(budget.effectiveDailyRatio(), c.daily) << c.document;
        EXPECT_EQ(budget.hasAnyLimit(), c.hasAnyLimit) << c.document;
    }
    auto monthly = json::read<ZorvAppBudgetStatus>(
        Json::parse(R"({"app": "A", "monthly_limit_credits": 100, "spent_month_credits": 25})"));
    EXPECT_EQ(monthly.effectiveMonthlyRatio(), 0.25);
}

TEST(ZorvCreditsRecords, WarningSeverity) {
    // Letter case does not matter, but the whole word has to match: "critical!" is not critical.
    for (const char* severity : {"critical", "CRITICAL", "Critical"}) {
        EXPECT_TRUE((ZorvBudgetWarning{"k", severity, std::nullopt, "m"}.isCritical())) << severity;
    }
    for (const char* severity : {"warning", "critical!", ""}) {
        EXPECT_FALSE((ZorvBudgetWarning{"k", severity, std::nullopt, "m"}.isCritical())) << severity;
    }
    // A missing app leaves its place empty between two separators, so the message stays in fourth
    // position.
    EXPECT_EQ((ZorvBudgetWarning{"k", "s", std::nullopt, "m"}.id()), "k|s||m");
}

TEST(ZorvCreditsRecords, UpdatingBalance) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<double> usd;
        std::optional<double> credits;
        std::optional<double> threshold;
        std::int64_t available;
        bool low;
    };
    // A dollar amount comes first; credits are used when it is missing or not finite, so {nan, 7}
    // gives 7 * 1000 = 7000 micros. Dollars are multiplied by a million and rounded: 0.0000005 is
    // half a micro and becomes 1. Negative amounts end at 0 and 1e30 at the 64-bit maximum. As for
    // the flag, 1.5 dollars are 1500 credits: low under the default threshold, but not under a
    // threshold of 1000.
    const Case cases[] = {
        {2.5, std::nullopt, std::nullopt, 2'500'000, false},
        {1.5, std::nullopt, std::nullopt, 1'500'000, true},
        {1.5, std::nullopt, 1000, 1'500'000, false},
        {0.0000005, std::nullopt, std::nullopt, 1, true},
        {-3, std::nullopt, std::nullopt, 0, true},
        {2.5, 7, std::nullopt, 2'500'000, false},
        {nan, 7, std::nullopt, 7000, true},
        {std::nullopt, 7, std::nullopt, 7000, true},
        {1e30, std::nullopt, std::nullopt, std::numeric_limits<std::int64_t>::max(), false},
    };
    ZorvCreditAccountProfile base = ZorvCreditAccountProfile::empty();
    // A held amount other than zero shows that an update leaves it alone and adds it to the
    // balance: 2500000 + 10 below.
    base.heldMicros = 10;
    for (const auto& c : cases) {
        auto profile = base;
        profile.lowBalanceThresholdCredits = c.threshold;
        auto updated = profile.updatingBalance(c.usd, c.credits);
        EXPECT_EQ(updated.availableMicros, c.available);
        EXPECT_EQ(updated.lowBalance, c.low);
        EXPECT_EQ(updated.heldMicros, 10);
    }
    // Neither value is finite, so there is nothing to apply and the profile comes back as it was,
    // low-balance flag included.
    auto unchanged = base.updatingBalance(nan, inf);
    EXPECT_EQ(unchanged, base);
    EXPECT_EQ(base.updatingBalance(2.5, std::nullopt).balanceMicros, 2'500'010);
    // A unit below 1 is taken as 1, and stored so.
    auto zeroUnit = base;
    zeroUnit.creditUnitMicros = 0;
    // Without a new amount nothing is recalculated, so even the unit of 0 stays. With 7 credits
    // the unit is first raised to 1, which gives 7 * 1 = 7 micros.
    EXPECT_EQ(zeroUnit.updatingBalance(std::nullopt, std::nullopt).creditUnitMicros, 0);
    auto clamped = zeroUnit.updatingBalance(std::nullopt, 7);
    EXPECT_EQ(clamped.availableMicros, 7);
    EXPECT_EQ(clamped.creditUnitMicros, 1);
}

TEST(ZorvCreditsError, Descriptions) {
    ZorvLanguage::setCurrent(ZorvLanguage::en);
    EXPECT_EQ(ZorvCreditsError::serverError(503, "down").errorDescription(), "HTTP 503: down");
    // The text of a failed sign-in is passed through as it is, even when it is not in the current
    // language.
    EXPECT_EQ(ZorvCreditsError::signInFailed("Türkçe metin").errorDescription(), "Türkçe metin");
    EXPECT_EQ(ZorvCreditsError::notSignedIn().errorDescription(),
              "Connect your vantorel.com account first to use Vantorel Credits.");
    // The error carries a number, but its text does not show it.
    EXPECT_EQ(ZorvCreditsError::insufficientCredits(5).errorDescription().find('5'), std::string::npos);
    ZorvLanguage::setCurrent(ZorvLanguage::tr);
    // This text has no translated part and reads the same in both languages.
    EXPECT_EQ(ZorvCreditsError::serverError(503, "down").errorDescription(), "HTTP 503: down");
    EXPECT_EQ(ZorvCreditsError::signInCancelled().errorDescription(), "Hesap bağlantısı iptal edildi.");
    EXPECT_EQ(ZorvCreditsError::unauthorized().errorDescription(),
              "Vantorel oturumunuzun süresi doldu. Lütfen vantorel.com hesabınızı yeniden bağlayın.");
    // The setting outlives the test, so it is put back for whatever runs next in the same process.
    ZorvLanguage::setCurrent(ZorvLanguage::en);
}
