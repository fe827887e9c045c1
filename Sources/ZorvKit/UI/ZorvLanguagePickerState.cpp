/*
 * Turns the stored language preference into menu rows and carries a chosen row back into the
 * preference. A cached flag decides which row is marked and what the picker shows, so a preference
 * changed elsewhere appears only after syncFromDefaults has run.
 */
#include "ZorvKit/UI/ZorvLanguagePickerState.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

namespace zorv {

bool ZorvLanguagePickerState::syncFromDefaults() {
    const bool following = ZorvLanguage::isFollowingSystem();
    if (following == isFollowingSystem_) {
        return false;
    }
    isFollowingSystem_ = following;
    return true;
}

std::string ZorvLanguagePickerState::systemMenuLabel(ZorvLanguage language) {
    return zorvText("System Language", "Sistem Dili", {}, language) + " (" +
           std::string(ZorvLanguage::systemResolved().nativeName()) + ")";
}

std::vector<ZorvLanguagePickerState::Entry> ZorvLanguagePickerState::entries(ZorvLanguage language) const {
    std::vector<Entry> list;
    list.push_back({systemMenuLabel(language), ZorvLanguageSelection::system(), isFollowingSystem_});
    for (const ZorvLanguage& each : ZorvLanguage::sortedCases()) {
        // The flag is tested as well as the language, so the row equal to `language` stays
        // unmarked while the system entry carries the mark.
        list.push_back({each.displayName(), ZorvLanguageSelection::explicitLanguage(each),
                        !isFollowingSystem_ && each == language});
    }
    return list;
}

ZorvLanguageSelection ZorvLanguagePickerState::selection(ZorvLanguage language) const {
    return isFollowingSystem_ ? ZorvLanguageSelection::system() : ZorvLanguageSelection::explicitLanguage(language);
}

void ZorvLanguagePickerState::choose(const ZorvLanguageSelection& selection, const OnSelect& onSelect) {
    if (selection.kind() == ZorvLanguageSelection::Kind::system) {
        // Set before the callback runs, so a host that rebuilds its entries inside `onSelect`
        // already gets the new mark.
        isFollowingSystem_ = true;
        ZorvLanguage::applyFollowSystem([&] {
            if (onSelect) {
                onSelect(ZorvLanguage::systemResolved());
            }
        });
        return;
    }
    // A selection that is not of the system kind must hold a language, because it is dereferenced
    // here.
    const ZorvLanguage language = *selection.language();
    ZorvLanguage::setCurrent(language);
    isFollowingSystem_ = false;
    if (onSelect) {
        onSelect(language);
    }
}

} // namespace zorv
