#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <string>
#include <string_view>

namespace zorv {

// The text for an interface language from an English and a Turkish text and an optional key (empty
// means none). Every user-facing text of the app and the kit goes through here. In this order: a
// custom override (by key, then by English text); the English text for English; the Turkish text
// (English when it is empty) for Turkish; the language's pack (by key, English text, then patterns);
// for European Portuguese and Traditional Chinese the Brazilian or Simplified pack; else English.
std::string zorvText(std::string_view en, std::string_view tr, std::string_view key, ZorvLanguage language);

// The same in the language in force at the call (`ZorvLanguage::current()`).
std::string zorvText(std::string_view en, std::string_view tr, std::string_view key = {});

} // namespace zorv
