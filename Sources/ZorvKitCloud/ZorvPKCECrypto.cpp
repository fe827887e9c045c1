/*
 * Makes the random and hashed values of the sign-in, both passed through base64URL() as their last
 * step. No state is kept between calls.
 */
#include "ZorvKitCloud/ZorvPKCECrypto.hpp"

#include "ZorvKit/Utilities/ZorvBase64.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <vector>

namespace zorv::ZorvPKCECrypto {

// Rewrites standard Base64: the bytes FB FF encode to "+/8=" and come out as "-_8".
std::string base64URL(std::string_view bytes) {
    std::string text = base64::encode(bytes);
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c == '+') {
            result += '-';
        } else if (c == '/') {
            result += '_';
        } else if (c != '=') {
            result += c;
        }
    }
    return result;
}

std::optional<std::string> randomBase64URL(std::size_t byteCount) {
    std::vector<unsigned char> bytes(byteCount);
    // Zero bytes skip the random source and give an empty text; 32 bytes give 43 characters.
    if (byteCount > 0 && RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        return std::nullopt;
    }
    return base64URL(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string sha256Base64URL(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The digest is 32 bytes, so the result has 43 characters whatever the input.
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    return base64URL(std::string_view(reinterpret_cast<const char*>(digest), length));
}

} // namespace zorv::ZorvPKCECrypto
