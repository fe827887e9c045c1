/*
 * Turns each kind of credits error into a sentence for the user. A factory picks the kind and the
 * fields that go with it, the constructor stores them, and the text is rendered at once for
 * `what()`. `errorDescription()` builds a new text at each call from the kind, the status and the
 * message, so it can follow a change of language while `what()` stays as it was.
 */
#include "ZorvKitCloud/ZorvCreditsError.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKitCloud/ZorvCreditsAddresses.hpp"

namespace zorv {

ZorvCreditsError::ZorvCreditsError(Kind kind, long status, std::string message,
                                   std::optional<std::int64_t> availableMicros)
    : kind_(kind), status_(status), message_(std::move(message)), availableMicros_(availableMicros) {
    // Has to run after the members are set, because the text is built from them. It is kept in a
    // member since `what()` returns a bare pointer that must stay valid as long as the error does.
    description_ = errorDescription();
}

// The amount is for callers that ask `availableMicros()`; the text does not mention it.
ZorvCreditsError ZorvCreditsError::insufficientCredits(std::optional<std::int64_t> availableMicros) {
    return ZorvCreditsError(Kind::insufficientCredits, 0, {}, availableMicros);
}

ZorvCreditsError ZorvCreditsError::serverError(long status, std::string message) {
    return ZorvCreditsError(Kind::serverError, status, std::move(message));
}

ZorvCreditsError ZorvCreditsError::signInFailed(std::string message) {
    return ZorvCreditsError(Kind::signInFailed, 0, std::move(message));
}

std::string ZorvCreditsError::errorDescription() const {
    const std::string host(ZorvCreditsAddresses::portalHostName);
    switch (kind_) {
    case Kind::insufficientCredits:
        return zorvText(
            "Insufficient Vantorel Credits. Top up at " + host + " or switch to your own API key / local Ollama.",
            "Vantorel Krediniz yetersiz. " + host +
                " üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz.");
    case Kind::serverError:
        // Status 400 with "Missing app identifier." reads "HTTP 400: Missing app identifier."; the
        // prefix is the same in both languages.
        return "HTTP " + std::to_string(status_) + ": " + message_;
    case Kind::signInFailed:
        return message_;
    case Kind::invalidGatewayURL:
        return zorvText("Invalid Vantorel API gateway URL.", "Geçersiz Vantorel API geçit adresi.");
    case Kind::notSignedIn:
        return zorvText("Connect your " + host + " account first to use Vantorel Credits.",
                        "Vantorel Kredisi kullanmak için önce " + host + " hesabınızı bağlayın.");
    case Kind::unauthorized:
        return zorvText("Your Vantorel session expired. Please reconnect your " + host + " account.",
                        "Vantorel oturumunuzun süresi doldu. Lütfen " + host + " hesabınızı yeniden bağlayın.");
    case Kind::signInTimedOut:
        return zorvText("Browser sign-in timed out. Please try connecting again.",
                        "Tarayıcı bağlantısı zaman aşımına uğradı. Lütfen yeniden bağlanmayı deneyin.");
    case Kind::signInCancelled:
        return zorvText("Sign-in was cancelled.", "Hesap bağlantısı iptal edildi.");
    case Kind::insecureAddress:
        return zorvText("Refused to connect to " + message_ +
                            " without encryption. Use an https address (plain http only reaches this computer).",
                        message_ + " adresine şifresiz bağlanılmadı. Bir https adresi kullanın (düz http yalnızca "
                                   "bu bilgisayara ulaşır).");
    }
    // Reached only with a value outside the enum. The switch has no default, so a compiler that
    // checks enum switches can point out a new kind without a text.
    return {};
}

} // namespace zorv
