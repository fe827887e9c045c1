#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// What a language menu remembers between drawings: whether the stored preference follows the system.
// Each menu owns one, made when it is first shown.
class ZorvLanguagePickerState {
public:
    using OnSelect = std::function<void(ZorvLanguage)>;

    struct Entry {
        std::string label;
        ZorvLanguageSelection selection;
        bool marked = false;
    };

    ZorvLanguagePickerState() : isFollowingSystem_(ZorvLanguage::isFollowingSystem()) {}

    bool isFollowingSystem() const { return isFollowingSystem_; }
    // Re-reads the stored preference; true only when that changed the flag.
    bool syncFromDefaults();

    // "System Language (<native name of the system language>)" in `language`.
    static std::string systemMenuLabel(ZorvLanguage language);
    // The follow-the-system entry, then every language by English name; at most one entry is marked:
    // the system entry while following it, else the host's `language`.
    std::vector<Entry> entries(ZorvLanguage language) const;
    // The choice as the pop-up picker shows it.
    ZorvLanguageSelection selection(ZorvLanguage language) const;

    // Following the system stores "system", then hands the system's language to `onSelect` while a
    // `setCurrent` made there cannot overwrite it. A language is stored, announced and handed on.
    void choose(const ZorvLanguageSelection& selection, const OnSelect& onSelect);

private:
    bool isFollowingSystem_;
};

} // namespace zorv
