#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// Proof-key (RFC 7636) values of the browser sign-in, in base64url without padding.
namespace ZorvPKCECrypto {

// `byteCount` bytes from the system's cryptographic random source; none when it cannot supply them
// (the sign-in then fails rather than use guessable values).
std::optional<std::string> randomBase64URL(std::size_t byteCount);

// The SHA-256 digest of the text's UTF-8 bytes.
std::string sha256Base64URL(std::string_view text);

// Base64url without padding of any bytes.
std::string base64URL(std::string_view bytes);

} // namespace ZorvPKCECrypto

} // namespace zorv
