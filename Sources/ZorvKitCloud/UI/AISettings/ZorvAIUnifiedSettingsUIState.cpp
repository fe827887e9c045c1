/*
 * Turns the outcome of saving or clearing the typed API key into field contents and localized
 * feedback. The caller takes the key from keyToSave(), hands it over itself, then reports the
 * result through keySaveFinished(); no method here calls publish().
 */
#include "ZorvKitCloud/UI/AISettings/ZorvAIUnifiedSettingsUIState.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

namespace zorv {

std::optional<std::string> ZorvAIUnifiedSettingsUIState::keyToSave() const {
    std::string key = text::trimmed(apiKeyInput);
    // Input of only spaces counts as blank; " abc " yields "abc" while apiKeyInput keeps its
    // spaces.
    if (key.empty()) {
        return std::nullopt;
    }
    return key;
}

void ZorvAIUnifiedSettingsUIState::keySaveFinished(bool stored, ZorvLanguage language) {
    apiKeyFeedbackIsError = !stored;
    if (!stored) {
        apiKeyFeedback = zorvText("The API key could not be saved.", "API anahtarı kaydedilemedi.", {}, language);
        return;
    }
    apiKeyInput.clear();
    apiKeyFeedback = zorvText("API key saved.", "API anahtarı kaydedildi.", {}, language);
}

void ZorvAIUnifiedSettingsUIState::keyNeedsEndpoint(ZorvLanguage language) {
    apiKeyFeedbackIsError = true;
    apiKeyFeedback = zorvText("Enter the endpoint first: a key is kept for the host it is sent to.",
                              "Önce uç noktayı girin: anahtar, gönderildiği sunucu için saklanır.", {}, language);
}

void ZorvAIUnifiedSettingsUIState::keyCleared(ZorvLanguage language) {
    apiKeyInput.clear();
    // An earlier failure leaves this flag true, so without the reset the removal would show as an
    // error.
    apiKeyFeedbackIsError = false;
    apiKeyFeedback = zorvText("API key removed.", "API anahtarı silindi.", {}, language);
}

} // namespace zorv
