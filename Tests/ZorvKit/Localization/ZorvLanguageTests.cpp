/*
 * Checks how locale tags, stored settings and the system's preferred languages turn into one
 * ZorvLanguage, and how a change of language is announced. The plain tests cover tag matching, the
 * language table and sorting. The fixture tests drive the stored default under defaultsKey, the
 * locale environment variables and the change observers, all shared by the whole process. For that
 * reason the fixture clears the stored choice before and after each test, and a test sets the
 * system list before it asks for a language that may come from there.
 */
#include "Support/ScopedEnvironment.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/Localization/ZorvLanguageDidChange.hpp"
#include "ZorvPlatform/Defaults.hpp"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unordered_set>

using zorv::ZorvLanguage;
using zorv::ZorvLanguageSelection;

namespace {

// Every test starts with no stored choice and a system that prefers the given languages.
class LanguageChoice : public ::testing::Test {
protected:
    void SetUp() override {
        zorv::platform::Defaults::standard().remove(ZorvLanguage::defaultsKey);
        preferSystemLanguages("");
    }
    void TearDown() override { zorv::platform::Defaults::standard().remove(ZorvLanguage::defaultsKey); }

    // The list is colon-separated in order of preference, as in "fr_FR:de". The other three
    // variables get no value, so the locale of the machine running the tests can't influence the
    // outcome.
    void preferSystemLanguages(const std::string& list) {
        environment.set("LANGUAGE", list);
        environment.set("LC_ALL", std::nullopt);
        environment.set("LC_MESSAGES", std::nullopt);
        environment.set("LANG", std::nullopt);
    }
    static void store(const std::string& value) {
        zorv::platform::Defaults::standard().set(ZorvLanguage::defaultsKey, value);
    }
    static std::optional<std::string> stored() {
        return zorv::platform::Defaults::standard().string(ZorvLanguage::defaultsKey);
    }

    zorv::testing::ScopedEnvironment environment;
};

} // namespace

TEST(ZorvLanguage, MatchesLocaleTags) {
    // Case, surrounding whitespace and the choice between hyphen and underscore don't matter. For
    // Chinese the region outranks the script: "zh-Hans-HK" gives zhHant, while bare "zh" gives
    // zhHans. An unlisted region keeps the language, so "pt-AO" ends at ptBR, and the old codes
    // "iw" and "in" still reach he and id. A known language under a three-letter code, such as
    // "nob", is not matched.
    const std::vector<std::pair<std::string, std::optional<ZorvLanguage>>> cases = {
        {"zh_TW", ZorvLanguage::zhHant},
        {"zh-Hans-HK", ZorvLanguage::zhHant},
        {"zh-Hant", ZorvLanguage::zhHant},
        {"zh-MO", ZorvLanguage::zhHant},
        {"zh", ZorvLanguage::zhHans},
        {"zh-CN", ZorvLanguage::zhHans},
        {"ZH-HANS", ZorvLanguage::zhHans},
        {"pt", ZorvLanguage::ptBR},
        {"pt-AO", ZorvLanguage::ptBR},
        {"pt-br", ZorvLanguage::ptBR},
        {"PT_pt", ZorvLanguage::ptPT},
        {"no", ZorvLanguage::nb},
        {"nn-NO", ZorvLanguage::nb},
        {"nb", ZorvLanguage::nb},
        {"iw-IL", ZorvLanguage::he},
        {"in", ZorvLanguage::id},
        {"en-GB", ZorvLanguage::en},
        {"EN", ZorvLanguage::en},
        {"tr-TR", ZorvLanguage::tr},
        {" de_AT\n", ZorvLanguage::de},
        {"sr-Latn-RS", std::nullopt},
        {"   ", std::nullopt},
        {"xx-YY", std::nullopt},
        {"-", std::nullopt},
        {"nob", std::nullopt},
    };
    for (const auto& [tag, expected] : cases) {
        EXPECT_EQ(ZorvLanguage::match(tag), expected) << '"' << tag << '"';
    }
    // Preferences are tried in order and the first match wins: "xx" and "sr" match nothing,
    // "fr-CA" gives fr, and "de" no longer counts. A list without any match ends at English.
    EXPECT_EQ(ZorvLanguage::resolve({"xx", "sr", "fr-CA", "de"}), ZorvLanguage::fr);
    EXPECT_EQ(ZorvLanguage::resolve({"xx", ""}), ZorvLanguage::en);
}

TEST(ZorvLanguage, CasesCodesAndProperties) {
    const auto& all = ZorvLanguage::allCases();
    // Adding a language means changing this count, the count of distinct codes below and the one
    // in the sorting test.
    ASSERT_EQ(all.size(), 37u);
    EXPECT_EQ(all.front(), ZorvLanguage::ar);
    EXPECT_EQ(all.back(), ZorvLanguage::zhHant);
    // The set holds views, not copies, so the text behind code() has to outlive the loop's own
    // copy of each language. Its final size proves that no two languages share a code.
    std::unordered_set<std::string_view> codes;
    for (auto language : all) {
        codes.insert(language.code());
        // Every code reads back as its own language, exactly.
        EXPECT_EQ(ZorvLanguage::fromRawValue(language.code()), language);
        EXPECT_EQ(language.isRTL(),
                  language == ZorvLanguage::ar || language == ZorvLanguage::fa || language == ZorvLanguage::he);
    }
    EXPECT_EQ(codes.size(), 37u);
    // Raw values are compared exactly, unlike tags: match() accepts "pt-br", but here only "pt-BR"
    // would do.
    EXPECT_EQ(ZorvLanguage::fromRawValue("pt-br"), std::nullopt);
    EXPECT_EQ(ZorvLanguage::fromRawValue("DE"), std::nullopt);

    // The main variant of a language drops its region or script (ptBR is "PT", zhHans is "ZH"),
    // and the other variant keeps a suffix so that the two stay distinct.
    const std::vector<std::pair<ZorvLanguage, std::string>> shortCodes = {
        {ZorvLanguage::de, "DE"},     {ZorvLanguage::ptBR, "PT"},      {ZorvLanguage::ptPT, "PT-PT"},
        {ZorvLanguage::zhHans, "ZH"}, {ZorvLanguage::zhHant, "ZH-TW"}, {ZorvLanguage::nb, "NB"},
    };
    for (const auto& [language, shortCode] : shortCodes) {
        EXPECT_EQ(language.shortCode(), shortCode);
    }
    // The parent link runs one way, from the regional variant to the main one. A link back from
    // ptBR would let the two borrow from each other in a circle.
    EXPECT_EQ(ZorvLanguage::ptPT.fallbackParent(), ZorvLanguage::ptBR);
    EXPECT_EQ(ZorvLanguage::zhHant.fallbackParent(), ZorvLanguage::zhHans);
    EXPECT_EQ(ZorvLanguage::ptBR.fallbackParent(), std::nullopt);
    // A display name is the language's own name followed by the English one in parentheses, except
    // for English, where both would be the same.
    EXPECT_EQ(ZorvLanguage::en.displayName(), "English");
    EXPECT_EQ(ZorvLanguage::tr.displayName(), "Türkçe (Turkish)");
    EXPECT_EQ(ZorvLanguage::de.displayName(), "Deutsch (German)");
    EXPECT_EQ(ZorvLanguage::zhHans.code(), "zh-Hans");
}

TEST(ZorvLanguage, SortsByEnglishNameUnderAnEnglishLocale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale previous = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    auto sorted = ZorvLanguage::sortedCases();
    // The default locale belongs to the whole process, so it is put back before the first
    // assertion. A failing ASSERT returns from the test at once and would otherwise leave en_US
    // behind for later tests.
    icu::Locale::setDefault(previous, status);

    // Asserted rather than expected, because the iterator arithmetic below needs at least eight
    // entries.
    ASSERT_EQ(sorted.size(), 37u);
    const std::vector<ZorvLanguage> head(sorted.begin(), sorted.begin() + 8);
    const std::vector<ZorvLanguage> tail(sorted.end() - 3, sorted.end());
    // The order shows that names are sorted, not codes: Croatian comes before Czech although "hr"
    // sorts after "cs", and both Chinese variants follow Catalan.
    EXPECT_EQ(head, (std::vector<ZorvLanguage>{ZorvLanguage::ar, ZorvLanguage::az, ZorvLanguage::bg, ZorvLanguage::ca,
                                               ZorvLanguage::zhHans, ZorvLanguage::zhHant, ZorvLanguage::hr,
                                               ZorvLanguage::cs}));
    EXPECT_EQ(tail, (std::vector<ZorvLanguage>{ZorvLanguage::tr, ZorvLanguage::uk, ZorvLanguage::vi}));
}

TEST_F(LanguageChoice, CurrentFollowsTheStoredChoiceOrTheSystem) {
    struct Case {
        std::optional<std::string> stored;
        std::string systemLanguages;
        ZorvLanguage expected;
        // True when the stored choice is missing, empty or "system". It doesn't say where the
        // language came from: "klingon" with "it" takes Italian from the system list and still
        // counts as an explicit choice.
        bool followsSystem;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "fr_FR:de", ZorvLanguage::fr, true},
        {"  system \n", "sv", ZorvLanguage::sv, true},
        {"SYSTEM", "xx:ja_JP", ZorvLanguage::ja, true},
        {"", "ko", ZorvLanguage::ko, true},
        {"de_DE", "fr", ZorvLanguage::de, false},
        {"pt-BR", "fr", ZorvLanguage::ptBR, false},
        // A stored code nobody knows falls back to the system, then to English.
        {"klingon", "it", ZorvLanguage::it, false},
        {"klingon", "xx", ZorvLanguage::en, false},
        {std::nullopt, "", ZorvLanguage::en, true},
    };
    for (const auto& entry : cases) {
        if (entry.stored) {
            store(*entry.stored);
        } else {
            // The cases share one fixture, so the value stored by the previous case has to go
            // before a missing one can be tested.
            zorv::platform::Defaults::standard().remove(ZorvLanguage::defaultsKey);
        }
        preferSystemLanguages(entry.systemLanguages);
        const auto label = entry.stored.value_or("(missing)") + " / " + entry.systemLanguages;
        EXPECT_EQ(ZorvLanguage::current(), entry.expected) << label;
        EXPECT_EQ(ZorvLanguage::isFollowingSystem(), entry.followsSystem) << label;
        EXPECT_EQ(ZorvLanguageSelection::current() == ZorvLanguageSelection::system(), entry.followsSystem) << label;
    }
}

TEST_F(LanguageChoice, SettingTheLanguageStoresItAndAnnouncesIt) {
    preferSystemLanguages("fi");
    std::vector<ZorvLanguage> announced;
    // The callback writes to announced by reference. The observation is declared after the vector
    // and therefore destroyed before it, even if the test ends early.
    auto observation = zorv::observeLanguageChange([&](ZorvLanguage language) { announced.push_back(language); });

    ZorvLanguage::setCurrent(ZorvLanguage::de);
    EXPECT_EQ(stored(), "de");
    EXPECT_EQ(ZorvLanguage::current(), ZorvLanguage::de);
    ZorvLanguage::setCurrent(ZorvLanguage::de); // announced again although nothing changed

    // The picker's "system" choice: the selection callback sets the language, "system" stays stored.
    ZorvLanguage::applyFollowSystem([] { ZorvLanguage::setCurrent(ZorvLanguage::systemResolved()); });
    EXPECT_EQ(stored(), "system");
    EXPECT_TRUE(ZorvLanguage::isFollowingSystem());
    EXPECT_EQ(ZorvLanguage::current(), ZorvLanguage::fi);

    // Outside the callback the suppression is over.
    ZorvLanguage::setCurrent(ZorvLanguage::ptPT);
    EXPECT_EQ(stored(), "pt-PT");

    observation.cancel();
    ZorvLanguage::setCurrent(ZorvLanguage::tr);
    // The two fi entries both come from the follow-system step, although its callback sets the
    // language just once. Setting de twice gives two entries as well, and tr is absent because the
    // observation was cancelled first.
    EXPECT_EQ(announced, (std::vector<ZorvLanguage>{ZorvLanguage::de, ZorvLanguage::de, ZorvLanguage::fi,
                                                    ZorvLanguage::fi, ZorvLanguage::ptPT}));
}

TEST_F(LanguageChoice, SuppressionEndsWhenTheCallbackThrows) {
    // The exception must reach the caller and still lift the suppression on its way out. If it
    // stayed in force, the next setCurrent would not store "nl".
    EXPECT_THROW(ZorvLanguage::applyFollowSystem([] { throw std::runtime_error("picker failed"); }),
                 std::runtime_error);
    ZorvLanguage::setCurrent(ZorvLanguage::nl);
    EXPECT_EQ(stored(), "nl");
}

TEST_F(LanguageChoice, ObserversMayCancelWhileBeingCalled) {
    int calls = 0;
    // Declared before it is assigned, so that the callback can capture it by reference and cancel
    // the very observation it runs under.
    zorv::ZorvLanguageObservation first;
    first = zorv::observeLanguageChange([&](ZorvLanguage) {
        ++calls;
        first.cancel();
    });
    {
        auto scoped = zorv::observeLanguageChange([&](ZorvLanguage) { ++calls; });
        zorv::postLanguageDidChange(ZorvLanguage::es);
    }
    zorv::postLanguageDidChange(ZorvLanguage::es);
    // The first post reaches both observers, which makes two calls. By the second post one has
    // cancelled itself and the other has gone out of scope, so the count stays at two.
    EXPECT_EQ(calls, 2);
}

TEST_F(LanguageChoice, DecodesStoredLanguagesWithoutFailing) {
    preferSystemLanguages("hu");
    // Strings go through the same lenient matching as tags. Empty text, "System" in any case,
    // unknown codes, numbers and null all yield the system language instead of throwing, so one
    // bad value can't spoil the decoding of a larger document.
    const std::vector<std::pair<nlohmann::json, ZorvLanguage>> cases = {
        {"pt-BR", ZorvLanguage::ptBR}, {" de_AT ", ZorvLanguage::de}, {"zh-TW", ZorvLanguage::zhHant},
        {"", ZorvLanguage::hu},        {"System", ZorvLanguage::hu},  {"klingon", ZorvLanguage::hu},
        {42, ZorvLanguage::hu},        {nullptr, ZorvLanguage::hu},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(value.get<ZorvLanguage>(), expected) << value.dump();
    }
    EXPECT_EQ(nlohmann::json(ZorvLanguage::zhHans), "zh-Hans");
}

TEST_F(LanguageChoice, SelectionsCompareAndResolve) {
    preferSystemLanguages("el");
    EXPECT_EQ(ZorvLanguageSelection::system().resolvedLanguage(), ZorvLanguage::el);
    EXPECT_EQ(ZorvLanguageSelection::explicitLanguage(ZorvLanguage::da).resolvedLanguage(), ZorvLanguage::da);
    EXPECT_EQ(ZorvLanguageSelection::explicitLanguage(ZorvLanguage::da),
              ZorvLanguageSelection::explicitLanguage(ZorvLanguage::da));
    EXPECT_NE(ZorvLanguageSelection::explicitLanguage(ZorvLanguage::da),
              ZorvLanguageSelection::explicitLanguage(ZorvLanguage::de));
    // Both sides resolve to Greek here, yet they differ: equality compares the choice made, not
    // the language it leads to.
    EXPECT_NE(ZorvLanguageSelection::explicitLanguage(ZorvLanguage::el), ZorvLanguageSelection::system());
    std::unordered_set<ZorvLanguageSelection> set{ZorvLanguageSelection::system(), ZorvLanguageSelection::system(),
                                                  ZorvLanguageSelection::explicitLanguage(ZorvLanguage::da)};
    // The duplicate system entry collapses, which requires the hash to agree with equality.
    EXPECT_EQ(set.size(), 2u);

    store("ja");
    EXPECT_EQ(ZorvLanguageSelection::current(), ZorvLanguageSelection::explicitLanguage(ZorvLanguage::ja));
}
