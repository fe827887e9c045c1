/*
 * Holds the logic and the JSON mapping of the credits records: device sign-in, app budgets,
 * warnings, the account profile and the gateway's AI models. The `from_json` and `to_json` pairs
 * use the same keys, so a written record can be read back, and the nested records of a profile or
 * a models reply go through their own pairs. Amounts are kept as whole micros, millionths of a
 * dollar, and become credits only by division by the credit unit. `updatingBalance` goes the other
 * way and derives a new profile from a fresh amount, keeping available, held and total in step.
 */
#include "ZorvKitCloud/ZorvCreditsRecords.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvSaturatingMath.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/ZorvCreditsAddresses.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorv {

using text::lowercased;

namespace zjson = zorv::json;

// The complete address is tried first and the plain one is the fallback. An address that does not
// parse or lacks a private transport is passed over, so the result may be empty even though both
// fields are filled.
std::optional<ZorvURL> ZorvDeviceSignInStart::verificationPage() const {
    for (const auto* address : {&verificationURIComplete, &verificationURI}) {
        if (auto url = ZorvURL::parse(*address); url && url->isPrivateTransport()) {
            return url;
        }
    }
    return std::nullopt;
}

namespace {

// A ratio sent by the gateway wins over the computed one. Otherwise 30 spent of a limit of 120
// gives 0.25, and 150 of 100 gives 1.5, as nothing caps it at 1. A limit of zero or less gives no
// ratio, which also avoids a division by zero.
std::optional<double> ratio(const std::optional<double>& given, const std::optional<double>& limit, double spent) {
    if (given) {
        return given;
    }
    if (limit && *limit > 0) {
        return spent / *limit;
    }
    return std::nullopt;
}

// NaN and infinity are treated as not given, so `updatingBalance` can fall through to its other
// amount.
std::optional<double> finiteOrNone(std::optional<double> value) {
    if (value && !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

// Rounded half away from zero; amounts beyond the 64-bit range are held at its ends rather than
// wrapped.
std::int64_t roundedMicros(double amount) {
    double rounded = std::round(amount);
    // The bound is 2^63, which a double holds exactly, while the largest 64-bit integer, one less,
    // has no double of its own. The test therefore has to include equality, because casting 2^63
    // itself would be undefined. An infinite product is caught here too, but NaN would pass both
    // tests, so callers must keep it out.
    if (rounded >= 9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (rounded <= -9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(rounded);
}

} // namespace

std::optional<double> ZorvAppBudgetStatus::effectiveDailyRatio() const {
    return ratio(dailyRatio, dailyLimitCredits, spentTodayCredits);
}

std::optional<double> ZorvAppBudgetStatus::effectiveMonthlyRatio() const {
    return ratio(monthlyRatio, monthlyLimitCredits, spentMonthCredits);
}

// A limit of zero or less counts as no limit, the same rule that `ratio` follows.
bool ZorvAppBudgetStatus::hasAnyLimit() const {
    return (dailyLimitCredits && *dailyLimitCredits > 0) || (monthlyLimitCredits && *monthlyLimitCredits > 0);
}

// The identity is made of the content alone: two warnings with the same four values share an id,
// and a missing app gives the same id as an empty one. Kind "daily", severity "critical", no app
// and message "Stop" give "daily|critical||Stop".
std::string ZorvBudgetWarning::id() const {
    return kind + "|" + severity + "|" + app.value_or("") + "|" + message;
}

bool ZorvBudgetWarning::isCritical() const {
    // Compared in lower case, so "Critical" and "CRITICAL" count as well.
    return lowercased(severity) == "critical";
}

// Sets only the account site's address, the same default a reply without "portal_url" gets; the
// other fields keep the values of their declaration.
ZorvCreditAccountProfile ZorvCreditAccountProfile::empty() {
    ZorvCreditAccountProfile profile;
    profile.portalUrl = std::string(ZorvCreditsAddresses::defaultPortalURL);
    return profile;
}

double ZorvCreditAccountProfile::creditsAvailable() const {
    // Both sides become doubles so that fractions survive: 1,500 micros at a unit of 1,000 are 1.5
    // credits. The floor of 1 keeps a unit of zero, set by code rather than read from JSON, from
    // dividing by zero.
    return static_cast<double>(availableMicros) / static_cast<double>(std::max<std::int64_t>(creditUnitMicros, 1));
}

double ZorvCreditAccountProfile::creditsHeld() const {
    return static_cast<double>(heldMicros) / static_cast<double>(std::max<std::int64_t>(creditUnitMicros, 1));
}

double ZorvCreditAccountProfile::availableUSD() const {
    // Independent of the credit unit: 2,500,000 micros are 2.5 dollars whatever a credit is worth.
    return static_cast<double>(availableMicros) / 1'000'000.0;
}

// Returns a changed copy and leaves this profile as it is. Dollars take precedence when both
// amounts are given.
ZorvCreditAccountProfile ZorvCreditAccountProfile::updatingBalance(std::optional<double> usd,
                                                                   std::optional<double> credits) const {
    usd = finiteOrNone(usd);
    credits = finiteOrNone(credits);
    const std::int64_t unit = std::max<std::int64_t>(creditUnitMicros, 1);
    std::int64_t amount = 0;
    if (usd) {
        // 1.25 dollars become 1,250,000 micros; so do 1,250 credits at a unit of 1,000 in the
        // branch below.
        amount = roundedMicros(*usd * 1'000'000.0);
    } else if (credits) {
        amount = roundedMicros(*credits * static_cast<double>(unit));
    } else {
        // With no usable amount the copy is unchanged: neither the low-balance flag nor the unit
        // is worked out anew.
        return *this;
    }
    // A negative amount is held at zero, so an overdrawn account shows nothing available.
    amount = std::max<std::int64_t>(amount, 0);
    ZorvCreditAccountProfile updated = *this;
    updated.availableMicros = amount;
    // The new amount is what can be spent, so the held part is added on top: 1,250,000 available
    // and 250,000 held make 1,500,000. The addition saturates, since the amount may already sit at
    // the 64-bit maximum.
    updated.balanceMicros = saturatingAdd(amount, heldMicros);
    updated.creditUnitMicros = unit;
    const double threshold = lowBalanceThresholdCredits.value_or(2000);
    // 1,250,000 micros at a unit of 1,000 are 1,250 credits, below the default threshold of 2,000,
    // hence low; exactly 2,000 would not be. Zero is tested separately so that an empty account is
    // low even with a threshold of 0.
    updated.lowBalance = amount == 0 || static_cast<double>(amount) / static_cast<double>(unit) < threshold;
    return updated;
}

// No field has a default here: a sign-in cannot go on with part of these values.
void from_json(const nlohmann::json& json, ZorvDeviceSignInStart& value) {
    value.deviceCode = zjson::required<std::string>(json, "device_code");
    value.userCode = zjson::required<std::string>(json, "user_code");
    value.verificationURI = zjson::required<std::string>(json, "verification_uri");
    value.verificationURIComplete = zjson::required<std::string>(json, "verification_uri_complete");
    value.expiresIn = zjson::required<std::int64_t>(json, "expires_in");
    value.interval = zjson::required<std::int64_t>(json, "interval");
}

void to_json(nlohmann::json& json, const ZorvDeviceSignInStart& value) {
    json = {{"device_code", value.deviceCode},
            {"user_code", value.userCode},
            {"verification_uri", value.verificationURI},
            {"verification_uri_complete", value.verificationURIComplete},
            {"expires_in", value.expiresIn},
            {"interval", value.interval}};
}

void from_json(const nlohmann::json& json, ZorvAppBudgetStatus& value) {
    value.app = zjson::required<std::string>(json, "app");
    // Limits and ratios stay optional, so that "not set" differs from 0 and `ratio` knows when to
    // compute its own value. The amounts spent and the flags fall back to 0 and false.
    value.dailyLimitCredits = zjson::optional<double>(json, "daily_limit_credits");
    value.monthlyLimitCredits = zjson::optional<double>(json, "monthly_limit_credits");
    value.spentTodayCredits = zjson::valueOr<double>(json, "spent_today_credits", 0);
    value.spentMonthCredits = zjson::valueOr<double>(json, "spent_month_credits", 0);
    value.dailyRatio = zjson::optional<double>(json, "daily_ratio");
    value.monthlyRatio = zjson::optional<double>(json, "monthly_ratio");
    value.nearLimit = zjson::valueOr<bool>(json, "near_limit", false);
    value.exceeded = zjson::valueOr<bool>(json, "exceeded", false);
    value.lowBalanceThresholdCredits = zjson::optional<double>(json, "low_balance_threshold_credits");
}

void to_json(nlohmann::json& json, const ZorvAppBudgetStatus& value) {
    json = {{"app", value.app},
            {"spent_today_credits", value.spentTodayCredits},
            {"spent_month_credits", value.spentMonthCredits},
            {"near_limit", value.nearLimit},
            {"exceeded", value.exceeded}};
    // The optional fields have to come after the assignment above, which replaces the whole object
    // and would drop anything written earlier.
    zjson::writeOptional(json, "daily_limit_credits", value.dailyLimitCredits);
    zjson::writeOptional(json, "monthly_limit_credits", value.monthlyLimitCredits);
    zjson::writeOptional(json, "daily_ratio", value.dailyRatio);
    zjson::writeOptional(json, "monthly_ratio", value.monthlyRatio);
    zjson::writeOptional(json, "low_balance_threshold_credits", value.lowBalanceThresholdCredits);
}

void from_json(const nlohmann::json& json, ZorvBudgetWarning& value) {
    value.kind = zjson::required<std::string>(json, "kind");
    value.severity = zjson::required<std::string>(json, "severity");
    // A warning need not belong to an app; the other three fields are required.
    value.app = zjson::optional<std::string>(json, "app");
    value.message = zjson::required<std::string>(json, "message");
}

void to_json(nlohmann::json& json, const ZorvBudgetWarning& value) {
    json = {{"kind", value.kind}, {"severity", value.severity}, {"message", value.message}};
    zjson::writeOptional(json, "app", value.app);
}

void from_json(const nlohmann::json& json, ZorvCreditAccountProfile& value) {
    value.userId = zjson::optional<std::string>(json, "user_id");
    value.email = zjson::optional<std::string>(json, "email");
    value.name = zjson::optional<std::string>(json, "name");
    value.heldMicros = zjson::valueOr<std::int64_t>(json, "held_micros", 0);
    value.availableMicros = zjson::valueOr<std::int64_t>(json, "available_micros", 0);
    // Read after the two parts, which make up the balance when the gateway leaves it out.
    value.balanceMicros =
        zjson::valueOr<std::int64_t>(json, "balance_micros", saturatingAdd(value.heldMicros, value.availableMicros));
    // A missing unit reads as 1,000, and zero or a negative one is raised to 1, as a unit has to
    // be positive to divide by.
    value.creditUnitMicros = std::max<std::int64_t>(zjson::valueOr<std::int64_t>(json, "credit_unit_micros", 1000), 1);
    value.lowBalance = zjson::valueOr<bool>(json, "low_balance", false);
    value.portalUrl =
        zjson::valueOr<std::string>(json, "portal_url", std::string(ZorvCreditsAddresses::defaultPortalURL));
    value.lowBalanceThresholdCredits = zjson::optional<double>(json, "low_balance_threshold_credits");
    // The lists are optional rather than empty by default, which keeps a reply without budgets
    // apart from one with an empty list.
    value.appBudgets = zjson::optional<std::vector<ZorvAppBudgetStatus>>(json, "app_budgets");
    value.currentAppBudget = zjson::optional<ZorvAppBudgetStatus>(json, "current_app_budget");
    value.budgetWarnings = zjson::optional<std::vector<ZorvBudgetWarning>>(json, "budget_warnings");
}

// Writes the stored balance and unit as they are, so a profile changed by `updatingBalance` keeps
// its adjusted values when read back.
void to_json(nlohmann::json& json, const ZorvCreditAccountProfile& value) {
    json = {{"balance_micros", value.balanceMicros},     {"held_micros", value.heldMicros},
            {"available_micros", value.availableMicros}, {"credit_unit_micros", value.creditUnitMicros},
            {"low_balance", value.lowBalance},           {"portal_url", value.portalUrl}};
    zjson::writeOptional(json, "user_id", value.userId);
    zjson::writeOptional(json, "email", value.email);
    zjson::writeOptional(json, "name", value.name);
    zjson::writeOptional(json, "low_balance_threshold_credits", value.lowBalanceThresholdCredits);
    zjson::writeOptional(json, "app_budgets", value.appBudgets);
    zjson::writeOptional(json, "current_app_budget", value.currentAppBudget);
    zjson::writeOptional(json, "budget_warnings", value.budgetWarnings);
}

void from_json(const nlohmann::json& json, ZorvGatewayAIProvider& value) {
    value.id = zjson::required<std::string>(json, "id");
    value.name = zjson::required<std::string>(json, "name");
    value.description = zjson::required<std::string>(json, "description");
    value.status = zjson::required<std::string>(json, "status");
    value.priceMultiplier = zjson::required<double>(json, "price_multiplier");
    value.holdUSD = zjson::required<double>(json, "hold_usd");
    // Required like the rest, though the list itself may be empty.
    value.models = zjson::required<std::vector<std::string>>(json, "models");
}

void to_json(nlohmann::json& json, const ZorvGatewayAIProvider& value) {
    json = {{"id", value.id},
            {"name", value.name},
            {"description", value.description},
            {"status", value.status},
            {"price_multiplier", value.priceMultiplier},
            {"hold_usd", value.holdUSD},
            {"models", value.models}};
}

void from_json(const nlohmann::json& json, ZorvGatewayAIModelsResponse& value) {
    // Taken as sent, without the default or the floor of 1 that a profile's unit gets.
    value.creditUnitMicros = zjson::required<std::int64_t>(json, "credit_unit_micros");
    value.providers = zjson::required<std::vector<ZorvGatewayAIProvider>>(json, "providers");
    value.aliases = zjson::required<std::vector<std::string>>(json, "aliases");
}

void to_json(nlohmann::json& json, const ZorvGatewayAIModelsResponse& value) {
    json = {{"credit_unit_micros", value.creditUnitMicros}, {"providers", value.providers}, {"aliases", value.aliases}};
}

} // namespace zorv
