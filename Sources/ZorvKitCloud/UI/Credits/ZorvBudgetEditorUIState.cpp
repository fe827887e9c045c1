/*
 * Holds the budget editor's field texts and messages and moves them through opening, saving and
 * clearing. Opening copies the stored caps into the fields, beginSave turns the fields back into
 * caps, and the caller sends those and reports back through saveSucceeded or clearSucceeded.
 * Nothing here talks to the store.
 */
#include "ZorvKitCloud/UI/Credits/ZorvBudgetEditorUIState.hpp"

#include "ZorvKitCloud/UI/Credits/ZorvCreditsUIFormatter.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsViewCommon.hpp"

namespace zorv {

void ZorvBudgetEditorUIState::hydrate(const std::optional<ZorvAppBudgetStatus>& status) {
    dailyLimitText = ZorvCreditsUIFormatter::editableNumberText(status ? status->dailyLimitCredits : std::nullopt);
    monthlyLimitText = ZorvCreditsUIFormatter::editableNumberText(status ? status->monthlyLimitCredits : std::nullopt);
    validationError.reset();
}

// The test reads the state before the flip, so a collapsed editor is filled just before it opens.
// Text typed but not saved is therefore replaced at the next opening.
void ZorvBudgetEditorUIState::toggle(const std::optional<ZorvAppBudgetStatus>& currentBudget) {
    if (!isExpanded) {
        hydrate(currentBudget);
        savedNotice.reset();
    }
    isExpanded = !isExpanded;
}

// Both fields are parsed before either is judged, and one bad field rejects the whole save, so a
// half-valid pair is never handed out. The typed texts stay in place for correction.
std::optional<ZorvBudgetEditorUIState::Caps> ZorvBudgetEditorUIState::beginSave(ZorvLanguage language) {
    validationError.reset();
    savedNotice.reset();
    const auto daily = ZorvCreditsUIFormatter::parseLimitInput(dailyLimitText);
    const auto monthly = ZorvCreditsUIFormatter::parseLimitInput(monthlyLimitText);
    if (!daily.valid || !monthly.valid) {
        validationError = ZorvCreditsViewCommon::text(
            "Enter valid non-negative numbers (or leave blank for unlimited).",
            "Geçerli, negatif olmayan sayılar girin (limitsiz için boş bırakın).", language);
        return std::nullopt;
    }
    return Caps{daily.value, monthly.value};
}

void ZorvBudgetEditorUIState::saveSucceeded(ZorvLanguage language) {
    savedNotice = ZorvCreditsViewCommon::text("App limits updated.", "Uygulama limitleri güncellendi.", language);
}

void ZorvBudgetEditorUIState::clearSucceeded(ZorvLanguage language) {
    dailyLimitText.clear();
    monthlyLimitText.clear();
    validationError.reset();
    savedNotice = ZorvCreditsViewCommon::text("Caps removed.", "Limitler kaldırıldı.", language);
}

// A missing cap and a cap of 0 count alike. No daily cap with a monthly one of 500 gives true; a
// daily cap of 0 with no monthly one gives false.
bool ZorvBudgetEditorUIState::showsClear(const std::optional<ZorvAppBudgetStatus>& currentBudget) {
    return currentBudget &&
           (currentBudget->dailyLimitCredits.value_or(0) > 0 || currentBudget->monthlyLimitCredits.value_or(0) > 0);
}

} // namespace zorv
