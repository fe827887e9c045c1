/*
 * Formats credit amounts, model sizes and spending limits as text, and parses typed limits back
 * into numbers. fixedDigits supplies plain ASCII digits to the format functions, and formatCredits
 * alone passes them on through localised for the language's digits and separators. The text from
 * editableNumberText keeps a plain point, so parseLimitInput can read it back.
 */
#include "ZorvKitCloud/UI/Credits/ZorvCreditsUIFormatter.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace zorv {

namespace {

// 0.005 is half of the second decimal: 2.996 counts as 3, 2.99 does not. Values that would come
// out with .00 are caught here, so formatCredits has at most one trailing zero to drop.
bool nearlyWhole(double x) {
    return std::fabs(x - std::round(x)) < 0.005;
}

// Fixed-point digits of `x` with `digits` decimals, correctly rounded (ties to even) and always with a
// point, whatever the C locale says.
std::string fixedDigits(double x, int digits) {
    // The largest double has 309 digits before the point, so 400 characters are enough with the up
    // to two decimals used here.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), x, std::chars_format::fixed, digits);
    return std::string(buffer, result.ptr);
}

// Counts each digit up from the locale's zero, so the input must hold '0' to '9' only.
QString localDigits(const QLocale& locale, std::string_view ascii) {
    const char32_t zero = locale.zeroDigit().toUcs4().value(0, U'0');
    QString out;
    for (char c : ascii) {
        const char32_t digit = zero + static_cast<char32_t>(c - '0');
        out += QString::fromUcs4(&digit, 1);
    }
    return out;
}

// Grouped whole part in the locale's own rules, then its decimal separator and the fraction digits.
std::string localised(const std::string& fixed, const QLocale& locale) {
    const auto point = fixed.find('.');
    const std::string whole = fixed.substr(0, point);
    QString text;
    // Any 18 digits fit in a 64-bit integer; longer numbers go through double.
    if (whole.size() <= 18) {
        text = locale.toString(static_cast<qlonglong>(std::stoll(whole)));
    } else {
        text = locale.toString(std::stod(whole), 'f', 0);
    }
    if (point != std::string::npos) {
        text += locale.decimalPoint() + localDigits(locale, std::string_view(fixed).substr(point + 1));
    }
    return text.toStdString();
}

} // namespace

std::string ZorvCreditsUIFormatter::formatCredits(double amount, ZorvLanguage language) {
    double x = std::isfinite(amount) && amount > 0 ? amount : 0;
    const QLocale locale(QString::fromStdString(std::string(language.rawValue())));
    std::string fixed;
    // So 123.6 reads 124, 99.996 reads 100, 12.5 keeps one decimal and 12.34 keeps both.
    if (x >= 100 || nearlyWhole(x)) {
        // At most one digit for a nearly whole amount rounds to ".0", which the minimum of 0 drops.
        fixed = fixedDigits(x, 0);
    } else {
        fixed = fixedDigits(x, 2);
        if (fixed.back() == '0') {
            fixed.pop_back();
        }
    }
    if (fixed.empty() || fixed.find_first_not_of("0123456789.") != std::string::npos) {
        char fallback[64];
        std::snprintf(fallback, sizeof(fallback), "%.1f", x);
        return fallback;
    }
    return localised(fixed, locale);
}

std::string ZorvCreditsUIFormatter::formatBytes(std::int64_t bytes) {
    if (bytes <= 0) {
        return "";
    }
    const double gigabytes = static_cast<double>(bytes) / 1073741824.0;
    // Just under 2^30 bytes still reads 1024 MB, and 1,610,612,736 bytes read 1.5 GB.
    if (gigabytes >= 1) {
        return fixedDigits(gigabytes, 1) + " GB";
    }
    return fixedDigits(static_cast<double>(bytes) / 1048576.0, 0) + " MB";
}

ZorvCreditsUIFormatter::LimitInput ZorvCreditsUIFormatter::parseLimitInput(std::string_view text) {
    const std::string trimmedText = text::trimmed(text);
    if (trimmedText.empty()) {
        return {true, std::nullopt};
    }
    std::string cleaned;
    for (char c : trimmedText) {
        if (c == ' ') {
            continue;
        }
        // "2,5" reads as 2.5; "1,250.5" ends up with two points and is rejected below.
        cleaned += c == ',' ? '.' : c;
    }
    // The C library's syntax: an optional sign, digits with an optional point, an optional exponent.
    std::string_view number = cleaned;
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    // from_chars would accept a minus sign after the one removed above, as well as inf and nan;
    // this check turns them away first.
    if (number.empty() || !(std::isdigit(static_cast<unsigned char>(number.front())) || number.front() == '.')) {
        return {false, std::nullopt};
    }
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // Trailing characters, as in 12abc, and values out of range, as in 1e999, are invalid.
    if (result.ec != std::errc() || result.ptr != number.data() + number.size()) {
        return {false, std::nullopt};
    }
    if (negative) {
        value = -value;
    }
    if (std::isnan(value) || std::isinf(value) || value < 0) {
        return {false, std::nullopt};
    }
    if (value == 0) {
        return {true, std::nullopt};
    }
    return {true, value};
}

std::string ZorvCreditsUIFormatter::editableNumberText(std::optional<double> value) {
    if (!value || !std::isfinite(*value) || *value <= 0) {
        return "";
    }
    // 19.999 becomes 20, and 7.5 becomes 7.50.
    const double whole = std::round(*value);
    if (std::fabs(*value - whole) < 0.005) {
        return fixedDigits(whole, 0);
    }
    return fixedDigits(*value, 2);
}

} // namespace zorv
