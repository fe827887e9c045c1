#pragma once

#include <string>
#include <vector>

namespace zorv::platform {

// The user's preferred languages as locale tags, most preferred first ("de-DE", "pt-BR", "zh-TW").
// Read afresh at each call, so a changed setting is followed at once. Tags carry no character set
// or modifier and use "-" between their parts; the "C" and "POSIX" locales name no language and are
// left out. An empty list means the system states no preference.
std::vector<std::string> preferredLanguages();

} // namespace zorv::platform
