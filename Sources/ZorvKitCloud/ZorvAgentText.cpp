#include "ZorvKitCloud/ZorvAgentText.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

#include <optional>
#include <unicode/unorm2.h>

namespace zorv::agentText {

namespace {

// The NFC form as UTF-16, or none when ICU cannot give one (the caller then compares bytes).
std::optional<std::u16string> normalizedNFC(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status) || nfc == nullptr) {
        return std::nullopt;
    }
    const std::u16string source = text::utf16(text);
    const auto sourceLength = static_cast<int32_t>(source.size());
    // Composition mostly keeps the length or shortens it; a longer form is asked for again at its length.
    std::u16string out(source.size(), u'\0');
    int32_t length = unorm2_normalize(nfc, source.data(), sourceLength, out.data(), sourceLength, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = unorm2_normalize(nfc, source.data(), sourceLength, out.data(), length, &status);
    }
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    out.resize(static_cast<size_t>(length));
    return out;
}

} // namespace

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    const auto left = normalizedNFC(a);
    const auto right = normalizedNFC(b);
    return left && right && *left == *right;
}

std::string prefixCharacters(std::string_view text, std::size_t count) {
    auto boundaries = text::characterBoundaries(text);
    if (boundaries.size() <= count + 1) {
        return std::string(text);
    }
    return std::string(text.substr(0, boundaries[count]));
}

bool isBlank(std::string_view text) {
    return text::trimmed(text).empty();
}

} // namespace zorv::agentText
