#pragma once

#include "ZorvKit/UI/AISettings/ZorvUnifiedModelRows.hpp"
#include "ZorvKit/UI/ZorvLanguageAwareUIState.hpp"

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
    bool showBudgetEditor = false;
    bool showAllModels = false;
    bool showOwnKeySection = false;
    bool showAdvancedSettings = false;

    // Save: the trimmed key to hand to the host, or none for a blank field (then nothing changes).
    // A key handed on empties the field and sets the saved feedback.
    std::optional<std::string> takeKeyToSave(ZorvLanguage language);
    // Clear: empties the field and sets the removed feedback.
    void keyCleared(ZorvLanguage language);

    void publish() { emit changed(); }
};

} // namespace zorv
