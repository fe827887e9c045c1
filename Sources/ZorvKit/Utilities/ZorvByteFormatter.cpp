/*
 * Builds display texts from numbers, and quoted fields for CSV. The size and rate methods bring
 * bad input into range first, then walk up a ladder of limits and scale by the unit they stop at.
 * Whole numbers are written with `std::to_chars`, which ignores the locale, and fractions go
 * through `text::fixedPoint`. The methods share no state, so they can be called in any order.
 */
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace zorv {
namespace {

// The longest 64-bit value, the lowest negative one, takes 20 characters, so the buffer always has
// room. `to_chars` writes no terminating zero, which is why the end pointer sets the length.
std::string decimal(std::int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// "%02d": at least two digits.
std::string twoDigits(std::int64_t value) {
    auto text = decimal(value);
    return text.size() < 2 ? "0" + text : text;
}

// Whether the first user-perceived character of `text` is exactly its first byte. The formula
// starters are all single ASCII characters, but "\r\n" or "=" with a combining mark are one
// character of two code points, and those are not in the set.
bool firstCharacterIsFirstByte(std::string_view text) {
    const auto boundaries = text::characterBoundaries(text);
    return boundaries.size() > 1 && boundaries[1] == 1;
}

} // namespace

std::string ZorvByteFormatter::format(std::int64_t bytes) {
    // The limits are compared with the integer, so the choice of unit does not depend on
    // floating-point precision; 1,536 gives "1.5 KB".
    const std::int64_t n = bytes < 0 ? 0 : bytes;
    const auto value = static_cast<double>(n);
    if (n <= 999) {
        return decimal(n) + " B";
    }
    if (n <= 999'999) {
        return text::fixedPoint(value / 1e3, 1) + " KB";
    }
    if (n <= 999'999'999) {
        return text::fixedPoint(value / 1e6, 1) + " MB";
    }
    if (n <= 999'999'999'999) {
        return text::fixedPoint(value / 1e9, 2) + " GB";
    }
    return text::fixedPoint(value / 1e12, 2) + " TB";
}

std::string ZorvByteFormatter::formatRate(double bytesPerSecond) {
    // NaN needs its own test because `NaN < 0` is false.
    const double value = (std::isnan(bytesPerSecond) || bytesPerSecond < 0) ? 0 : bytesPerSecond;
    if (value < 1e3) {
        // As with sizes, the unit is settled before rounding: 999.6 prints as "1000 B/s".
        return decimal(static_cast<std::int64_t>(std::round(value))) + " B/s";
    }
    if (value < 1e6) {
        return text::fixedPoint(value / 1e3, 1) + " KB/s";
    }
    if (value < 1e9) {
        return text::fixedPoint(value / 1e6, 1) + " MB/s";
    }
    if (std::isinf(value)) {
        return "inf GB/s";
    }
    return text::fixedPoint(value / 1e9, 2) + " GB/s";
}

std::string ZorvByteFormatter::formatDuration(double seconds) {
    // Rounding comes before the split so that a carry reaches the minutes: 59.6 becomes 60 and
    // prints as "01:00".
    const double rounded = std::round(seconds);
    std::int64_t total = 0;
    if (std::isnan(rounded) || rounded <= 0) {
        total = 0;
    } else if (rounded >= 0x1p63) {
        // Casting a double of 2^63 or more to a 64-bit integer is undefined, so such values,
        // infinity included, must not reach the cast below.
        total = std::numeric_limits<std::int64_t>::max();
    } else {
        total = static_cast<std::int64_t>(rounded);
    }
    // For 3,725 seconds this gives 1, 2 and 5, printed as "1:02:05".
    const std::int64_t hours = total / 3600;
    const std::int64_t minutes = total % 3600 / 60;
    const std::int64_t secs = total % 60;
    if (total < 3600) {
        return twoDigits(minutes) + ":" + twoDigits(secs);
    }
    return decimal(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(secs);
}

double ZorvByteFormatter::savingsPercent(std::int64_t original, std::int64_t optimized) {
    if (original <= 0) {
        return 0;
    }
    // The difference is exact when it fits 64 bits; only a far-out `optimized` needs doubles for it.
    std::int64_t difference = 0;
    // The builtin returns true on overflow, which with a positive `original` takes a hugely
    // negative `optimized`. In the usual case 200 against 150 leaves 50, or 25 percent.
    const double saved = __builtin_sub_overflow(original, optimized, &difference)
                             ? static_cast<double>(original) - static_cast<double>(optimized)
                             : static_cast<double>(difference);
    return saved / static_cast<double>(original) * 100;
}

std::string ZorvByteFormatter::csvSafeField(std::string_view text) {
    std::string field = "\"";
    if (!text.empty()) {
        switch (text.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
            // The apostrophe goes inside the quotes: =1+1 becomes "'=1+1".
            if (firstCharacterIsFirstByte(text)) {
                field += '\'';
            }
            break;
        default:
            break;
        }
    }
    // Commas and line breaks pass through unchanged, as the surrounding quotes keep them inside
    // the field; a"b becomes "a""b".
    for (char c : text) {
        if (c == '"') {
            field += '"';
        }
        field += c;
    }
    field += '"';
    return field;
}

} // namespace zorv
