#include "ZorvKit/Utilities/ZorvText.hpp"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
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
    auto unicode = toUnicode(repairUtf8(text));
    unicode.toLower(icu::Locale::getRoot());
    return toUtf8(unicode);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return folded(a) == folded(b);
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

} // namespace zorv::text
