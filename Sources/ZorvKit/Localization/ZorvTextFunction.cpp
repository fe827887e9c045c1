#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Defaults.hpp"

namespace zorv {

// First cut: English and Turkish only, chosen by the stored preference. Language packs come later.
std::string zorvText(std::string_view en, std::string_view tr, std::string_view) {
    auto preferred = platform::Defaults::standard().string("com.vantorel.preferredLanguage");
    if (preferred && text::trimmed(*preferred) == "tr") {
        return std::string(tr.empty() ? en : tr);
    }
    return std::string(en);
}

} // namespace zorv
