/*
 * Converts between raw bytes and base64 text, three bytes to four characters at a time, through a
 * 24-bit group held in an integer. Encoding picks characters straight from the alphabet; decoding
 * uses a reverse table that is built from the same alphabet at compile time, so the two directions
 * cannot drift apart. Decoding gives up at the first flaw and returns none, never the bytes
 * gathered so far.
 */
#include "ZorvKit/Utilities/ZorvBase64.hpp"

#include <array>
#include <cstdint>

namespace zorv::base64 {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet: 'A' gives 0 and '/' gives 63, while -1 marks a byte outside it. With 256
// entries, any byte cast to unsigned char is a valid index.
constexpr std::array<std::int8_t, 256> makeValues() {
    std::array<std::int8_t, 256> values{};
    for (auto& value : values) {
        value = -1;
    }
    for (std::size_t index = 0; index < alphabet.size(); ++index) {
        values[static_cast<unsigned char>(alphabet[index])] = static_cast<std::int8_t>(index);
    }
    return values;
}

constexpr auto values = makeValues();

} // namespace

std::string encode(std::string_view bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t index = 0;
    for (; index + 3 <= bytes.size(); index += 3) {
        // Without the casts, a byte of 0x80 or more could be sign-extended and overwrite the other
        // bytes' bits.
        std::uint32_t group = static_cast<unsigned char>(bytes[index]) << 16 |
                              static_cast<unsigned char>(bytes[index + 1]) << 8 |
                              static_cast<unsigned char>(bytes[index + 2]);
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += alphabet[group >> 6 & 63];
        text += alphabet[group & 63];
    }
    auto rest = bytes.size() - index;
    if (rest > 0) {
        std::uint32_t group = static_cast<unsigned char>(bytes[index]) << 16;
        if (rest == 2) {
            group |= static_cast<unsigned char>(bytes[index + 1]) << 8;
        }
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += rest == 2 ? alphabet[group >> 6 & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::string> decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t index = 0; index < text.size(); index += 4) {
        bool last = index + 4 == text.size();
        int padding = 0;
        if (last) {
            // A '=' in third place counts only if the fourth is one too. In "QQ=A" padding stays
            // 0, so the '=' is looked up as a character and refused.
            padding = (text[index + 3] == '=') + (text[index + 2] == '=' && text[index + 3] == '=');
        }
        std::uint32_t group = 0;
        for (int offset = 0; offset < 4; ++offset) {
            std::int8_t value = 0;
            if (offset < 4 - padding) {
                value = values[static_cast<unsigned char>(text[index + offset])];
                if (value < 0) {
                    return std::nullopt;
                }
            }
            // Padded places shift in zeros, so the bytes sit at the same bits in every group.
            // "QQ==" gives 0x410000, the byte 'A'; "QR==" gives 0x411000, whose leftover bit gets
            // it refused below.
            group = group << 6 | static_cast<std::uint32_t>(value);
        }
        // Bits below the last whole byte must be zero, so every byte string has one encoding.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) {
            return std::nullopt;
        }
        bytes += static_cast<char>(group >> 16 & 0xFF);
        if (padding < 2) {
            bytes += static_cast<char>(group >> 8 & 0xFF);
        }
        if (padding < 1) {
            bytes += static_cast<char>(group & 0xFF);
        }
    }
    return bytes;
}

} // namespace zorv::base64
