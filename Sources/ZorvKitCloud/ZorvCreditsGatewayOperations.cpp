// The gateway operations of ZorvCreditsAccountManager: one HTTP exchange each.
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"

namespace zorv {

using text::trimmed;

namespace {

using namespace std::chrono_literals;

// A redirect counts as a failure here: `send()` asks for it not to be followed, so a 302 is judged
// like any other status outside 200 to 299.
bool isSuccess(long status) {
    return status >= 200 && status <= 299;
}

// Every character a URL path may hold as it is, less "/", "?" and "#": the name stays one segment.
std::string pathSegmentEncoded(std::string_view text) {
    static constexpr std::string_view allowed = "!$&'()*+,-.:;=@_~";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    for (char c : text) {
        // A plain `char` may be negative for bytes from 0x80 up, which would be invalid for
        // `isalnum` and would index outside `hex` after the shift.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x80 && std::isalnum(byte)) || allowed.find(c) != std::string_view::npos) {
            result += c;
        } else {
            // The high half of the byte gives the first digit, the low half the second: a space
            // (0x20) becomes "%20" and "/" (0x2F) becomes "%2F". "%" is not in the allowed set, so
            // a name that already holds "%20" comes out with "%2520".
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0x0F];
        }
    }
    return result;
}

// A body that is not JSON, or is JSON but not an object, becomes an empty object. The lookups that
// follow then simply find no key and need no case of their own.
nlohmann::json replyObject(const std::string& body) {
    auto parsed = cloudJSON::parse(body);
    return parsed && parsed->is_object() ? *parsed : nlohmann::json::object();
}

// A missing, non-string or empty token counts as none. The type is tested before `get`, which
// throws on a value of another type.
std::optional<std::string> accessToken(const nlohmann::json& object) {
    auto found = object.find("access_token");
    if (found == object.end() || !found->is_string() || found->get<std::string>().empty()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

// Zero, negative and absent amounts are all sent as JSON null, and so is NaN, because its
// comparison with 0 is false.
nlohmann::json amountOrNull(std::optional<double> amount) {
    return amount && *amount > 0 ? nlohmann::json(*amount) : nlohmann::json(nullptr);
}

// Refuses a blank name before any request is made, with status 400 as if the gateway had answered.
// In a delete, a blank name would leave the path without its last segment.
std::string checkedAppName(std::string_view app) {
    std::string name = trimmed(app);
    if (name.empty()) {
        throw ZorvCreditsError::serverError(400, "Missing app identifier.");
    }
    return name;
}

} // namespace

// An override is used exactly as given, even when empty, and the saved token is then not looked
// up. With neither, the caller gets `notSignedIn` before anything is sent.
std::string ZorvCreditsAccountManager::chooseToken(const std::optional<std::string>& tokenOverride) const {
    if (tokenOverride) {
        return *tokenOverride;
    }
    auto saved = savedToken();
    if (!saved) {
        throw ZorvCreditsError::notSignedIn();
    }
    return *saved;
}

// Base and path are joined by plain concatenation, so `path` has to bring its own leading slash.
ZorvURL ZorvCreditsAccountManager::endpoint(std::string_view path) const {
    auto url = ZorvURL::parse(gatewayURL() + std::string(path));
    if (!url) {
        throw ZorvCreditsError::invalidGatewayURL();
    }
    return *url;
}

// Every operation here goes through this one exchange. It throws when there is no reply at all but
// returns any other status, error statuses included, so each caller has to judge the status
// itself.
ZorvHTTPResponse ZorvCreditsAccountManager::send(const Exchange& exchange) const {
    const ZorvURL url = endpoint(exchange.path);
    ZorvHTTPRequest request;
    request.method = exchange.method;
    request.url = url.string();
    request.timeout = exchange.timeout;
    request.maximumResponseBytes = maximumReplyBytes;
    // A redirect could carry the token, or a sign-in code, to a host the user never chose.
    request.followRedirects = false;
    if (exchange.body) {
        request.headers.emplace_back("Content-Type", "application/json");
        // `dump()` throws on text that is not valid UTF-8, which ends the exchange before anything
        // is sent.
        request.body = exchange.body->dump();
    }
    // Device codes, connection codes and proof-key verifiers are as secret as the token they buy.
    requirePrivateTransport(url);
    // The sign-in exchanges pass no token and so go out without the app header as well.
    if (exchange.token) {
        request.headers.emplace_back("Authorization", "Bearer " + *exchange.token);
        request.headers.emplace_back(std::string(appHeaderName), currentAppHeader());
    }
    ZorvHTTPResponse response = session_.send(request);
    if (response.statusCode == 0) {
        throw ZorvCreditsError::serverError(0, "No HTTP response");
    }
    return response;
}

void ZorvCreditsAccountManager::checkStatus(const ZorvHTTPResponse& response, bool withToken) {
    // A 401 means a rejected session only if a token was sent. Without one it is reported as a
    // `serverError` like any other failed status.
    if (withToken && response.statusCode == 401) {
        throw ZorvCreditsError::unauthorized();
    }
    if (!isSuccess(response.statusCode)) {
        throw ZorvCreditsError::serverError(response.statusCode, creditsDisplayableText(response.body));
    }
}

// Begins the device sign-in without a token. A client name of "Zorv" is sent as "Zorv Linux".
ZorvDeviceSignInStart ZorvCreditsAccountManager::startDeviceSignIn(std::string_view clientName) {
    auto response = send(
        {"POST", "/v1/device/code", 15s, std::nullopt, nlohmann::json{{"client", std::string(clientName) + " Linux"}}});
    checkStatus(response, false);
    return json::read<ZorvDeviceSignInStart>(cloudJSON::read(response.body).value_or(nlohmann::json()));
}

// Asks the gateway once per call; repeating it and waiting in between are up to the caller. On
// approval the token is saved before it is returned.
ZorvDevicePollResult ZorvCreditsAccountManager::pollDeviceSignIn(std::string_view deviceCode) {
    auto response =
        send({"POST", "/v1/device/token", 15s, std::nullopt, nlohmann::json{{"device_code", std::string(deviceCode)}}});
    const auto object = replyObject(response.body);
    if (isSuccess(response.statusCode)) {
        if (auto token = accessToken(object)) {
            saveToken(*token);
            return ZorvDevicePollResult::approved(*token);
        }
    }
    // The error field is read whatever the status was, so a refusal sent with a 2xx status but no
    // token is still recognized.
    auto error = object.find("error");
    if (error != object.end() && error->is_string()) {
        const auto code = error->get<std::string>();
        if (code == "authorization_pending") {
            return ZorvDevicePollResult::pending();
        }
        if (code == "slow_down") {
            return ZorvDevicePollResult::slowDown();
        }
        if (code == "access_denied") {
            return ZorvDevicePollResult::denied();
        }
        if (code == "expired_token" || code == "invalid_grant") {
            return ZorvDevicePollResult::expired();
        }
    }
    // Also reached by a 2xx reply that holds neither a token nor a known error code; the error
    // then carries that 2xx status.
    throw ZorvCreditsError::serverError(response.statusCode, creditsDisplayableText(response.body));
}

// The verifier sent here belongs to the challenge that `startOneClickSignIn` put into the connect
// page's address. The token is saved before it is returned, and a throw from here makes that
// method answer the browser with its refusal page.
std::string ZorvCreditsAccountManager::redeemConnectCode(std::string_view code, std::string_view codeVerifier) {
    auto response = send({"POST", "/v1/connect/token", 15s, std::nullopt,
                          nlohmann::json{{"code", std::string(code)}, {"code_verifier", std::string(codeVerifier)}}});
    if (isSuccess(response.statusCode)) {
        if (auto token = accessToken(replyObject(response.body))) {
            saveToken(*token);
            return *token;
        }
    }
    throw ZorvCreditsError::serverError(response.statusCode, creditsDisplayableText(response.body));
}

ZorvCreditAccountProfile ZorvCreditsAccountManager::fetchProfile(const std::optional<std::string>& tokenOverride) {
    auto response = send({"GET", "/v1/me", 12s, chooseToken(tokenOverride), std::nullopt});
    checkStatus(response, true);
    return json::read<ZorvCreditAccountProfile>(cloudJSON::read(response.body).value_or(nlohmann::json()));
}

std::optional<ZorvAppBudgetStatus> ZorvCreditsAccountManager::saveAppBudget(
    std::string_view app, std::optional<double> dailyLimitCredits, std::optional<double> monthlyLimitCredits,
    std::optional<double> lowBalanceThresholdCredits, const std::optional<std::string>& tokenOverride) {
    // The token is chosen before the name is checked, so a caller who is not signed in gets
    // `notSignedIn` even for a blank name.
    const std::string token = chooseToken(tokenOverride);
    const std::string name = checkedAppName(app);
    nlohmann::json body = {{"app", name},
                           {"daily_limit_credits", amountOrNull(dailyLimitCredits)},
                           {"monthly_limit_credits", amountOrNull(monthlyLimitCredits)}};
    // A threshold that is not given is left out of the body, while the two limits are then sent as
    // null. A threshold of 0 does appear, as null.
    if (lowBalanceThresholdCredits) {
        body["low_balance_threshold_credits"] = amountOrNull(lowBalanceThresholdCredits);
    }
    auto response = send({"PUT", "/v1/app-budgets", 15s, token, body});
    checkStatus(response, true);
    auto parsed = cloudJSON::parse(response.body);
    // The status was already accepted, so a reply that cannot be read gives an empty result rather
    // than an error.
    if (!parsed) {
        return std::nullopt;
    }
    // The record may be the whole reply or sit inside it. A wrapped one lacks the required "app"
    // at the top, so it is looked for under "budget", and under "app_budget" only if the first key
    // is absent.
    if (auto whole = json::decode<ZorvAppBudgetStatus>(*parsed)) {
        return whole;
    }
    if (!parsed->is_object()) {
        return std::nullopt;
    }
    auto nested = parsed->find("budget");
    if (nested == parsed->end()) {
        nested = parsed->find("app_budget");
    }
    if (nested == parsed->end() || !nested->is_object()) {
        return std::nullopt;
    }
    return json::decode<ZorvAppBudgetStatus>(*nested);
}

void ZorvCreditsAccountManager::deleteAppBudget(std::string_view app, const std::optional<std::string>& tokenOverride) {
    const std::string token = chooseToken(tokenOverride);
    const std::string name = checkedAppName(app);
    auto response = send({"DELETE", "/v1/app-budgets/" + pathSegmentEncoded(name), 15s, token, std::nullopt});
    checkStatus(response, true);
}

ZorvGatewayAIModelsResponse
ZorvCreditsAccountManager::fetchAvailableAIProviders(const std::optional<std::string>& tokenOverride) {
    auto response = send({"GET", "/v1/ai/models", 12s, chooseToken(tokenOverride), std::nullopt});
    checkStatus(response, true);
    return json::read<ZorvGatewayAIModelsResponse>(cloudJSON::read(response.body).value_or(nlohmann::json()));
}

// The saved token is needed for the logout request, so it is cleared last. The short timeout
// limits how long an unreachable gateway can hold that up.
void ZorvCreditsAccountManager::signOut() {
    if (auto token = savedToken()) {
        try {
            (void)send({"POST", "/v1/logout", 8s, *token, std::nullopt});
        } catch (...) {
            // The gateway's answer does not matter: the token goes either way.
        }
    }
    clearLocalToken();
}

} // namespace zorv
