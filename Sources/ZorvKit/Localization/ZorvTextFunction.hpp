#pragma once

#include <string>
#include <string_view>

namespace zorv {

// The text for the current interface language from an English and a Turkish text and an optional key.
// Every user-facing text of the app and the kit goes through here.
std::string zorvText(std::string_view en, std::string_view tr, std::string_view key = {});

} // namespace zorv
