/*
 * Builds feedback errors and their texts. The named makers go through one private constructor,
 * which keeps the kind with its number or text and stores the finished description for what().
 * Calling errorDescription() later builds the text anew, so it follows a language change while
 * what() does not.
 */
#include "ZorvKit/System/ZorvFeedbackError.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvFeedbackService.hpp"

namespace zorv {

// The description is computed from the other members, so description_ must stay declared last:
// members are initialised in declaration order, and errorDescription() reads the kind, number and
// text.
ZorvFeedbackError::ZorvFeedbackError(Kind kind, std::int64_t number, std::string text)
    : kind_(kind), number_(number), text_(std::move(text)), description_(errorDescription()) {}

ZorvFeedbackError ZorvFeedbackError::tooManyScreenshots(std::int64_t max) {
    return {Kind::tooManyScreenshots, max, {}};
}
ZorvFeedbackError ZorvFeedbackError::screenshotTooLarge(std::int64_t maxMB) {
    return {Kind::screenshotTooLarge, maxMB, {}};
}
ZorvFeedbackError ZorvFeedbackError::serverRejected(std::string message) {
    return {Kind::serverRejected, 0, std::move(message)};
}
ZorvFeedbackError ZorvFeedbackError::networkFailure(std::string detail) {
    return {Kind::networkFailure, 0, std::move(detail)};
}
ZorvFeedbackError ZorvFeedbackError::invalidEndpoint() {
    return {Kind::invalidEndpoint, 0, {}};
}
ZorvFeedbackError ZorvFeedbackError::invalidEmail() {
    return {Kind::invalidEmail, 0, {}};
}
ZorvFeedbackError ZorvFeedbackError::messageTooShort() {
    return {Kind::messageTooShort, 0, {}};
}

std::string ZorvFeedbackError::errorDescription() const {
    const auto count = std::to_string(number_);
    const std::string host(ZorvFeedbackService::siteHostName);
    // There is no default case, so compilers that check enum switches can point out a newly added
    // kind.
    switch (kind_) {
    case Kind::tooManyScreenshots:
        // The number is already in the sentence when it is looked up. With 5 the lookup text is
        // "You can attach up to 5 screenshots.", so a pack needs a pattern, or an entry for that
        // exact number.
        return zorvText("You can attach up to " + count + " screenshots.",
                        "En fazla " + count + " ekran görüntüsü ekleyebilirsiniz.");
    case Kind::screenshotTooLarge:
        return zorvText("Each screenshot must be smaller than " + count + " MB.",
                        "Her ekran görüntüsü en fazla " + count + " MB olabilir.");
    case Kind::serverRejected:
        // Bypasses zorvText, so neither overrides nor language packs change what the server said.
        return text_;
    case Kind::networkFailure:
        return zorvText(
            "Could not reach " + host + " (" + text_ + "). You can open the feedback page in your browser instead.",
            host + " adresine ulaşılamadı (" + text_ + "). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz.");
    case Kind::invalidEndpoint:
        return zorvText("Feedback server address could not be resolved.", "Geri bildirim sunucu adresi çözümlenemedi.");
    case Kind::invalidEmail:
        return zorvText("Please enter a valid email address.", "Lütfen geçerli bir e-posta adresi girin.");
    case Kind::messageTooShort:
        return zorvText("Please write a bit more detail (at least 10 characters).",
                        "Lütfen en az 10 karakterlik kısa bir açıklama yazın.");
    }
    return {};
}

} // namespace zorv
