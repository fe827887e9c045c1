/*
 * Forwards to the shared store, swapping the argument order: callers pass the English text first,
 * while the store takes the key first.
 */
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include "ZorvKit/Localization/ZorvLocalizationStore.hpp"

namespace zorv {

std::string zorvText(std::string_view en, std::string_view tr, std::string_view key, ZorvLanguage language) {
    return ZorvLocalizationStore::shared().resolve(key, en, tr, language);
}

std::string zorvText(std::string_view en, std::string_view tr, std::string_view key) {
    return zorvText(en, tr, key, ZorvLanguage::current());
}

} // namespace zorv
