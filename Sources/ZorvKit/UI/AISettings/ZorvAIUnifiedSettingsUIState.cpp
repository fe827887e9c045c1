/*
 * Takes the typed API key out of the settings card's state and sets the matching feedback text.
 * Neither method announces the change, so the caller must follow with `publish()`.
 */
#include "ZorvKit/UI/AISettings/ZorvAIUnifiedSettingsUIState.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

namespace zorv {

std::optional<std::string> ZorvAIUnifiedSettingsUIState::takeKeyToSave(ZorvLanguage language) {
    std::string key = text::trimmed(apiKeyInput);
    if (key.empty()) {
        return std::nullopt;
    }
    // `key` holds its own copy, so the field can be emptied first.
    apiKeyInput.clear();
    apiKeyFeedback = zorvText("API key saved.", "API anahtarı kaydedildi.", {}, language);
    return key;
}

void ZorvAIUnifiedSettingsUIState::keyCleared(ZorvLanguage language) {
    apiKeyInput.clear();
    apiKeyFeedback = zorvText("API key removed.", "API anahtarı silindi.", {}, language);
}

} // namespace zorv
