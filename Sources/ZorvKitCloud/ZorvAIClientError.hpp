#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace zorv {

// The chat completion client's error. `errorDescription()` is its text in the interface language in
// force when asked; `what()` is that text as it was when the error was made.
class ZorvAIClientError : public std::exception {
public:
    enum class Kind {
        appBudgetExceeded,
        insufficientCredits,
        httpError,
        invalidEndpoint,
        missingAPIKey,
        emptyResponse,
        // A key would go to an endpoint over plain http to another machine.
        insecureEndpoint,
        // The reply nests deeper than the kit reads.
        unreadableResponse
    };

    static ZorvAIClientError appBudgetExceeded(std::optional<std::string> app, std::optional<std::string> detail);
    static ZorvAIClientError insufficientCredits(std::optional<std::string> detail);
    static ZorvAIClientError httpError(std::int64_t statusCode, std::string message);
    static ZorvAIClientError invalidEndpoint() { return ZorvAIClientError(Kind::invalidEndpoint); }
    static ZorvAIClientError missingAPIKey() { return ZorvAIClientError(Kind::missingAPIKey); }
    static ZorvAIClientError emptyResponse() { return ZorvAIClientError(Kind::emptyResponse); }
    static ZorvAIClientError insecureEndpoint() { return ZorvAIClientError(Kind::insecureEndpoint); }
    static ZorvAIClientError unreadableResponse() { return ZorvAIClientError(Kind::unreadableResponse); }

    Kind kind() const { return kind_; }
    const std::optional<std::string>& app() const { return app_; }
    const std::optional<std::string>& detail() const { return detail_; }
    std::int64_t statusCode() const { return statusCode_; }
    const std::string& message() const { return message_; }

    std::string localizedDescription(ZorvLanguage language) const;
    std::string errorDescription() const { return localizedDescription(ZorvLanguage::current()); }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const ZorvAIClientError& other) const {
        return kind_ == other.kind_ && app_ == other.app_ && detail_ == other.detail_ &&
               statusCode_ == other.statusCode_ && message_ == other.message_;
    }

private:
    explicit ZorvAIClientError(Kind kind, std::optional<std::string> app = std::nullopt,
                               std::optional<std::string> detail = std::nullopt, std::int64_t statusCode = 0,
                               std::string message = {});

    Kind kind_;
    std::optional<std::string> app_;
    std::optional<std::string> detail_;
    std::int64_t statusCode_ = 0;
    std::string message_;
    std::string description_;
};

} // namespace zorv
