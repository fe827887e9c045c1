#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <utility>

// Only ICU's C functions are called here: the tool opens ICU on first use through stand-ins of the same
// names, which C++ classes cannot have. The conversions between UTF-8 and UTF-16 are ICU's inline macros,
// so they work even where ICU cannot be opened.
namespace zorv::text {
namespace {

// How many bytes at the start of `text` are ASCII. Names and paths are read at every refresh and are
// mostly ASCII, so eight bytes are tested at a time.
size_t asciiPrefixLength(std::string_view text) {
    constexpr uint64_t highBits = 0x8080808080808080u;
    size_t at = 0;
    for (; at + sizeof(uint64_t) <= text.size(); at += sizeof(uint64_t)) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if ((word & highBits) != 0) {
            break;
        }
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) {
        ++at;
    }
    return at;
}

bool isAscii(std::string_view text) {
    return asciiPrefixLength(text) == text.size();
}

// Where the first ill-formed UTF-8 sequence of `bytes` at or after `from` begins, npos when there is
// none; `after` is then where that sequence ends.
size_t nextIllFormed(std::string_view bytes, size_t from, size_t& after) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    int32_t index = static_cast<int32_t>(from);
    while (index < length) {
        if (data[index] < 0x80) {
            ++index;
            continue;
        }
        const int32_t start = index;
        UChar32 c = 0;
        U8_NEXT(data, index, length, c);
        if (c < 0) {
            after = static_cast<size_t>(index);
            return static_cast<size_t>(start);
        }
    }
    return std::string_view::npos;
}

// Where the first ill-formed UTF-8 sequence of `bytes` begins, npos when there is none.
size_t firstIllFormed(std::string_view bytes) {
    size_t after = 0;
    return nextIllFormed(bytes, asciiPrefixLength(bytes), after);
}

void appendUtf8(std::string& out, UChar32 c) {
    uint8_t bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

// Well-formed UTF-16 as UTF-8.
std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t index = 0; index < length;) {
        UChar32 c = 0;
        U16_NEXT(text.data(), index, length, c);
        appendUtf8(out, c);
    }
    return out;
}

// What an ICU function that writes UTF-16 into a buffer (`write(buffer, capacity, &status)`, returning
// the whole length) wrote; the buffer starts at `guess` units and grows once when that is short. None
// when the function fails, as it does without ICU.
template <typename Write> std::optional<std::u16string> writtenUtf16(size_t guess, Write write) {
    std::u16string out(guess, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = write(out.data(), static_cast<int32_t>(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = write(out.data(), length, &status);
    }
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    out.resize(static_cast<size_t>(length));
    return out;
}

// Without ICU only A to Z fold, and every other character stays as it is.
std::u16string asciiFolded(std::u16string text) {
    for (auto& unit : text) {
        if (unit >= u'A' && unit <= u'Z') {
            unit = static_cast<char16_t>(unit - u'A' + u'a');
        }
    }
    return text;
}

// The text case-folded, as ICU's case-insensitive comparisons compare it.
std::u16string folded(std::string_view text, uint32_t options = U_FOLD_CASE_DEFAULT) {
    const auto unicode = utf16(text);
    auto result = writtenUtf16(unicode.size() + 16, [&](UChar* buffer, int32_t capacity, UErrorCode* status) {
        return u_strFoldCase(buffer, capacity, unicode.data(), static_cast<int32_t>(unicode.size()), options, status);
    });
    return result ? std::move(*result) : asciiFolded(unicode);
}

int sign(int order) {
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The calling thread's collator for the process's locale at secondary strength (accents count, letter
// case does not), or null when ICU cannot make one. Making a collator is costly and sharing one between
// threads is not safe, so each thread keeps one.
const UCollator* threadCollator() {
    thread_local icu::LocalUCollatorPointer collator([] {
        UErrorCode status = U_ZERO_ERROR;
        // The C locale maps to en_US_POSIX, whose collation orders like ASCII (capitals first) and so keeps
        // capitals apart at every strength; without a real locale the root order is what a user expects.
        const char* locale = uloc_getDefault();
        char variant[ULOC_FULLNAME_CAPACITY] = "";
        uloc_getVariant(locale, variant, sizeof variant, &status);
        if (U_SUCCESS(status) && std::string_view(variant) == "POSIX") {
            locale = "";
        }
        status = U_ZERO_ERROR;
        UCollator* made = ucol_open(locale, &status);
        if (U_FAILURE(status)) {
            ucol_close(made);
            return static_cast<UCollator*>(nullptr);
        }
        ucol_setStrength(made, UCOL_SECONDARY);
        return made;
    }());
    return collator.getAlias();
}

// -1, 0 or 1 by the thread's collator; none without one.
std::optional<int> collated(std::string_view a, std::string_view b) {
    const UCollator* collator = threadCollator();
    if (collator == nullptr) {
        return std::nullopt;
    }
    const std::string left = repairUtf8(a);
    const std::string right = repairUtf8(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order = ucol_strcollUTF8(collator, left.data(), static_cast<int32_t>(left.size()),
                                                    right.data(), static_cast<int32_t>(right.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return order == UCOL_LESS ? -1 : (order == UCOL_GREATER ? 1 : 0);
}

} // namespace

std::string repairUtf8(std::string_view bytes) {
    // Most text is well formed, and most of it ASCII: such text is copied whole. Only text with an
    // ill-formed sequence is rebuilt, a run of good bytes at a time.
    size_t after = 0;
    size_t bad = nextIllFormed(bytes, asciiPrefixLength(bytes), after);
    if (bad == std::string_view::npos) {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size() + 8);
    size_t runStart = 0;
    while (bad != std::string_view::npos) {
        out.append(bytes.substr(runStart, bad - runStart));
        out += "\xEF\xBF\xBD";
        runStart = after;
        bad = nextIllFormed(bytes, after, after);
    }
    out.append(bytes.substr(runStart));
    return out;
}

void repairUtf8InPlace(std::string& text) {
    if (firstIllFormed(text) != std::string_view::npos) {
        text = repairUtf8(text);
    }
}

std::u16string utf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t index = 0; index < length;) {
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(data, index, length, c);
        if (U_IS_BMP(c)) {
            out += static_cast<char16_t>(c);
        } else {
            out += static_cast<char16_t>(U16_LEAD(c));
            out += static_cast<char16_t>(U16_TRAIL(c));
        }
    }
    return out;
}

std::string lowercased(std::string_view text) {
    // ASCII text lowercases by the root rules exactly as by its own: most process names, paths and
    // identifiers are ASCII, and they skip the round trip through UTF-16 (a short command never opens
    // ICU for them).
    if (isAscii(text)) {
        return asciiLowercased(text);
    }
    const auto unicode = utf16(text);
    // The root locale (""), so no language's own rules apply.
    const auto lowered = writtenUtf16(unicode.size() + 16, [&](UChar* buffer, int32_t capacity, UErrorCode* status) {
        return u_strToLower(buffer, capacity, unicode.data(), static_cast<int32_t>(unicode.size()), "", status);
    });
    return lowered ? toUtf8(*lowered) : asciiLowercased(repairUtf8(text));
}

void appendLowercased(std::string& out, std::string_view text) {
    if (!isAscii(text)) {
        out += lowercased(text);
        return;
    }
    const size_t start = out.size();
    out += text;
    for (size_t at = start; at < out.size(); ++at) {
        if (out[at] >= 'A' && out[at] <= 'Z') {
            out[at] = static_cast<char>(out[at] - 'A' + 'a');
        }
    }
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

std::string caseFolded(std::string_view text, CaseFolding rules) {
    return toUtf8(folded(text, rules == CaseFolding::turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return folded(a) == folded(b);
}

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    if (auto order = collated(a, b)) {
        return *order;
    }
    // UTF-8 orders by code point.
    return sign(toUtf8(folded(a)).compare(toUtf8(folded(b))));
}

std::string localizedCaseInsensitiveKey(std::string_view text) {
    // The first byte tells the two kinds of key apart, should ICU fail for one text and not another.
    if (const UCollator* collator = threadCollator()) {
        const auto unicode = utf16(text);
        const auto length = static_cast<int32_t>(unicode.size());
        std::string key(unicode.size() * 3 + 16, '\0');
        key[0] = '\1';
        auto* bytes = reinterpret_cast<uint8_t*>(key.data() + 1);
        const auto capacity = static_cast<int32_t>(key.size() - 1);
        int32_t needed = ucol_getSortKey(collator, unicode.data(), length, bytes, capacity);
        if (needed > capacity) {
            key.assign(static_cast<size_t>(needed) + 1, '\0');
            key[0] = '\1';
            bytes = reinterpret_cast<uint8_t*>(key.data() + 1);
            needed = ucol_getSortKey(collator, unicode.data(), length, bytes, needed);
        }
        if (needed > 0) {
            // The key ends with a zero byte of its own, which orders nothing.
            key.resize(static_cast<size_t>(needed));
            return key;
        }
    }
    return '\0' + toUtf8(folded(text));
}

std::shared_ptr<const std::string> SortKeyMemo::key(std::string_view text) {
    std::lock_guard guard(lock_);
    if (const auto found = current_.find(text); found != current_.end()) {
        return found->second;
    }
    // A key of the round before moves over to this round whole.
    Keys::node_type kept;
    if (const auto found = previous_.find(text); found != previous_.end()) {
        kept = previous_.extract(found);
    }
    if (current_.size() >= keptKeys) {
        previous_ = std::move(current_);
        current_.clear();
    }
    if (kept) {
        return current_.insert(std::move(kept)).position->second;
    }
    return current_.emplace(std::string(text), std::make_shared<const std::string>(localizedCaseInsensitiveKey(text)))
        .first->second;
}

std::size_t SortKeyMemo::size() const {
    std::lock_guard guard(lock_);
    return current_.size() + previous_.size();
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.empty()) {
        return true;
    }
    // Both are well-formed, so a match never starts or ends inside a surrogate pair.
    return folded(text).find(folded(part)) != std::u16string::npos;
}

std::string trimmed(std::string_view text) {
    const std::string valid = repairUtf8(text);
    const auto* data = reinterpret_cast<const uint8_t*>(valid.data());
    const auto length = static_cast<int32_t>(valid.size());
    // Each round steps over one character of white space; the first other character stops it.
    int32_t start = 0;
    for (int32_t next = start; start < length; start = next) {
        UChar32 c = 0;
        U8_NEXT_UNSAFE(data, next, c);
        if (!u_isUWhiteSpace(c)) {
            break;
        }
    }
    int32_t end = length;
    for (int32_t previous = end; end > start; end = previous) {
        UChar32 c = 0;
        U8_PREV_UNSAFE(data, previous, c);
        if (!u_isUWhiteSpace(c)) {
            break;
        }
    }
    return valid.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

std::string capitalized(std::string_view text) {
    const std::string valid = repairUtf8(text);
    const auto* data = reinterpret_cast<const uint8_t*>(valid.data());
    const auto length = static_cast<int32_t>(valid.size());
    std::string out;
    out.reserve(valid.size());
    bool afterLetter = false;
    for (int32_t index = 0; index < length;) {
        UChar32 c = 0;
        U8_NEXT_UNSAFE(data, index, c);
        appendUtf8(out, afterLetter ? u_tolower(c) : u_totitle(c));
        afterLetter = u_isalpha(c) != 0;
    }
    return out;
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
    if (auto order = collated(a, b)) {
        return *order;
    }
    // The case-folded texts in UTF-16 code unit order, as ICU's case-insensitive comparison orders them.
    return sign(folded(a).compare(folded(b)));
}

size_t characterCount(std::string_view text) {
    return characterBoundaries(repairUtf8(text)).size() - 1;
}

std::vector<size_t> characterBoundaries(std::string_view text) {
    std::vector<size_t> boundaries{0};
    boundaries.reserve(text.size() + 1);
    // Plain ASCII is one character per byte, except that CR LF stays together.
    if (isAscii(text)) {
        for (size_t index = 1; index <= text.size(); ++index) {
            if (index < text.size() && text[index - 1] == '\r' && text[index] == '\n') {
                continue;
            }
            boundaries.push_back(index);
        }
        return boundaries;
    }
    // Making a character iterator is costly; each thread keeps one.
    thread_local icu::LocalUBreakIteratorPointer iterator([] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* made = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        return U_FAILURE(status) ? nullptr : made;
    }());
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUTextPointer utext(utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    if (iterator.isValid() && U_SUCCESS(status)) {
        // Indexes over UTF-8 text are byte offsets.
        ubrk_setUText(iterator.getAlias(), utext.getAlias(), &status);
        if (U_SUCCESS(status)) {
            for (int32_t pos = ubrk_next(iterator.getAlias()); pos != UBRK_DONE; pos = ubrk_next(iterator.getAlias())) {
                boundaries.push_back(static_cast<size_t>(pos));
            }
        }
        // The iterator holds its own clone of the text; keep it from pointing at this one.
        status = U_ZERO_ERROR;
        ubrk_setText(iterator.getAlias(), nullptr, 0, &status);
    }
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
