/*
 * Compares, shortens and tests text by its characters rather than its bytes, without keeping any
 * state.
 */
#include "ZorvKit/Cloud/ZorvAgentText.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace zorv::agentText {

namespace {

// The NFC form as UTF-16, or none when ICU cannot give one (the caller then compares bytes).
bool normalizedNFC(std::string_view text, icu::UnicodeString& out) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || nfc == nullptr) {
        return false;
    }
    auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    out = nfc->normalize(source, status);
    return U_SUCCESS(status);
}

} // namespace

bool canonicallyEqual(std::string_view a, std::string_view b) {
    // Equal bytes settle the matter without ICU, so identical texts match even when it fails.
    if (a == b) {
        return true;
    }
    icu::UnicodeString left;
    icu::UnicodeString right;
    // "é" as U+00E9 and as "e" followed by U+0301 both normalize to U+00E9 and so compare equal.
    if (!normalizedNFC(a, left) || !normalizedNFC(b, right)) {
        return false;
    }
    return left == right;
}

std::string prefixCharacters(std::string_view text, std::size_t count) {
    auto boundaries = text::characterBoundaries(text);
    // A text of n characters has n + 1 boundaries. For "abcd" and a count of 2 there are 5, more
    // than 3, so the cut falls at boundaries[2] and gives "ab".
    if (boundaries.size() <= count + 1) {
        return std::string(text);
    }
    return std::string(text.substr(0, boundaries[count]));
}

bool isBlank(std::string_view text) {
    return text::trimmed(text).empty();
}

} // namespace zorv::agentText
