#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// One of the 37 interface languages. English and Turkish come with every text; the others come from
// language packs. A language is identified by its code, which is also what the user defaults store
// and what the packs are named by.
class ZorvLanguage {
public:
    // Declaration order is the order of `allCases`.
    enum class Case : std::uint8_t {
        ar,
        az,
        bg,
        ca,
        cs,
        da,
        de,
        el,
        en,
        es,
        fa,
        fi,
        fr,
        he,
        hi,
        hr,
        hu,
        id,
        it,
        ja,
        ko,
        ms,
        nb,
        nl,
        pl,
        ptBR,
        ptPT,
        ro,
        ru,
        sk,
        sv,
        th,
        tr,
        uk,
        vi,
        zhHans,
        zhHant,
    };
    static constexpr std::size_t caseCount = 37;

    static const ZorvLanguage ar, az, bg, ca, cs, da, de, el, en, es, fa, fi, fr, he, hi, hr, hu, id, it, ja, ko, ms,
        nb, nl, pl, ptBR, ptPT, ro, ru, sk, sv, th, tr, uk, vi, zhHans, zhHant;

    // User-defaults key of the user's choice, and the stored word for "follow the system".
    static constexpr std::string_view defaultsKey = "com.vantorel.preferredLanguage";
    static constexpr std::string_view systemPreferenceCode = "system";

    // A default-made language is English, the base every text is written in.
    constexpr ZorvLanguage() = default;
    constexpr ZorvLanguage(Case value) : value_(value) {}

    constexpr Case value() const { return value_; }
    bool operator==(const ZorvLanguage&) const = default;

    // The code ("de", "pt-BR", "zh-Hans"), which is also the raw value and the identity (`id` names
    // Indonesian here, so the identity is read through `code`).
    std::string_view code() const;
    std::string_view rawValue() const { return code(); }
    std::string_view nativeName() const;
    std::string_view englishName() const;
    // The code in upper case, except PT, PT-PT, ZH and ZH-TW for the two Portuguese and Chinese forms.
    std::string shortCode() const;
    bool isRTL() const;
    // The language whose pack fills the gaps of this one: Brazilian for European Portuguese,
    // Simplified for Traditional Chinese.
    std::optional<ZorvLanguage> fallbackParent() const;
    // The locale identifier for formatting in this language (the code itself).
    std::string locale() const;
    // "Deutsch (German)"; just "English" where both names are the same.
    std::string displayName() const;

    static const std::array<ZorvLanguage, caseCount>& allCases();
    // Sorted by English name with the user's locale collation, ignoring case.
    static std::vector<ZorvLanguage> sortedCases();

    // Exact, case-sensitive construction from a code; none for anything else.
    static std::optional<ZorvLanguage> fromRawValue(std::string_view code);
    // The language a locale tag names ("zh_TW", "pt-AO", "iw-IL", "en-GB"), or none.
    static std::optional<ZorvLanguage> match(std::string_view tag);
    // The first tag that `match` knows; English when none does.
    static ZorvLanguage resolve(const std::vector<std::string>& tags);

    // The language in force: the stored choice, or the system's when following it. Reads the user
    // defaults and the system's preferred languages at each call.
    static ZorvLanguage current();
    // Makes `language` the choice: stores it (unless a follow-system callback is running), preloads
    // its pack and announces the change.
    static void setCurrent(ZorvLanguage language);
    // Stores "system", preloads the system language's pack and announces it.
    static void setFollowSystem();
    // `setFollowSystem`, then runs `callback`; a `setCurrent` made inside it leaves "system" stored.
    static void applyFollowSystem(const std::function<void()>& callback);

    static bool isFollowingSystem();
    // The stored text, trimmed; "system" when missing or empty.
    static std::string storedPreferenceCode();
    // The first of the system's preferred languages that `match` knows, else English.
    static ZorvLanguage systemResolved();

    // Reads a stored language; never fails: empty, "system", unknown and non-text values all give
    // the system language.
    static ZorvLanguage decodeStored(const nlohmann::json& value);

private:
    Case value_ = Case::en;
};

inline constexpr ZorvLanguage ZorvLanguage::ar{Case::ar};
inline constexpr ZorvLanguage ZorvLanguage::az{Case::az};
inline constexpr ZorvLanguage ZorvLanguage::bg{Case::bg};
inline constexpr ZorvLanguage ZorvLanguage::ca{Case::ca};
inline constexpr ZorvLanguage ZorvLanguage::cs{Case::cs};
inline constexpr ZorvLanguage ZorvLanguage::da{Case::da};
inline constexpr ZorvLanguage ZorvLanguage::de{Case::de};
inline constexpr ZorvLanguage ZorvLanguage::el{Case::el};
inline constexpr ZorvLanguage ZorvLanguage::en{Case::en};
inline constexpr ZorvLanguage ZorvLanguage::es{Case::es};
inline constexpr ZorvLanguage ZorvLanguage::fa{Case::fa};
inline constexpr ZorvLanguage ZorvLanguage::fi{Case::fi};
inline constexpr ZorvLanguage ZorvLanguage::fr{Case::fr};
inline constexpr ZorvLanguage ZorvLanguage::he{Case::he};
inline constexpr ZorvLanguage ZorvLanguage::hi{Case::hi};
inline constexpr ZorvLanguage ZorvLanguage::hr{Case::hr};
inline constexpr ZorvLanguage ZorvLanguage::hu{Case::hu};
inline constexpr ZorvLanguage ZorvLanguage::id{Case::id};
inline constexpr ZorvLanguage ZorvLanguage::it{Case::it};
inline constexpr ZorvLanguage ZorvLanguage::ja{Case::ja};
inline constexpr ZorvLanguage ZorvLanguage::ko{Case::ko};
inline constexpr ZorvLanguage ZorvLanguage::ms{Case::ms};
inline constexpr ZorvLanguage ZorvLanguage::nb{Case::nb};
inline constexpr ZorvLanguage ZorvLanguage::nl{Case::nl};
inline constexpr ZorvLanguage ZorvLanguage::pl{Case::pl};
inline constexpr ZorvLanguage ZorvLanguage::ptBR{Case::ptBR};
inline constexpr ZorvLanguage ZorvLanguage::ptPT{Case::ptPT};
inline constexpr ZorvLanguage ZorvLanguage::ro{Case::ro};
inline constexpr ZorvLanguage ZorvLanguage::ru{Case::ru};
inline constexpr ZorvLanguage ZorvLanguage::sk{Case::sk};
inline constexpr ZorvLanguage ZorvLanguage::sv{Case::sv};
inline constexpr ZorvLanguage ZorvLanguage::th{Case::th};
inline constexpr ZorvLanguage ZorvLanguage::tr{Case::tr};
inline constexpr ZorvLanguage ZorvLanguage::uk{Case::uk};
inline constexpr ZorvLanguage ZorvLanguage::vi{Case::vi};
inline constexpr ZorvLanguage ZorvLanguage::zhHans{Case::zhHans};
inline constexpr ZorvLanguage ZorvLanguage::zhHant{Case::zhHant};

// Stored as its code, one text value; read with `ZorvLanguage::decodeStored`.
void to_json(nlohmann::json& json, const ZorvLanguage& language);
void from_json(const nlohmann::json& json, ZorvLanguage& language);

// The user's choice as the language menus offer it: one language, or following the system.
class ZorvLanguageSelection {
public:
    enum class Kind : std::uint8_t { explicitLanguage, system };

    static ZorvLanguageSelection explicitLanguage(ZorvLanguage language) { return {Kind::explicitLanguage, language}; }
    static ZorvLanguageSelection system() { return {Kind::system, ZorvLanguage::en}; }

    // `system` when the stored preference is "system", else the current language.
    static ZorvLanguageSelection current();

    Kind kind() const { return kind_; }
    // The carried language; none for `system`.
    std::optional<ZorvLanguage> language() const;
    // The carried language, or the system language for `system`.
    ZorvLanguage resolvedLanguage() const;

    bool operator==(const ZorvLanguageSelection& other) const {
        return kind_ == other.kind_ && (kind_ == Kind::system || language_ == other.language_);
    }

private:
    ZorvLanguageSelection(Kind kind, ZorvLanguage language) : kind_(kind), language_(language) {}

    Kind kind_;
    ZorvLanguage language_;
};

} // namespace zorv

template <> struct std::hash<zorv::ZorvLanguage> {
    std::size_t operator()(const zorv::ZorvLanguage& language) const noexcept {
        return std::hash<std::string_view>{}(language.code());
    }
};

template <> struct std::hash<zorv::ZorvLanguageSelection> {
    std::size_t operator()(const zorv::ZorvLanguageSelection& selection) const noexcept {
        auto language = selection.language();
        if (!language) {
            return std::hash<int>{}(0);
        }
        return std::hash<std::string>{}("1" + std::string(language->code()));
    }
};
