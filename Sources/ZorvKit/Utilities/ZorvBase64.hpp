#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard base64 (RFC 4648, with "=" padding), for bytes kept inside JSON text.
namespace zorv::base64 {

std::string encode(std::string_view bytes);

// Strict: only the standard alphabet, correct padding and no white space; none for anything else.
std::optional<std::string> decode(std::string_view text);

} // namespace zorv::base64
