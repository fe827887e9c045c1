#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <string>
#include <string_view>

namespace zorv {

// The state file keeps the built-in watchdog rules, focus profiles and the blank rule's name in English
// (as written when they were made); screens, toasts and alerts show them in the interface language. A
// name the user wrote is shown as written.
std::string presetDisplayName(std::string_view storedName, ZorvLanguage language);

// The name another user's process goes by when this user cannot see it, in the interface language.
std::string hiddenOwnerDisplayName(std::string_view storedName, ZorvLanguage language);

} // namespace zorv
