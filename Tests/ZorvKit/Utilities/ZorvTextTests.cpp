#include "ZorvKit/Utilities/ZorvText.hpp"

#include <gtest/gtest.h>

using namespace zorv::text;

TEST(ZorvText, RepairsInvalidUtf8AndKeepsValidText) {
    EXPECT_EQ(repairUtf8("plain çay"), "plain çay");
    EXPECT_EQ(repairUtf8("a\xff"
                         "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(repairUtf8("\xC3"), "\xEF\xBF\xBD"); // truncated sequence
}

TEST(ZorvText, CaseInsensitiveComparisonsUseUnicode) {
    EXPECT_TRUE(equalsIgnoringCase("COM.EXAMPLE.EDITOR", "com.example.Editor"));
    EXPECT_TRUE(equalsIgnoringCase("ÇAY", "çay"));
    EXPECT_FALSE(equalsIgnoringCase("node", "nodejs"));
    EXPECT_TRUE(containsIgnoringCase("Google Chrome Helper", "chrome"));
    EXPECT_TRUE(containsIgnoringCase("anything", ""));
    EXPECT_EQ(lowercased("/Applications/Foo.APP"), "/applications/foo.app");
}

TEST(ZorvText, TrimsUnicodeWhiteSpaceAndCountsGraphemes) {
    EXPECT_EQ(trimmed("  \t2.3.1\n"), "2.3.1");
    EXPECT_EQ(trimmed("\u00A0 x y \u2003"), "x y");
    EXPECT_EQ(trimmed("   "), "");
    EXPECT_EQ(characterCount("e\u0301"), 1u);    // e + combining accent
    EXPECT_EQ(characterCount("👍🏽ab"), 3u); // emoji with skin tone is one character
    EXPECT_EQ(characterCount("\r\n"), 1u);
}
