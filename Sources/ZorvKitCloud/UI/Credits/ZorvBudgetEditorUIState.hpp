#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKitCloud/ZorvCreditsRecords.hpp"

#include <optional>
#include <string>

namespace zorv {

// What the budget editor remembers between drawings, and the steps of its actions that do not need
// the store: opening fills the fields from the stored caps, a save reads them back or says why not.
class ZorvBudgetEditorUIState {
public:
    // The caps a save sends, in credits; none means no limit.
    struct Caps {
        std::optional<double> daily;
        std::optional<double> monthly;

        bool operator==(const Caps&) const = default;
    };

    bool isExpanded = false;
    std::string dailyLimitText;
    std::string monthlyLimitText;
    std::optional<std::string> validationError;
    std::optional<std::string> savedNotice;

    // Fills both fields from the status (none counts as no caps) and drops the validation message.
    void hydrate(const std::optional<ZorvAppBudgetStatus>& status);
    // The header: opening hydrates from the current budget and drops the saved notice; closing keeps
    // everything as it is.
    void toggle(const std::optional<ZorvAppBudgetStatus>& currentBudget);
    // Clears both messages, then gives the caps to send, or none with the validation message set.
    std::optional<Caps> beginSave(ZorvLanguage language);
    // A save that succeeded; a failed one changes nothing.
    void saveSucceeded(ZorvLanguage language);
    // A removal that succeeded empties the fields; a failed one changes nothing.
    void clearSucceeded(ZorvLanguage language);

    // The Clear button shows only for a current budget with a cap above 0.
    static bool showsClear(const std::optional<ZorvAppBudgetStatus>& currentBudget);
};

} // namespace zorv
