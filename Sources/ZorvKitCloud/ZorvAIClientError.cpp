/*
 * Makes the chat client's errors and words each one in English or Turkish. The named factories fix
 * which fields a kind carries, and all of them end in one private constructor, which stores the
 * fields and then renders the text that `what()` hands out. `localizedDescription` does the
 * rendering from the kind and the stored fields, so it can be asked again later for another
 * language without touching the stored text.
 */
#include "ZorvKitCloud/ZorvAIClientError.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"
#include "ZorvKitCloud/ZorvCreditsAddresses.hpp"

namespace zorv {

namespace {

// Folds a missing text and one that trims to nothing into the same answer, none, so callers need
// one test. Anything else comes back trimmed.
std::optional<std::string> nonBlank(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    auto trimmed = text::trimmed(*text);
    return trimmed.empty() ? std::nullopt : std::optional(trimmed);
}

// A blank detail leaves the text as it was, without empty brackets. "Top up." with the detail "
// daily " becomes "Top up. (daily)".
std::string withDetail(std::string text, const std::optional<std::string>& detail) {
    if (auto trimmed = nonBlank(detail)) {
        text += " (" + *trimmed + ")";
    }
    return text;
}

} // namespace

// `description_` must stay the last member declared in the class: members are initialised in that
// order, and `errorDescription()` reads the other five while it runs.
ZorvAIClientError::ZorvAIClientError(Kind kind, std::optional<std::string> app, std::optional<std::string> detail,
                                     std::int64_t statusCode, std::string message)
    : kind_(kind), app_(std::move(app)), detail_(std::move(detail)), statusCode_(statusCode),
      message_(std::move(message)), description_(errorDescription()) {}

// Both texts are kept as given, blanks included. Trimming waits until the description is made, so
// `app()` and `==` see the raw values.
ZorvAIClientError ZorvAIClientError::appBudgetExceeded(std::optional<std::string> app,
                                                       std::optional<std::string> detail) {
    return ZorvAIClientError(Kind::appBudgetExceeded, std::move(app), std::move(detail));
}

ZorvAIClientError ZorvAIClientError::insufficientCredits(std::optional<std::string> detail) {
    return ZorvAIClientError(Kind::insufficientCredits, std::nullopt, std::move(detail));
}

ZorvAIClientError ZorvAIClientError::httpError(std::int64_t statusCode, std::string message) {
    return ZorvAIClientError(Kind::httpError, std::nullopt, std::nullopt, statusCode, std::move(message));
}

std::string ZorvAIClientError::localizedDescription(ZorvLanguage language) const {
    const std::string host(ZorvCreditsAddresses::portalHostName);
    switch (kind_) {
    case Kind::invalidEndpoint:
        return zorvText("Invalid AI endpoint URL.", "Geçersiz AI uç noktası adresi.", {}, language);
    case Kind::missingAPIKey:
        return zorvText("API key or Vantorel credit token is required for this provider.",
                        "Bu sağlayıcı için API anahtarı veya Vantorel kredi jetonu gereklidir.", {}, language);
    case Kind::emptyResponse:
        return zorvText("Provider returned an empty response.", "Sağlayıcı boş yanıt döndürdü.", {}, language);
    case Kind::insecureEndpoint:
        return zorvText("The AI endpoint must use https (or http to this computer: 127.0.0.1, localhost) to be sent "
                        "a key.",
                        "Anahtar gönderilecek AI uç noktası https (ya da bu bilgisayara http: 127.0.0.1, localhost) "
                        "kullanmalıdır.",
                        {}, language);
    case Kind::unreadableResponse:
        // The figure comes from the depth constant itself, so the message follows when that limit
        // changes.
        return zorvText("Provider returned a reply nested too deeply to read (more than " +
                            std::to_string(cloudJSON::maximumDepth) + " levels).",
                        "Sağlayıcı okunamayacak kadar iç içe bir yanıt döndürdü (" +
                            std::to_string(cloudJSON::maximumDepth) + " düzeyden fazla).",
                        {}, language);
    case Kind::insufficientCredits:
        return withDetail(zorvText("Insufficient Vantorel Credits. Top up at " + host +
                                       "/en/credits or switch to your own API key / local Ollama.",
                                   "Vantorel Krediniz yetersiz. " + host +
                                       "/kredi üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel "
                                       "Ollama'ya geçebilirsiniz.",
                                   {}, language),
                          detail_);
    // The braces are needed: `subject` is initialised here, and a jump to the later `httpError`
    // case may not cross that. A blank app name falls back to a general phrase in each language.
    case Kind::appBudgetExceeded: {
        auto subject = nonBlank(app_);
        return withDetail(
            zorvText(subject.value_or("This app") +
                         " reached its Vantorel credit spending limit. Increase or remove the limit from the Credits "
                         "menu or " +
                         host + "/en/usage, or switch to your own API key / local Ollama.",
                     subject.value_or("Bu uygulama") +
                         " için belirlediğiniz Vantorel kredi harcama limitine ulaşıldı. Üst çubuktaki Kredi "
                         "menüsünden veya " +
                         host +
                         "/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / yerel Ollama'ya "
                         "geçebilirsiniz.",
                     {}, language),
            detail_);
    }
    // Reads the same in either language: 404 with "Not found" gives "HTTP 404: Not found".
    case Kind::httpError:
        return "HTTP " + std::to_string(statusCode_) + ": " + message_;
    }
    // Reached only when `kind_` holds none of the enumerators, as each case above returns.
    return {};
}

} // namespace zorv
