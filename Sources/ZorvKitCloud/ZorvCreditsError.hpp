#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace zorv {

// The one error of the credits account. `errorDescription()` is its text in the interface language
// in force when it is asked for; `what()` is that text as it was when the error was made.
class ZorvCreditsError : public std::exception {
public:
    enum class Kind {
        insufficientCredits, // the account cannot pay for a request
        serverError,         // an unexpected status, or a request refused before sending (status 0: no reply)
        signInFailed,        // a step of the browser sign-in failed; `message` is already localized
        invalidGatewayURL,
        notSignedIn,
        unauthorized, // the gateway rejected the token (401)
        signInTimedOut,
        signInCancelled,
        insecureAddress, // an address that is neither https nor http to this machine; `message` is its host
    };

    static ZorvCreditsError insufficientCredits(std::optional<std::int64_t> availableMicros);
    static ZorvCreditsError serverError(long status, std::string message);
    static ZorvCreditsError signInFailed(std::string message);
    static ZorvCreditsError invalidGatewayURL() { return ZorvCreditsError(Kind::invalidGatewayURL); }
    static ZorvCreditsError notSignedIn() { return ZorvCreditsError(Kind::notSignedIn); }
    static ZorvCreditsError unauthorized() { return ZorvCreditsError(Kind::unauthorized); }
    static ZorvCreditsError signInTimedOut() { return ZorvCreditsError(Kind::signInTimedOut); }
    static ZorvCreditsError signInCancelled() { return ZorvCreditsError(Kind::signInCancelled); }
    static ZorvCreditsError insecureAddress(std::string host) {
        return ZorvCreditsError(Kind::insecureAddress, 0, std::move(host));
    }

    Kind kind() const { return kind_; }
    long status() const { return status_; }
    const std::string& message() const { return message_; }
    const std::optional<std::int64_t>& availableMicros() const { return availableMicros_; }

    std::string errorDescription() const;
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const ZorvCreditsError& other) const {
        return kind_ == other.kind_ && status_ == other.status_ && message_ == other.message_ &&
               availableMicros_ == other.availableMicros_;
    }

private:
    explicit ZorvCreditsError(Kind kind, long status = 0, std::string message = {},
                              std::optional<std::int64_t> availableMicros = std::nullopt);

    Kind kind_;
    long status_ = 0;
    std::string message_;
    std::optional<std::int64_t> availableMicros_;
    std::string description_;
};

} // namespace zorv
