#pragma once

#include "ZorvKit/System/ZorvURL.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zorv {

// The values exchanged with the maker's credits gateway. Balances are whole micros (millionths of a
// US dollar); limits, amounts spent and thresholds are floating-point credits, one credit being the
// profile's `creditUnitMicros` micros.
//
// Decoding is strict: a member present with the wrong JSON type fails the whole record (and a nested
// record that fails fails its parent), JSON null counts as absent, unknown members are ignored. A
// failure throws `json::JsonReadError`.

// The start of a device-code sign-in (the members of an RFC 8628 device authorization reply).
struct ZorvDeviceSignInStart {
    std::string deviceCode;
    std::string userCode;
    std::string verificationURI;
    std::string verificationURIComplete;
    std::int64_t expiresIn = 0; // seconds
    std::int64_t interval = 0;  // seconds

    bool operator==(const ZorvDeviceSignInStart&) const = default;

    // The page the user approves the code on: the complete verification address when it is an https
    // URL (or http to this machine), else the plain one when that is; none otherwise. The gateway
    // names these pages, so nothing else is ever handed to the browser.
    std::optional<ZorvURL> verificationPage() const;
};

// The outcome of one device-code poll.
struct ZorvDevicePollResult {
    enum class Kind { approved, pending, slowDown, denied, expired };
    Kind kind = Kind::pending;
    std::string token; // only for `approved`

    static ZorvDevicePollResult approved(std::string token) { return {Kind::approved, std::move(token)}; }
    static ZorvDevicePollResult pending() { return {Kind::pending, {}}; }
    static ZorvDevicePollResult slowDown() { return {Kind::slowDown, {}}; }
    static ZorvDevicePollResult denied() { return {Kind::denied, {}}; }
    static ZorvDevicePollResult expired() { return {Kind::expired, {}}; }

    bool operator==(const ZorvDevicePollResult&) const = default;
};

// The spending limits of one app and what it has spent, in credits.
struct ZorvAppBudgetStatus {
    std::string app;
    std::optional<double> dailyLimitCredits;
    std::optional<double> monthlyLimitCredits;
    double spentTodayCredits = 0;
    double spentMonthCredits = 0;
    std::optional<double> dailyRatio;
    std::optional<double> monthlyRatio;
    bool nearLimit = false;
    bool exceeded = false;
    std::optional<double> lowBalanceThresholdCredits;

    const std::string& id() const { return app; }
    // The gateway's ratio, else spent over a limit above 0, else none.
    std::optional<double> effectiveDailyRatio() const;
    std::optional<double> effectiveMonthlyRatio() const;
    // A limit of 0 or below counts as none.
    bool hasAnyLimit() const;

    bool operator==(const ZorvAppBudgetStatus&) const = default;
};

// A warning the gateway raises about the account or one app.
struct ZorvBudgetWarning {
    std::string kind;
    std::string severity;
    std::optional<std::string> app;
    std::string message;

    // kind|severity|app|message, the app empty when absent.
    std::string id() const;
    // Severity "critical" in any letter case.
    bool isCritical() const;

    bool operator==(const ZorvBudgetWarning&) const = default;
};

// The health level the credits store derives for the current app.
enum class ZorvCreditsHealthStatus { disconnected, healthy, warning, critical };

// The signed-in account.
struct ZorvCreditAccountProfile {
    std::optional<std::string> userId;
    std::optional<std::string> email;
    std::optional<std::string> name;
    std::int64_t balanceMicros = 0;
    std::int64_t heldMicros = 0;
    std::int64_t availableMicros = 0;
    std::int64_t creditUnitMicros = 1000;
    bool lowBalance = false;
    std::string portalUrl;
    std::optional<double> lowBalanceThresholdCredits;
    std::optional<std::vector<ZorvAppBudgetStatus>> appBudgets;
    std::optional<ZorvAppBudgetStatus> currentAppBudget;
    std::optional<std::vector<ZorvBudgetWarning>> budgetWarnings;

    // What an empty JSON object decodes to.
    static ZorvCreditAccountProfile empty();

    double creditsAvailable() const;
    double creditsHeld() const;
    double availableUSD() const;

    // The profile with a live balance applied: `availableUSD` wins over `creditsAvailable`; a value
    // that is not finite counts as absent; with neither, the profile unchanged.
    ZorvCreditAccountProfile updatingBalance(std::optional<double> availableUSD,
                                             std::optional<double> creditsAvailable) const;

    bool operator==(const ZorvCreditAccountProfile&) const = default;
};

// One AI provider the gateway offers.
struct ZorvGatewayAIProvider {
    std::string id;
    std::string name;
    std::string description;
    std::string status;
    double priceMultiplier = 0;
    double holdUSD = 0;
    std::vector<std::string> models;

    bool operator==(const ZorvGatewayAIProvider&) const = default;
};

// The gateway's list of AI providers and model aliases.
struct ZorvGatewayAIModelsResponse {
    std::int64_t creditUnitMicros = 0; // as sent, not clamped
    std::vector<ZorvGatewayAIProvider> providers;
    std::vector<std::string> aliases;

    bool operator==(const ZorvGatewayAIModelsResponse&) const = default;
};

void from_json(const nlohmann::json& json, ZorvDeviceSignInStart& value);
void to_json(nlohmann::json& json, const ZorvDeviceSignInStart& value);
void from_json(const nlohmann::json& json, ZorvAppBudgetStatus& value);
void to_json(nlohmann::json& json, const ZorvAppBudgetStatus& value);
void from_json(const nlohmann::json& json, ZorvBudgetWarning& value);
void to_json(nlohmann::json& json, const ZorvBudgetWarning& value);
void from_json(const nlohmann::json& json, ZorvCreditAccountProfile& value);
void to_json(nlohmann::json& json, const ZorvCreditAccountProfile& value);
void from_json(const nlohmann::json& json, ZorvGatewayAIProvider& value);
void to_json(nlohmann::json& json, const ZorvGatewayAIProvider& value);
void from_json(const nlohmann::json& json, ZorvGatewayAIModelsResponse& value);
void to_json(nlohmann::json& json, const ZorvGatewayAIModelsResponse& value);

} // namespace zorv
