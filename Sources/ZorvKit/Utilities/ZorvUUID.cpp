/*
 * Makes, reads and writes 128-bit identifiers. New ones take their bits from the kernel's random
 * source and then get their version and variant marks, while parsed ones keep the sixteen bytes
 * exactly as written. Parsing and writing agree on where the dashes stand, so written text reads
 * back as the same identifier.
 */
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>

namespace zorv {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool isDashPosition(size_t index) {
    return index == 8 || index == 13 || index == 18 || index == 23;
}

// Fills `bytes` straight from the kernel's random source: a new identifier needs no cryptography
// library loaded (the app makes some at start, the tool whenever it logs an act).
void fillRandom(std::uint8_t* bytes, size_t count) {
    size_t filled = 0;
    while (filled < count) {
        // The kernel may hand over fewer bytes than asked for, so each pass asks only for the
        // rest. A call interrupted by a signal is simply made again.
        const ssize_t got = ::getrandom(bytes + filled, count - filled, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // The system's random source failing is not something a caller can recover from.
            throw std::runtime_error("no random bytes available for a new identifier");
        }
        filled += static_cast<size_t>(got);
    }
}

ZorvUUID versionFour(std::array<std::uint8_t, 16> bytes) {
    // The high half of byte 6 holds the version and the top two bits of byte 8 the variant: 0xFF
    // becomes 0x4F and 0xBF. The other 122 bits stay random.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return ZorvUUID(bytes);
}

} // namespace

ZorvUUID ZorvUUID::random() {
    std::array<std::uint8_t, 16> bytes{};
    fillRandom(bytes.data(), bytes.size());
    return versionFour(bytes);
}

std::vector<ZorvUUID> ZorvUUID::random(size_t count) {
    std::vector<std::array<std::uint8_t, 16>> bytes(count);
    // An empty vector has no front() to point at. Otherwise the arrays lie back to back, so one
    // fill covers them all.
    if (count > 0) {
        fillRandom(bytes.front().data(), count * sizeof bytes.front());
    }
    std::vector<ZorvUUID> ids;
    ids.reserve(count);
    for (const auto& one : bytes) {
        ids.push_back(versionFour(one));
    }
    return ids;
}

std::optional<ZorvUUID> ZorvUUID::parse(std::string_view text) {
    if (text.size() != 36) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> bytes{};
    size_t byteIndex = 0;
    for (size_t i = 0; i < text.size();) {
        if (isDashPosition(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            ++i;
            continue;
        }
        int high = hexValue(text[i]);
        // The groups between dashes have even lengths, so digits pair up within a group and the 32
        // of them fill exactly 16 bytes: "7F" gives 7 * 16 + 15 = 127.
        int low = i + 1 < text.size() && !isDashPosition(i + 1) ? hexValue(text[i + 1]) : -1;
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[byteIndex++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return ZorvUUID(bytes);
}

std::string ZorvUUID::string() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        // Two digits a byte put these dashes at text offsets 8, 13, 18 and 23, where parse expects
        // them.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(digits[bytes_[i] >> 4]);
        text.push_back(digits[bytes_[i] & 0x0F]);
    }
    return text;
}

} // namespace zorv

std::size_t std::hash<zorv::ZorvUUID>::operator()(const zorv::ZorvUUID& id) const noexcept {
    std::size_t value = 1469598103934665603ULL;
    for (auto byte : id.bytes()) {
        value = (value ^ byte) * 1099511628211ULL;
    }
    return value;
}
