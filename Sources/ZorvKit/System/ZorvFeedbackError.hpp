#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace zorv {

// Why a feedback upload was refused or failed. `what()` is the description in the interface
// language of the moment the error was made.
class ZorvFeedbackError : public std::exception {
public:
    enum class Kind {
        tooManyScreenshots,
        screenshotTooLarge,
        serverRejected,
        networkFailure,
        invalidEndpoint,
        invalidEmail,
        messageTooShort,
    };

    static ZorvFeedbackError tooManyScreenshots(std::int64_t max);
    static ZorvFeedbackError screenshotTooLarge(std::int64_t maxMB);
    static ZorvFeedbackError serverRejected(std::string message);
    static ZorvFeedbackError networkFailure(std::string detail);
    static ZorvFeedbackError invalidEndpoint();
    static ZorvFeedbackError invalidEmail();
    static ZorvFeedbackError messageTooShort();

    Kind kind() const { return kind_; }
    // `max` or `maxMB`; 0 for the other kinds.
    std::int64_t number() const { return number_; }
    // The server's message or the network detail; empty for the other kinds.
    const std::string& text() const { return text_; }

    // The description in the current interface language; the server's message as it is for
    // `serverRejected`.
    std::string errorDescription() const;
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const ZorvFeedbackError& other) const {
        return kind_ == other.kind_ && number_ == other.number_ && text_ == other.text_;
    }

private:
    ZorvFeedbackError(Kind kind, std::int64_t number, std::string text);

    Kind kind_;
    std::int64_t number_ = 0;
    std::string text_;
    std::string description_;
};

} // namespace zorv
