#include "ZorvKillCLI/TerminalText.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

namespace zorv::cli {
namespace {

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
