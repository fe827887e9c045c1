// The ICU calls of the kit's text helpers (collation for sorted lists, case folding and lowering,
// user-perceived characters, white space and letter classes), through libicuuc and libicui18n of the
// ICU the build compiled against, opened at the first call into each. Linked into the image, ICU's
// pointer tables and vtables filled most of the pages the loader relocates and write-protects at every
// start, although the common commands never call it: ASCII text takes paths of its own. Without the
// libraries every call that reports errors fails with U_MISSING_RESOURCE_ERROR, which the callers
// already answer (byte order, ASCII case folding, one character per code point); the character
// properties answer for ASCII exactly, leave every other character's case as it is and count it as a
// letter.

#include "LazyLibrary.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/uvernum.h>

// The shared objects are named by ICU's major version.
#define ZORV_ICU_STRING(text) #text
#define ZORV_ICU_SONAME(library, major) "lib" library ".so." ZORV_ICU_STRING(major)

// ICU's headers rename each C function after the library's version (ucol_open is ucol_open_72, see
// unicode/urename.h), and the libraries export only those names. Passed on through this macro, the name
// is expanded before ZORV_LAZY_CALL spells it, so each stand-in is defined under, and resolves, the
// versioned name.
#define ZORV_ICU_CALL(...) ZORV_LAZY_CALL(__VA_ARGS__)

namespace {

zorv::platform::lazy::LazyLibrary libicuuc{ZORV_ICU_SONAME("icuuc", U_ICU_VERSION_MAJOR_NUM)};
zorv::platform::lazy::LazyLibrary libicui18n{ZORV_ICU_SONAME("icui18n", U_ICU_VERSION_MAJOR_NUM)};

// Fails `status` as ICU does when its data cannot be loaded (unless it already failed) and gives
// `answer`.
template <typename Answer> Answer missing(UErrorCode* status, Answer answer) {
    if (status != nullptr && U_SUCCESS(*status)) {
        *status = U_MISSING_RESOURCE_ERROR;
    }
    return answer;
}

void missing(UErrorCode* status) {
    missing(status, 0);
}

bool isAsciiUpper(UChar32 c) {
    return c >= 'A' && c <= 'Z';
}

bool isAsciiLower(UChar32 c) {
    return c >= 'a' && c <= 'z';
}

// White space below U+0100, where it is the same in every Unicode version.
UBool latinWhiteSpace(UChar32 c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0;
}

} // namespace

extern "C" {

// Character properties.
ZORV_ICU_CALL(libicuuc, UBool, u_isUWhiteSpace, latinWhiteSpace(c), (UChar32 c), (c))
ZORV_ICU_CALL(libicuuc, UBool, u_isalpha, UBool(c >= 0x80 || isAsciiUpper(c) || isAsciiLower(c)), (UChar32 c), (c))
ZORV_ICU_CALL(libicuuc, UChar32, u_tolower, isAsciiUpper(c) ? c - 'A' + 'a' : c, (UChar32 c), (c))
ZORV_ICU_CALL(libicuuc, UChar32, u_totitle, isAsciiLower(c) ? c - 'a' + 'A' : c, (UChar32 c), (c))

// Case mapping of UTF-16 strings.
ZORV_ICU_CALL(libicuuc, int32_t, u_strToLower, missing(pErrorCode, 0),
              (UChar * dest, int32_t destCapacity, const UChar* src, int32_t srcLength, const char* locale,
               UErrorCode* pErrorCode),
              (dest, destCapacity, src, srcLength, locale, pErrorCode))
ZORV_ICU_CALL(libicuuc, int32_t, u_strFoldCase, missing(pErrorCode, 0),
              (UChar * dest, int32_t destCapacity, const UChar* src, int32_t srcLength, uint32_t options,
               UErrorCode* pErrorCode),
              (dest, destCapacity, src, srcLength, options, pErrorCode))

// Locales. Without the library the default is the root locale, which has no variant.
ZORV_ICU_CALL(libicuuc, const char*, uloc_getDefault, "", (void), ())
ZORV_ICU_CALL(libicuuc, int32_t, uloc_getVariant, missing(err, 0),
              (const char* localeID, char* variant, int32_t variantCapacity, UErrorCode* err),
              (localeID, variant, variantCapacity, err))

// Text over UTF-8 and the character iterator.
ZORV_ICU_CALL(libicuuc, UText*, utext_openUTF8, missing(status, static_cast<UText*>(nullptr)),
              (UText * ut, const char* s, int64_t length, UErrorCode* status), (ut, s, length, status))
ZORV_ICU_CALL(libicuuc, UText*, utext_close, nullptr, (UText * ut), (ut))
ZORV_ICU_CALL(libicuuc, UBreakIterator*, ubrk_open, missing(status, static_cast<UBreakIterator*>(nullptr)),
              (UBreakIteratorType type, const char* locale, const UChar* text, int32_t textLength, UErrorCode* status),
              (type, locale, text, textLength, status))
ZORV_ICU_CALL(libicuuc, void, ubrk_setUText, missing(status), (UBreakIterator * bi, UText* text, UErrorCode* status),
              (bi, text, status))
ZORV_ICU_CALL(libicuuc, void, ubrk_setText, missing(status),
              (UBreakIterator * bi, const UChar* text, int32_t textLength, UErrorCode* status),
              (bi, text, textLength, status))
ZORV_ICU_CALL(libicuuc, int32_t, ubrk_next, UBRK_DONE, (UBreakIterator * bi), (bi))
ZORV_ICU_CALL(libicuuc, void, ubrk_close, void(), (UBreakIterator * bi), (bi))

// Collation.
ZORV_ICU_CALL(libicui18n, UCollator*, ucol_open, missing(status, static_cast<UCollator*>(nullptr)),
              (const char* loc, UErrorCode* status), (loc, status))
ZORV_ICU_CALL(libicui18n, void, ucol_setStrength, void(), (UCollator * coll, UCollationStrength strength),
              (coll, strength))
ZORV_ICU_CALL(libicui18n, UCollationResult, ucol_strcollUTF8, missing(status, UCOL_EQUAL),
              (const UCollator* coll, const char* source, int32_t sourceLength, const char* target,
               int32_t targetLength, UErrorCode* status),
              (coll, source, sourceLength, target, targetLength, status))
ZORV_ICU_CALL(libicui18n, int32_t, ucol_getSortKey, 0,
              (const UCollator* coll, const UChar* source, int32_t sourceLength, uint8_t* result, int32_t resultLength),
              (coll, source, sourceLength, result, resultLength))
ZORV_ICU_CALL(libicui18n, void, ucol_close, void(), (UCollator * coll), (coll))

} // extern "C"
