#include "Support/NamesThatSortApart.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <gtest/gtest.h>
#include <string>
#include <unicode/locid.h>
#include <unicode/unistr.h>

using namespace zorv::text;

TEST(ZorvText, RepairsInvalidUtf8AndKeepsValidText) {
    EXPECT_EQ(repairUtf8("plain çay"), "plain çay");
    EXPECT_EQ(repairUtf8("a\xff"
                         "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(repairUtf8("\xC3"), "\xEF\xBF\xBD"); // truncated sequence
    // Good text after the first bad sequence is kept too, and each bad sequence is one replacement.
    EXPECT_EQ(repairUtf8("x\xff\xC3\xA7\xE2\x82y\xC0\xAFz\xC3"),
              "x\xEF\xBF\xBD\xC3\xA7\xEF\xBF\xBDy\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD");
    EXPECT_EQ(repairUtf8(""), "");
}

// ASCII is passed over eight bytes at a time: a byte beyond ASCII is found wherever it falls within or
// after those words, and the text it ends is kept whole.
TEST(ZorvText, FindsABadOrWideByteAtAnyOffset) {
    for (size_t offset = 0; offset <= 20; ++offset) {
        const std::string before(offset, 'A');
        const std::string bad = before + "\xff" + "Tail";
        const std::string repaired = before + "\xEF\xBF\xBD" + "Tail";
        EXPECT_EQ(repairUtf8(bad), repaired) << offset;
        std::string inPlace = bad;
        repairUtf8InPlace(inPlace);
        EXPECT_EQ(inPlace, repaired) << offset;

        const std::string good = before + "\xC3\x87" + "Tail"; // "Ç"
        std::string kept = good;
        repairUtf8InPlace(kept);
        EXPECT_EQ(kept, good) << offset;
        EXPECT_EQ(repairUtf8(good), good) << offset;

        for (const std::string& text : {good, bad, before}) {
            std::string appended = "Kept ";
            appendLowercased(appended, text);
            EXPECT_EQ(appended, "Kept " + lowercased(text)) << offset;
        }
    }
    std::string empty;
    repairUtf8InPlace(empty);
    EXPECT_EQ(empty, "");
}

TEST(ZorvText, CaseInsensitiveComparisonsUseUnicode) {
    EXPECT_TRUE(equalsIgnoringCase("COM.EXAMPLE.EDITOR", "com.example.Editor"));
    EXPECT_TRUE(equalsIgnoringCase("ÇAY", "çay"));
    EXPECT_FALSE(equalsIgnoringCase("node", "nodejs"));
    EXPECT_TRUE(containsIgnoringCase("Google Chrome Helper", "chrome"));
    EXPECT_TRUE(containsIgnoringCase("anything", ""));
    EXPECT_EQ(lowercased("/Applications/Foo.APP"), "/applications/foo.app");
}

TEST(ZorvText, LowercasesAsciiAsIcusRootRulesDoAndTheRestThroughThem) {
    // Every ASCII character, alone and in one text, against ICU's own root lower-casing.
    std::string all;
    for (int code = 0; code < 0x80; ++code) {
        all += static_cast<char>(code);
    }
    for (const std::string& text : {all, std::string("PID 42 Xorg.BIN"), std::string("")}) {
        auto unicode = icu::UnicodeString::fromUTF8(text);
        std::string expected;
        unicode.toLower(icu::Locale::getRoot()).toUTF8String(expected);
        EXPECT_EQ(lowercased(text), expected);
    }
    struct Case {
        std::string text;
        std::string lowered;
    };
    for (const auto& [text, lowered] : std::initializer_list<Case>{{"ÇAY Ocağı", "çay ocağı"},
                                                                   {"İSTANBUL", "i̇stanbul"},
                                                                   {"ΣΟΦΙΑ", "σοφια"},
                                                                   {"A\xff"
                                                                    "B",
                                                                    "a\xEF\xBF\xBD"
                                                                    "b"}}) {
        EXPECT_EQ(lowercased(text), lowered) << text;
    }
}

TEST(ZorvText, LocalizedComparisonIgnoresCaseButNotLetters) {
    // Byte order would put every upper-case name before every lower-case one.
    EXPECT_LT(localizedCaseInsensitiveCompare("alpha", "Zebra"), 0);
    EXPECT_GT(localizedCaseInsensitiveCompare("beta", "Alpha"), 0);
    EXPECT_EQ(localizedCaseInsensitiveCompare("ZEBRA", "zebra"), 0);
    EXPECT_NE(localizedCaseInsensitiveCompare("cafe", "café"), 0);
}

TEST(ZorvText, SortKeysOrderEveryPairAsTheLocalizedComparisonDoes) {
    const std::vector<std::string> names = zorv::testing::namesThatSortApart();
    const auto sign = [](int order) { return order < 0 ? -1 : (order > 0 ? 1 : 0); };
    for (const auto& a : names) {
        for (const auto& b : names) {
            EXPECT_EQ(sign(localizedCaseInsensitiveKey(a).compare(localizedCaseInsensitiveKey(b))),
                      localizedCaseInsensitiveCompare(a, b))
                << a << " / " << b;
        }
    }
}

TEST(ZorvText, AMemoGivesTheKeysItWasAskedForAndHoldsTwoRoundsAtMost) {
    SortKeyMemo memo;
    for (int round = 0; round < 2; ++round) {
        for (const auto& name : zorv::testing::namesThatSortApart()) {
            EXPECT_EQ(*memo.key(name), localizedCaseInsensitiveKey(name)) << name;
        }
    }
    // Many more names than it keeps (a spike of processes, then the usual few): the memo stays bounded
    // and still answers each name as the key made afresh would.
    for (std::size_t index = 0; index < 5 * SortKeyMemo::keptKeys; ++index) {
        (void)memo.key("process-" + std::to_string(index));
    }
    EXPECT_LE(memo.size(), 2 * SortKeyMemo::keptKeys);
    EXPECT_EQ(*memo.key("Zebra"), localizedCaseInsensitiveKey("zebra"));
    EXPECT_EQ(*memo.key("process-7"), localizedCaseInsensitiveKey("process-7"));
}

TEST(ZorvText, TrimsUnicodeWhiteSpaceAndCountsGraphemes) {
    EXPECT_EQ(trimmed("  \t2.3.1\n"), "2.3.1");
    EXPECT_EQ(trimmed("\u00A0 x y \u2003"), "x y");
    EXPECT_EQ(trimmed("   "), "");
    EXPECT_EQ(characterCount("e\u0301"), 1u);    // e + combining accent
    EXPECT_EQ(characterCount("👍🏽ab"), 3u); // emoji with skin tone is one character
    EXPECT_EQ(characterCount("\r\n"), 1u);
}

TEST(ZorvText, CharacterBoundariesNeverSplitACharacter) {
    const std::vector<std::pair<std::string, std::vector<size_t>>> cases = {
        {"", {0}},
        {"añb", {0, 1, 3, 4}},
        {"e\u0301x", {0, 3, 4}},  // e + combining accent is one character
        {"👍🏽a", {0, 8, 9}}, // emoji with skin tone
        {"a\r\nb", {0, 1, 3, 4}}, // CR LF stays together
        {"a\xff"
         "b",
         {0, 1, 2, 3}}, // a broken byte is one character of its own
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(characterBoundaries(text), expected) << text;
    }
}

TEST(ZorvText, CapitalisesWordsAndComparesIgnoringCase) {
    EXPECT_EQ(capitalized("big-VENDOR labs"), "Big-Vendor Labs");
    EXPECT_EQ(capitalized("çAY evi"), "Çay Evi");
    EXPECT_EQ(capitalized("1password"), "1Password");
    EXPECT_EQ(compareLocalizedIgnoringCase("Alpha", "ALPHA"), 0);
    EXPECT_LT(compareLocalizedIgnoringCase("alpha", "Beta"), 0);
    EXPECT_LT(compareLocalizedIgnoringCase("beta", "Çay"), 0); // a dictionary's order, not the bytes'
    EXPECT_GT(compareLocalizedIgnoringCase("Delta", "çay"), 0);
    EXPECT_NE(compareLocalizedIgnoringCase("resume", "résumé"), 0); // accents still count
}

TEST(ZorvText, KeepsLettersMarksAndNumbersOfAnyScript) {
    EXPECT_EQ(replacingNonAlphanumerics("Çay Saati 2.0!", "-"), "Çay-Saati-2-0-");
    // A combining accent, Arabic-Indic digits and Greek stay; an emoji and a slash do not.
    EXPECT_EQ(replacingNonAlphanumerics("e\xCC\x81\xD9\xA1\xD9\xA2\xCE\xA9/\xF0\x9F\x98\x80", "_"),
              "e\xCC\x81\xD9\xA1\xD9\xA2\xCE\xA9__");
}
