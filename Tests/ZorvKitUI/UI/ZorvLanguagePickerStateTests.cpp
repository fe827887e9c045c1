/*
 * Checks the state behind the language menu: which entry is marked, what a choice stores and hands
 * to its callback, and when a sync reports a change. The fixture removes the stored language
 * around each test and makes German the system language, so results do not depend on the machine.
 * Tests that need a stored value write it before they build the state; the sync test also writes
 * one afterwards.
 */
#include "Support/ScopedEnvironment.hpp"
#include "ZorvKit/UI/ZorvLanguagePickerState.hpp"
#include "ZorvPlatform/Defaults.hpp"

#include <gtest/gtest.h>

using namespace zorv;

namespace {

class LanguageMenu : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Defaults::standard().remove(ZorvLanguage::defaultsKey);
        preferSystemLanguages("de");
    }
    void TearDown() override { platform::Defaults::standard().remove(ZorvLanguage::defaultsKey); }

    // The list is colon-separated, as in "xx:yy". The other locale variables get no value, so that
    // LANGUAGE alone decides.
    void preferSystemLanguages(const std::string& list) {
        environment.set("LANGUAGE", list);
        environment.set("LC_ALL", std::nullopt);
        environment.set("LC_MESSAGES", std::nullopt);
        environment.set("LANG", std::nullopt);
    }
    static void store(const std::string& value) {
        platform::Defaults::standard().set(ZorvLanguage::defaultsKey, value);
    }
    // A missing key reads as an empty string, so it cannot be told from a stored empty one.
    static std::string stored() {
        return platform::Defaults::standard().string(ZorvLanguage::defaultsKey).value_or("");
    }

    // Collects every marked label instead of stopping at the first, so a comparison with a
    // one-element list fails on two marks as well as on none.
    static std::vector<std::string> marked(const ZorvLanguagePickerState& state, ZorvLanguage language) {
        std::vector<std::string> out;
        for (const auto& entry : state.entries(language)) {
            if (entry.marked) {
                out.push_back(entry.label);
            }
        }
        return out;
    }

    zorv::testing::ScopedEnvironment environment;
};

} // namespace

TEST_F(LanguageMenu, ListsTheSystemEntryThenAllLanguagesWithOneMark) {
    // The stored word "system" counts in any case, and its label is worded in the host's language
    // while the brackets name the system's. In the last row "fr" is stored but the host shows
    // English: the host's language gets the mark.
    const struct {
        std::string stored;
        ZorvLanguage hostLanguage;
        std::vector<std::string> marked;
    } cases[] = {
        {"system", ZorvLanguage::de, {"System Language (Deutsch)"}},
        {"SYSTEM", ZorvLanguage::en, {"System Language (Deutsch)"}},
        {"System", ZorvLanguage::tr, {"Sistem Dili (Deutsch)"}},
        {"fr", ZorvLanguage::fr, {"Français (French)"}},
        {"fr", ZorvLanguage::en, {"English"}},
    };
    for (const auto& c : cases) {
        store(c.stored);
        ZorvLanguagePickerState state;
        const auto entries = state.entries(c.hostLanguage);
        // One system entry, which comes first, and 37 languages.
        ASSERT_EQ(entries.size(), 38u);
        EXPECT_EQ(entries[0].selection, ZorvLanguageSelection::system());
        EXPECT_EQ(marked(state, c.hostLanguage), c.marked) << c.stored;
    }
}

TEST_F(LanguageMenu, UnsupportedSystemLanguagesFallBackToEnglish) {
    // Neither code is a supported language, so both the label and the language handed over fall
    // back to English.
    preferSystemLanguages("xx:yy");
    ZorvLanguagePickerState state;
    EXPECT_EQ(ZorvLanguagePickerState::systemMenuLabel(ZorvLanguage::en), "System Language (English)");
    std::optional<ZorvLanguage> handed;
    state.choose(ZorvLanguageSelection::system(), [&](ZorvLanguage language) { handed = language; });
    EXPECT_EQ(handed, ZorvLanguage::en);
}

TEST_F(LanguageMenu, FollowingTheSystemKeepsSystemStoredWhenTheHostSetsTheLanguage) {
    store("fr");
    ZorvLanguagePickerState state;
    EXPECT_FALSE(state.isFollowingSystem());
    std::optional<ZorvLanguage> handed;
    // The callback sets German as the current language itself, yet the store must hold "system",
    // not "de", once choose returns.
    state.choose(ZorvLanguageSelection::system(), [&](ZorvLanguage language) {
        handed = language;
        ZorvLanguage::setCurrent(language); // what the studio window does
    });
    EXPECT_EQ(handed, ZorvLanguage::de);
    EXPECT_EQ(stored(), "system");
    EXPECT_TRUE(state.isFollowingSystem());
    EXPECT_EQ(state.selection(ZorvLanguage::de), ZorvLanguageSelection::system());
}

TEST_F(LanguageMenu, ChoosingALanguageStoresItEvenWhenAlreadyCurrent) {
    store("tr");
    ZorvLanguagePickerState state;
    int calls = 0;
    // Turkish is already stored, but the callback must still run once.
    state.choose(ZorvLanguageSelection::explicitLanguage(ZorvLanguage::tr), [&](ZorvLanguage) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(stored(), "tr");
    state.choose(ZorvLanguageSelection::explicitLanguage(ZorvLanguage::ptPT), [&](ZorvLanguage) { ++calls; });
    EXPECT_EQ(stored(), "pt-PT");
    EXPECT_FALSE(state.isFollowingSystem());
    EXPECT_EQ(state.selection(ZorvLanguage::ptPT), ZorvLanguageSelection::explicitLanguage(ZorvLanguage::ptPT));
}

TEST_F(LanguageMenu, SyncReportsOnlyAChange) {
    store("fr");
    ZorvLanguagePickerState state;
    // The state was built after "fr" was stored, so there is nothing new to report. Storing
    // "System" makes the next sync return true, and the one after it false, because the change has
    // been taken in.
    EXPECT_FALSE(state.syncFromDefaults());
    store("System");
    EXPECT_TRUE(state.syncFromDefaults());
    EXPECT_TRUE(state.isFollowingSystem());
    EXPECT_FALSE(state.syncFromDefaults());
}
