#pragma once

#include <string>
#include <string_view>

// Text rules of the agent chat engine: texts compare by canonical equivalence, and lengths and cuts
// count user-perceived characters, never bytes.
namespace zorv::agentText {

// Whether two texts are equal once both are in Unicode normalisation form C, so a precomposed letter
// equals its decomposed spelling.
bool canonicallyEqual(std::string_view a, std::string_view b);

// The first `count` user-perceived characters of the text (all of it when it is shorter).
std::string prefixCharacters(std::string_view text, std::size_t count);

// Whether the text is empty once white space and line breaks are trimmed from both ends.
bool isBlank(std::string_view text);

} // namespace zorv::agentText
