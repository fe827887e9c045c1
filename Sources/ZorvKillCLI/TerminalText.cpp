#include "ZorvKillCLI/TerminalText.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

namespace zorv::cli {
namespace {

// The length of the bidirectional control that starts at `at` (the marks U+200E, U+200F and U+061C,
// the embeddings and overrides U+202A to U+202E, the isolates U+2066 to U+2069), or 0. Each reorders
// the text around it in a terminal that follows the bidirectional algorithm, so a name could show as
// another.
std::size_t bidiControlLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t index) {
        return index < text.size() ? static_cast<unsigned char>(text[index]) : 0u;
    };
    if (byte(at) == 0xD8 && byte(at + 1) == 0x9C) {
        return 2;
    }
    if (byte(at) != 0xE2) {
        return 0;
    }
    const auto second = byte(at + 1);
    const auto third = byte(at + 2);
    if (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) {
        return 3;
    }
    if (second == 0x81 && third >= 0xA6 && third <= 0xA9) {
        return 3;
    }
    return 0;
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
        } else if (const auto length = bidiControlLength(text, i); length != 0) {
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
