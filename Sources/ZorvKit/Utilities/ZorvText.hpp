#pragma once

#include <string>
#include <string_view>

// Unicode text helpers shared by the records and services.
namespace zorv::text {

// Replaces every ill-formed UTF-8 sequence with U+FFFD; well-formed text comes back unchanged.
std::string repairUtf8(std::string_view bytes);

// Full Unicode lower-casing (not locale-tailored).
std::string lowercased(std::string_view text);

// Equality ignoring case, by Unicode case folding.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Whether `text` contains `part`, ignoring case (an empty part is contained in every text).
bool containsIgnoringCase(std::string_view text, std::string_view part);

// Removes white space and line breaks from both ends.
std::string trimmed(std::string_view text);

// The number of user-perceived characters (extended grapheme clusters).
size_t characterCount(std::string_view text);

} // namespace zorv::text
