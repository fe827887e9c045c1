#pragma once

#include "ZorvKit/UI/ZorvLanguageAwareUIState.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvUnifiedModelRows.hpp"

#include <optional>
#include <string>

namespace zorv {

// The AI settings card's view state: the all-models search and filter, the typed key and its
// feedback, and which parts are open. Made once per card, never stored. The card changes the fields
// and then calls `publish()`, which announces the change.
class ZorvAIUnifiedSettingsUIState : public ZorvLanguageAwareUIState {
    Q_OBJECT
public:
    using ZorvLanguageAwareUIState::ZorvLanguageAwareUIState;

    std::string searchQuery;
    ZorvAIModelFilterCategory selectedCategory = ZorvAIModelFilterCategory::all;
    std::string apiKeyInput;
    std::optional<std::string> apiKeyFeedback;
    // The feedback tells of a failure (shown in the danger colour rather than the success one).
    bool apiKeyFeedbackIsError = false;
    bool showBudgetEditor = false;
    bool showAllModels = false;
    bool showOwnKeySection = false;
    bool showAdvancedSettings = false;

    // Save: the trimmed key to hand to the host, or none for a blank field (then nothing changes).
    std::optional<std::string> keyToSave() const;
    // After the host took the key: stored, the field empties and the saved feedback shows; not
    // stored, the typed key stays for another try and the feedback says so.
    void keySaveFinished(bool stored, ZorvLanguage language);
    // Clear: empties the field and sets the removed feedback.
    void keyCleared(ZorvLanguage language);
    // Save while the endpoint names no host, which the key would be bound to: nothing is handed over,
    // the typed key stays and the feedback says why.
    void keyNeedsEndpoint(ZorvLanguage language);

    void publish() { emit changed(); }
};

} // namespace zorv
