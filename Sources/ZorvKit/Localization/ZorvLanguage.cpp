/*
 * Keeps a fixed table of interface languages and turns locale tags, stored text and the system's
 * preferences into one of them. Reading goes from the user defaults through match to a language,
 * falling back to the system's preferred languages and then to English. Setting a choice writes
 * the defaults, preloads the pack and then notifies observers, in that order. A process-wide
 * counter behind a mutex decides whether setCurrent may write, so applyFollowSystem can run a
 * callback and keep "system" stored.
 */
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include "ZorvKit/Localization/ZorvLanguageDidChange.hpp"
#include "ZorvKit/Localization/ZorvLocalizationStore.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Defaults.hpp"
#include "ZorvPlatform/PreferredLanguages.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

namespace zorv {
namespace {

// The views point at string literals, so what code(), nativeName() and englishName() return stays
// valid for the whole run.
struct LanguageInfo {
    std::string_view code;
    std::string_view nativeName;
    std::string_view englishName;
};

// Indexed by ZorvLanguage::Case.
constexpr std::array<LanguageInfo, ZorvLanguage::caseCount> languageTable{{
    {"ar", "العربية", "Arabic"},
    {"az", "Azərbaycanca", "Azerbaijani"},
    {"bg", "Български", "Bulgarian"},
    {"ca", "Català", "Catalan"},
    {"cs", "Čeština", "Czech"},
    {"da", "Dansk", "Danish"},
    {"de", "Deutsch", "German"},
    {"el", "Ελληνικά", "Greek"},
    {"en", "English", "English"},
    {"es", "Español", "Spanish"},
    {"fa", "فارسی", "Persian"},
    {"fi", "Suomi", "Finnish"},
    {"fr", "Français", "French"},
    {"he", "עברית", "Hebrew"},
    {"hi", "हिन्दी", "Hindi"},
    {"hr", "Hrvatski", "Croatian"},
    {"hu", "Magyar", "Hungarian"},
    {"id", "Bahasa Indonesia", "Indonesian"},
    {"it", "Italiano", "Italian"},
    {"ja", "日本語", "Japanese"},
    {"ko", "한국어", "Korean"},
    {"ms", "Bahasa Melayu", "Malay"},
    {"nb", "Norsk Bokmål", "Norwegian Bokmål"},
    {"nl", "Nederlands", "Dutch"},
    {"pl", "Polski", "Polish"},
    {"pt-BR", "Português (Brasil)", "Portuguese (Brazil)"},
    {"pt-PT", "Português (Portugal)", "Portuguese (Portugal)"},
    {"ro", "Română", "Romanian"},
    {"ru", "Русский", "Russian"},
    {"sk", "Slovenčina", "Slovak"},
    {"sv", "Svenska", "Swedish"},
    {"th", "ไทย", "Thai"},
    {"tr", "Türkçe", "Turkish"},
    {"uk", "Українська", "Ukrainian"},
    {"vi", "Tiếng Việt", "Vietnamese"},
    {"zh-Hans", "简体中文", "Chinese (Simplified)"},
    {"zh-Hant", "繁體中文", "Chinese (Traditional)"},
}};

// Indexes without a bounds check: the table rows must stay in the order of the Case enum, or a
// language would answer with another one's code and names.
const LanguageInfo& info(ZorvLanguage language) {
    return languageTable[static_cast<std::size_t>(language.value())];
}

bool equalsAsciiIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && text::asciiLowercased(a) == text::asciiLowercased(b);
}

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of failing.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool isSystemWord(std::string_view text) {
    return equalsAsciiIgnoringCase(text, ZorvLanguage::systemPreferenceCode);
}

// Keeps the stored "system" while the language picker's follow-system callback runs.
struct PersistenceGuard {
    static PersistenceGuard& shared() {
        static PersistenceGuard guard;
        return guard;
    }

    std::mutex lock; // guards suppressDepth
    // A depth rather than a flag, so nested scopes work: two open scopes give 2, and closing the
    // inner one leaves 1, still suppressed.
    long suppressDepth = 0;
};

// Suppresses storing for the lifetime of the object, also when the scope is left by an exception.
// Copying is deleted because a copy would lower the depth without having raised it.
class SuppressedPersistence {
public:
    SuppressedPersistence() {
        auto& guard = PersistenceGuard::shared();
        std::lock_guard lock(guard.lock);
        ++guard.suppressDepth;
    }
    ~SuppressedPersistence() {
        auto& guard = PersistenceGuard::shared();
        std::lock_guard lock(guard.lock);
        guard.suppressDepth = std::max(0L, guard.suppressDepth - 1);
    }
    SuppressedPersistence(const SuppressedPersistence&) = delete;
    SuppressedPersistence& operator=(const SuppressedPersistence&) = delete;
};

bool persistenceSuppressed() {
    auto& guard = PersistenceGuard::shared();
    std::lock_guard lock(guard.lock);
    return guard.suppressDepth > 0;
}

} // namespace

std::string_view ZorvLanguage::code() const {
    return info(*this).code;
}

std::string_view ZorvLanguage::nativeName() const {
    return info(*this).nativeName;
}

std::string_view ZorvLanguage::englishName() const {
    return info(*this).englishName;
}

// The switch handles the codes with a region or script; the others are upper-cased, so "de" gives
// "DE".
std::string ZorvLanguage::shortCode() const {
    switch (value_) {
    case Case::ptBR:
        return "PT";
    case Case::ptPT:
        return "PT-PT";
    case Case::zhHans:
        return "ZH";
    case Case::zhHant:
        return "ZH-TW";
    default:
        break;
    }
    std::string out(code());
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    return out;
}

// A fixed list: a new right-to-left language has to be added here as well as to the enum and the
// table.
bool ZorvLanguage::isRTL() const {
    return value_ == Case::ar || value_ == Case::fa || value_ == Case::he;
}

// The parents have no parent of their own, so following this chain ends after one step.
std::optional<ZorvLanguage> ZorvLanguage::fallbackParent() const {
    switch (value_) {
    case Case::ptPT:
        return ptBR;
    case Case::zhHant:
        return zhHans;
    default:
        return std::nullopt;
    }
}

std::string ZorvLanguage::locale() const {
    return std::string(code());
}

std::string ZorvLanguage::displayName() const {
    if (text::equalsIgnoringCase(nativeName(), englishName())) {
        return std::string(nativeName());
    }
    return std::string(nativeName()) + " (" + std::string(englishName()) + ")";
}

// Built once, on first use. The cast from index to Case relies on the enum values running from 0
// without gaps.
const std::array<ZorvLanguage, ZorvLanguage::caseCount>& ZorvLanguage::allCases() {
    static const auto cases = [] {
        std::array<ZorvLanguage, caseCount> all{};
        for (std::size_t index = 0; index < caseCount; ++index) {
            all[index] = ZorvLanguage(static_cast<Case>(index));
        }
        return all;
    }();
    return cases;
}

std::vector<ZorvLanguage> ZorvLanguage::sortedCases() {
    std::vector<ZorvLanguage> sorted(allCases().begin(), allCases().end());
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUCollatorPointer collator(ucol_open(uloc_getDefault(), &status));
    if (U_FAILURE(status) || collator.isNull()) {
        // Without a collator the names are ordered by their lower-cased bytes, so the menu still
        // gets a full list.
        std::stable_sort(sorted.begin(), sorted.end(), [](ZorvLanguage a, ZorvLanguage b) {
            return text::asciiLowercased(a.englishName()) < text::asciiLowercased(b.englishName());
        });
        return sorted;
    }
    // Secondary strength: accents count, letter case does not.
    ucol_setStrength(collator.getAlias(), UCOL_SECONDARY);
    // Each comparison starts with a fresh status, because ICU calls do nothing when handed a
    // status that already holds a failure.
    std::stable_sort(sorted.begin(), sorted.end(), [&](ZorvLanguage a, ZorvLanguage b) {
        UErrorCode compareStatus = U_ZERO_ERROR;
        return ucol_strcollUTF8(collator.getAlias(), a.englishName().data(),
                                static_cast<int32_t>(a.englishName().size()), b.englishName().data(),
                                static_cast<int32_t>(b.englishName().size()), &compareStatus) == UCOL_LESS;
    });
    return sorted;
}

std::optional<ZorvLanguage> ZorvLanguage::fromRawValue(std::string_view code) {
    for (auto language : allCases()) {
        if (language.code() == code) {
            return language;
        }
    }
    return std::nullopt;
}

// Tries the exact code first, then the families whose tags don't map by their first part alone,
// and last the first part. "zh_TW" becomes "zh-tw" and gives zhHant; "en-GB" falls through to its
// first part "en".
std::optional<ZorvLanguage> ZorvLanguage::match(std::string_view tag) {
    std::string text = zorv::text::trimmed(tag);
    std::replace(text.begin(), text.end(), '_', '-');
    if (text.empty()) {
        return std::nullopt;
    }
    for (auto language : allCases()) {
        if (equalsAsciiIgnoringCase(text, language.code())) {
            return language;
        }
    }

    const std::string lower = zorv::text::asciiLowercased(text);
    // Chinese is decided by script or region: "hant" or one of the three regions means
    // Traditional, everything else, bare "zh" included, Simplified. The table has no plain "zh",
    // so the first-part search at the end could not settle these tags.
    if (lower == "zh" || startsWith(lower, "zh-")) {
        for (std::string_view traditional : {"hant", "-tw", "-hk", "-mo"}) {
            if (lower.find(traditional) != std::string::npos) {
                return zhHant;
            }
        }
        return zhHans;
    }
    // Only tags starting with "pt-pt" give the European form; "pt" and "pt-AO" give the Brazilian
    // one.
    if (lower == "pt" || startsWith(lower, "pt-")) {
        return startsWith(lower, "pt-pt") ? ptPT : ptBR;
    }
    // All three Norwegian codes lead to nb. The dash in the prefix test keeps longer codes that
    // merely begin with these letters from matching.
    for (std::string_view norwegian : {"no", "nb", "nn"}) {
        if (lower == norwegian || startsWith(lower, std::string(norwegian) + "-")) {
            return nb;
        }
    }

    std::string_view first = lower;
    std::string_view rest = lower;
    // Finds the first non-empty piece between dashes, so "-de" still yields "de". With dashes
    // alone, first keeps the whole text and nothing below matches.
    while (!rest.empty()) {
        auto dash = rest.find('-');
        auto piece = rest.substr(0, dash);
        if (!piece.empty()) {
            first = piece;
            break;
        }
        rest = dash == std::string_view::npos ? std::string_view{} : rest.substr(dash + 1);
    }
    // Old codes the system may still report.
    if (first == "iw") {
        return he;
    }
    if (first == "in") {
        return id;
    }
    // Only codes without a region or script can equal a first part, as it never contains a dash.
    for (auto language : allCases()) {
        if (text::asciiLowercased(language.code()) == first) {
            return language;
        }
    }
    return std::nullopt;
}

// The order of the tags is the order of preference: for "xx", "fr-CA", "de" the first is unknown
// and the second gives fr, so "de" is never looked at.
ZorvLanguage ZorvLanguage::resolve(const std::vector<std::string>& tags) {
    for (const auto& tag : tags) {
        if (auto language = match(tag)) {
            return *language;
        }
    }
    return en;
}

ZorvLanguage ZorvLanguage::systemResolved() {
    return resolve(platform::preferredLanguages());
}

// Blank text counts as no choice, so callers get a non-empty code and need no check of their own.
std::string ZorvLanguage::storedPreferenceCode() {
    auto stored = platform::Defaults::standard().string(defaultsKey);
    auto code = stored ? text::trimmed(*stored) : std::string();
    return code.empty() ? std::string(systemPreferenceCode) : code;
}

bool ZorvLanguage::isFollowingSystem() {
    return isSystemWord(storedPreferenceCode());
}

// A stored code that match does not know falls through to the system language, and the stored text
// is left as it is.
ZorvLanguage ZorvLanguage::current() {
    auto stored = storedPreferenceCode();
    if (!isSystemWord(stored)) {
        if (auto language = match(stored)) {
            return *language;
        }
    }
    return systemResolved();
}

// The choice is stored before observers run, so one that calls current() already reads it. While
// storing is suppressed, current() keeps answering the system language, and only the announced
// value carries the new one.
void ZorvLanguage::setCurrent(ZorvLanguage language) {
    if (!persistenceSuppressed()) {
        platform::Defaults::standard().set(defaultsKey, std::string(language.code()));
    }
    ZorvLocalizationStore::shared().preloadIfNeeded(language);
    postLanguageDidChange(language);
}

// Writes without asking persistenceSuppressed(), since "system" is the very value the suppression
// preserves. The language is resolved once, so the preload and the announcement agree.
void ZorvLanguage::setFollowSystem() {
    platform::Defaults::standard().set(defaultsKey, std::string(systemPreferenceCode));
    auto language = systemResolved();
    ZorvLocalizationStore::shared().preloadIfNeeded(language);
    postLanguageDidChange(language);
}

void ZorvLanguage::applyFollowSystem(const std::function<void()>& callback) {
    setFollowSystem();
    // Made after "system" is stored and held until the callback has returned or thrown. The
    // observers notified by setFollowSystem run before it, so a setCurrent made by them is still
    // stored.
    SuppressedPersistence suppressed;
    if (callback) {
        callback();
    }
}

ZorvLanguage ZorvLanguage::decodeStored(const nlohmann::json& value) {
    // The type is checked first because get_ref throws on a value that is not a string; other
    // types become empty text and so give the system language.
    auto stored = value.is_string() ? text::trimmed(value.get_ref<const std::string&>()) : std::string();
    if (stored.empty() || isSystemWord(stored)) {
        return systemResolved();
    }
    if (auto exact = fromRawValue(stored)) {
        return *exact;
    }
    if (auto matched = match(stored)) {
        return *matched;
    }
    return systemResolved();
}

void to_json(nlohmann::json& json, const ZorvLanguage& language) {
    json = std::string(language.code());
}

void from_json(const nlohmann::json& json, ZorvLanguage& language) {
    language = ZorvLanguage::decodeStored(json);
}

// Checks for "system" first, because current() alone returns a plain language and would lose the
// fact that the user follows the system.
ZorvLanguageSelection ZorvLanguageSelection::current() {
    if (ZorvLanguage::isFollowingSystem()) {
        return system();
    }
    return explicitLanguage(ZorvLanguage::current());
}

// For system, language_ holds only a filler English, which must not reach callers as a choice.
std::optional<ZorvLanguage> ZorvLanguageSelection::language() const {
    if (kind_ == Kind::system) {
        return std::nullopt;
    }
    return language_;
}

// The system language is looked up at each call, so a kept selection follows later changes to the
// system's preferences.
ZorvLanguage ZorvLanguageSelection::resolvedLanguage() const {
    return kind_ == Kind::system ? ZorvLanguage::systemResolved() : language_;
}

} // namespace zorv
