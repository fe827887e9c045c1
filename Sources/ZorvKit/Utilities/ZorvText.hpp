#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Unicode text helpers shared by the records and services.
namespace zorv::text {

// Replaces every ill-formed UTF-8 sequence with U+FFFD; well-formed text comes back unchanged.
std::string repairUtf8(std::string_view bytes);

// The same repair made in the text itself, which well-formed text leaves as it is (no copy made).
void repairUtf8InPlace(std::string& text);

// The text as UTF-16, every ill-formed UTF-8 sequence replaced with U+FFFD as `repairUtf8` replaces it.
std::u16string utf16(std::string_view bytes);

// Full Unicode lower-casing (not locale-tailored).
std::string lowercased(std::string_view text);

// Appends `lowercased(text)` to `out`; ASCII text is lowered in place there, without a copy of its own.
void appendLowercased(std::string& out, std::string_view text);

// Lower-cases A to Z only; every other byte is left as it is. For codes, tags, file extensions and
// command words, which are ASCII whatever the user's language.
std::string asciiLowercased(std::string_view text);

// Upper-cases a to z only, the same way.
std::string asciiUppercased(std::string_view text);

// Case-folding rules: Unicode's default, or with the Turkic dotted and dotless i (I folds to ı and
// İ to i, where the default folds I to i and İ to i with a combining dot).
enum class CaseFolding { standard, turkic };

// The text case-folded by Unicode rules, for matching words whatever their case ("SEND" and "Send"
// give "send"; with the Turkic rules "SİL" gives "sil" and "YANITLA" gives "yanıtla").
std::string caseFolded(std::string_view text, CaseFolding rules = CaseFolding::standard);

// Equality ignoring case, by Unicode case folding.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Orders two texts as a list shown to the user would, by the collation of the process's locale with
// letter case ignored (accents still count): negative when `a` comes first, 0 when they tie, positive
// when `b` comes first. Without a collator for the locale, the case-folded texts compare by code point.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

// A key for sorting many texts by `localizedCaseInsensitiveCompare`: the keys of two texts compare (as
// byte strings) the way the texts do, so a sort makes each key once instead of collating both texts
// at every comparison. Keys are only comparable when made on the same thread.
std::string localizedCaseInsensitiveKey(std::string_view text);

// The keys of `localizedCaseInsensitiveKey` kept from one sort to the next: a list sorted again at each
// refresh holds mostly the names it held before. Keeps the keys asked for since the last time it had
// `keptKeys` of them, and those of the round before, so it holds no more than twice that many. Keys are
// made on the calling thread: one memo serves one thread.
class SortKeyMemo {
public:
    static constexpr std::size_t keptKeys = 4096;

    // The key is shared with the memo: a sort asks for a key for each of its processes at every
    // refresh, and a kept one is neither copied nor made again.
    std::shared_ptr<const std::string> key(std::string_view text);
    std::size_t size() const;

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    using Keys = std::unordered_map<std::string, std::shared_ptr<const std::string>, TextHash, std::equal_to<>>;
    mutable std::mutex lock_; // guards both rounds
    Keys current_;
    Keys previous_;
};

// Whether `text` contains `part`, ignoring case (an empty part is contained in every text).
bool containsIgnoringCase(std::string_view text, std::string_view part);

// Removes white space and line breaks from both ends.
std::string trimmed(std::string_view text);

// Every letter that follows a non-letter (or starts the text) in upper case, every other letter in
// lower case: "vantorel labs" gives "Vantorel Labs".
std::string capitalized(std::string_view text);

// Orders two texts as the user's locale sorts words, ignoring letter case (accents still count):
// negative, zero or positive. Texts that differ only in case compare equal.
int compareLocalizedIgnoringCase(std::string_view a, std::string_view b);

// The text with every Unicode scalar that is no letter, mark or number (of any script) replaced by
// `replacement`.
std::string replacingNonAlphanumerics(std::string_view text, std::string_view replacement);

// "%.<digits>f" with a point and no grouping, whatever the process's locale (the app runs in the
// user's, where printf may write a decimal comma); not-a-number and infinities as printf writes them.
// `digits` is at most 60.
std::string fixedPoint(double value, int digits);

// The number of user-perceived characters (extended grapheme clusters).
size_t characterCount(std::string_view text);

// Byte offsets at which the user-perceived characters begin, followed by the text's size, so
// "añb" gives 0, 1, 3, 4 and an empty text gives just 0. Slicing at these never splits a character.
std::vector<size_t> characterBoundaries(std::string_view text);

} // namespace zorv::text
