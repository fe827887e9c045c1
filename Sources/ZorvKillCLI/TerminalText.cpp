#include "ZorvKillCLI/TerminalText.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zorv::cli {
namespace {

// The characters a terminal shows as nothing, or that reorder the text around them, so a name holding
// one could show as another name: the format characters (Unicode's general category Cf: the soft
// hyphen, the zero-width space and joiners, the word joiner and invisible operators, the byte order
// mark, the bidirectional marks, embeddings, overrides and isolates, the tags, …) and the line and
// paragraph separators U+2028 and U+2029. Ranges of code points, in order.
struct CodePointRange {
    char32_t first;
    char32_t last;
};
constexpr CodePointRange invisibleCharacters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

// The code point of the well-formed UTF-8 sequence that starts at `at` and its length in bytes; a
// length of 0 for a single byte below 0x80 or a sequence cut short.
std::pair<char32_t, std::size_t> codePointAt(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size()) {
        return {0, 0};
    }
    char32_t point = lead & (0x7F >> length);
    for (std::size_t index = 1; index < length; ++index) {
        point = (point << 6) | (static_cast<unsigned char>(text[at + index]) & 0x3F);
    }
    return {point, length};
}

// The length of the invisible character (see `invisibleCharacters`) that starts at `at`, or 0.
std::size_t invisibleCharacterLength(const std::string& text, std::size_t at) {
    const auto [point, length] = codePointAt(text, at);
    if (length == 0) {
        return 0;
    }
    const auto* range =
        std::lower_bound(std::begin(invisibleCharacters), std::end(invisibleCharacters), point,
                         [](const CodePointRange& each, char32_t wanted) { return each.last < wanted; });
    return range != std::end(invisibleCharacters) && range->first <= point ? length : 0;
}

std::string sanitized(const std::string& raw, bool keepLayout) {
    const std::string text = zorv::text::repairUtf8(raw);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (keepLayout && (c == '\n' || c == '\t')) {
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += '?'; // a C1 control character, such as the single-byte escape introducer
            ++i;
        } else if (const auto length = invisibleCharacterLength(text, i); length != 0) {
            out += '?';
            i += length - 1;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

std::string terminalSafe(const std::string& text) {
    return sanitized(text, false);
}

std::string terminalSafeKeepingLayout(const std::string& text) {
    return sanitized(text, true);
}

} // namespace zorv::cli
