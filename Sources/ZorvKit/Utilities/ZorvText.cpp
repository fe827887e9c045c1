#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <charconv>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace zorv::text {
namespace {

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString folded(std::string_view text) {
    auto unicode = toUnicode(repairUtf8(text));
    unicode.foldCase();
    return unicode;
}

} // namespace

std::string repairUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    int32_t index = 0;
    while (index < length) {
        int32_t start = index;
        UChar32 c = 0;
        U8_NEXT(data, index, length, c);
        if (c < 0) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(index - start)));
        }
    }
    return out;
}

std::string lowercased(std::string_view text) {
    // ASCII text lowercases by the root rules exactly as by its own: most process names, paths and
    // identifiers are ASCII, and they skip the round trip through UTF-16 (a short command never sets
    // up ICU's case mapping for them).
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return asciiLowercased(text);
    }
    auto unicode = toUnicode(repairUtf8(text));
    unicode.toLower(icu::Locale::getRoot());
    return toUtf8(unicode);
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string asciiUppercased(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return folded(a) == folded(b);
}

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    // Making a collator is costly and sharing one between threads is not safe; each thread keeps one.
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The POSIX locale (no LANG set) collates in ASCII order, capitals first; the root collation
        // is what a user without a language setting expects.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string_view(locale.getVariant()) == "POSIX") {
            locale = icu::Locale::getRoot();
        }
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !made) {
            return std::unique_ptr<icu::Collator>();
        }
        // Secondary strength: accents count, letter case does not.
        made->setStrength(icu::Collator::SECONDARY);
        return made;
    }();
    if (!collator) {
        return folded(a).compareCodePointOrder(folded(b));
    }
    UErrorCode status = U_ZERO_ERROR;
    auto result = collator->compare(toUnicode(repairUtf8(a)), toUnicode(repairUtf8(b)), status);
    if (U_FAILURE(status)) {
        return folded(a).compareCodePointOrder(folded(b));
    }
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.empty()) {
        return true;
    }
    return folded(text).indexOf(folded(part)) >= 0;
}

std::string trimmed(std::string_view text) {
    auto unicode = toUnicode(repairUtf8(text));
    int32_t start = 0;
    int32_t end = unicode.length();
    while (start < end && u_isUWhiteSpace(unicode.char32At(start))) {
        start = unicode.moveIndex32(start, 1);
    }
    while (end > start) {
        int32_t previous = unicode.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(unicode.char32At(previous))) {
            break;
        }
        end = previous;
    }
    return toUtf8(unicode.tempSubStringBetween(start, end));
}

std::string capitalized(std::string_view text) {
    auto unicode = toUnicode(repairUtf8(text));
    icu::UnicodeString out;
    bool afterLetter = false;
    for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
        UChar32 c = unicode.char32At(i);
        out.append(afterLetter ? u_tolower(c) : u_totitle(c));
        afterLetter = u_isalpha(c) != 0;
    }
    return toUtf8(out);
}

std::string replacingNonAlphanumerics(std::string_view text, std::string_view replacement) {
    const std::string valid = repairUtf8(text);
    const auto* data = reinterpret_cast<const uint8_t*>(valid.data());
    const auto length = static_cast<int32_t>(valid.size());
    std::string out;
    int32_t index = 0;
    while (index < length) {
        const int32_t start = index;
        UChar32 c = 0;
        U8_NEXT(data, index, length, c);
        constexpr uint32_t alphanumeric = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
        if ((U_GET_GC_MASK(c) & alphanumeric) != 0) {
            out.append(valid, static_cast<size_t>(start), static_cast<size_t>(index - start));
        } else {
            out.append(replacement);
        }
    }
    return out;
}

int compareLocalizedIgnoringCase(std::string_view a, std::string_view b) {
    // A collator is costly to make and not safe to share between threads: one per thread.
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The C locale maps to en_US_POSIX, whose collation orders like ASCII and so keeps capitals apart
        // at every strength; without a real locale the root order is the sensible one.
        auto locale = icu::Locale::getDefault();
        if (std::string_view(locale.getVariant()) == "POSIX") {
            locale = icu::Locale::getRoot();
        }
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status)) {
            made.reset();
        }
        if (made) {
            made->setStrength(icu::Collator::SECONDARY);
        }
        return made;
    }();
    auto left = toUnicode(repairUtf8(a));
    auto right = toUnicode(repairUtf8(b));
    if (!collator) {
        return left.caseCompare(right, U_FOLD_CASE_DEFAULT);
    }
    UErrorCode status = U_ZERO_ERROR;
    auto order = collator->compare(left, right, status);
    if (U_FAILURE(status)) {
        return left.caseCompare(right, U_FOLD_CASE_DEFAULT);
    }
    return order == UCOL_LESS ? -1 : (order == UCOL_GREATER ? 1 : 0);
}

size_t characterCount(std::string_view text) {
    auto unicode = toUnicode(repairUtf8(text));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !iterator) {
        return static_cast<size_t>(unicode.countChar32());
    }
    iterator->setText(unicode);
    size_t count = 0;
    for (int32_t pos = iterator->next(); pos != icu::BreakIterator::DONE; pos = iterator->next()) {
        ++count;
    }
    return count;
}

std::vector<size_t> characterBoundaries(std::string_view text) {
    std::vector<size_t> boundaries{0};
    boundaries.reserve(text.size() + 1);
    // Plain ASCII is one character per byte, except that CR LF stays together.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (size_t index = 1; index <= text.size(); ++index) {
            if (index < text.size() && text[index - 1] == '\r' && text[index] == '\n') {
                continue;
            }
            boundaries.push_back(index);
        }
        return boundaries;
    }
    // Making a character iterator is costly; each thread keeps one.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (iterator && U_SUCCESS(status)) {
        // Indexes over UTF-8 text are byte offsets.
        iterator->setText(utext, status);
        if (U_SUCCESS(status)) {
            for (int32_t pos = iterator->next(); pos != icu::BreakIterator::DONE; pos = iterator->next()) {
                boundaries.push_back(static_cast<size_t>(pos));
            }
        }
        // The iterator holds its own clone of the text; keep it from pointing at this one.
        iterator->setText(icu::UnicodeString());
    }
    utext_close(utext);
    if (boundaries.back() != text.size()) {
        // Without an iterator every code point counts as a character.
        boundaries.assign(1, 0);
        const auto* data = reinterpret_cast<const uint8_t*>(text.data());
        const auto length = static_cast<int32_t>(text.size());
        int32_t index = 0;
        while (index < length) {
            U8_FWD_1(data, index, length);
            boundaries.push_back(static_cast<size_t>(index));
        }
    }
    return boundaries;
}

std::string fixedPoint(double value, int digits) {
    char buffer[400]; // the widest double in fixed notation, with up to 60 digits after the point
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

} // namespace zorv::text
