/*
 * Round-trips property list values through the XML and binary writers and one parser that accepts
 * both forms. The writers, parse and convertToXML signal failure with an empty result, so damaged
 * or unwritable input is tested as false. Lookups go through find, which gives a null pointer for
 * an absent key.
 */
#include "ZorvKit/Utilities/ZorvPropertyList.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using Dictionary = plist::Value::Dictionary;
using Array = plist::Value::Array;

TEST(ZorvPropertyList, BothFormsReadBackTheSameValues) {
    const plist::Value value(Dictionary{{"Label", "com.example.agent"},
                                        {"ProgramArguments", Array{"/bin/sh", "-c", "çalış"}},
                                        {"RunAtLoad", true},
                                        {"Nice", -5},
                                        {"Ratio", 0.25},
                                        {"KeepAlive", Dictionary{{"SuccessfulExit", false}}}});
    for (const auto& bytes : {plist::xml(value), plist::binary(value)}) {
        ASSERT_TRUE(bytes);
        auto read = plist::parse(*bytes);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, value);
        EXPECT_EQ(*read->find("Nice")->integer(), -5);
        EXPECT_EQ(read->find("Missing"), nullptr);
    }
    EXPECT_EQ(plist::xml(value)->rfind("<?xml version=\"1.0\"", 0), 0u);
    EXPECT_EQ(plist::binary(value)->rfind("bplist00", 0), 0u);
}

TEST(ZorvPropertyList, OtherValuesAndBadInput) {
    // A date reads as "other" but survives the conversion to XML.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                            "<key>When</key><date>2024-01-15T10:00:00Z</date><key>Name</key><string>a\xff</string>"
                            "</dict></plist>";
    auto read = plist::parse(xml);
    ASSERT_TRUE(read);
    // The date has no typed value of its own and equals a default-built Value, which is why
    // writing it back fails below.
    EXPECT_EQ(*read->find("When"), plist::Value());
    EXPECT_EQ(*read->find("Name")->string(), "a\xEF\xBF\xBD");
    EXPECT_FALSE(plist::xml(*read)); // an "other" value cannot be written
    auto converted = plist::convertToXML(*plist::binary(plist::Value(Dictionary{{"A", 1}})));
    ASSERT_TRUE(converted);
    EXPECT_NE(converted->find("<integer>1</integer>"), std::string::npos);

    // A NUL character in a key or text is damage in either form (libplist would abort on it).
    std::string binaryWithNul = *plist::binary(plist::Value(Dictionary{{"ab", 1}}));
    // 0x52 marks a two-character ASCII string in a binary property list, so the match starts at
    // the marker and + 2 lands on the b. The literal is split because \x would otherwise take a
    // and b as hex digits.
    binaryWithNul[binaryWithNul.find("\x52"
                                     "ab") +
                  2] = '\0';
    // The NUL is added as a one-character string, since a plain literal would stop there and the
    // rest of the text would be lost.
    const std::string xmlWithNul = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a" + std::string(1, '\0') +
                                   "b</key><string>x</string></dict></plist>";
    for (const auto& damaged : {binaryWithNul, xmlWithNul}) {
        EXPECT_FALSE(plist::parse(damaged));
        EXPECT_FALSE(plist::convertToXML(damaged));
    }

    for (const std::string bad : {"", "plain text", "{\"json\": 1}", "bplist00\x01\x02", "<plist><dict><key>x"}) {
        EXPECT_FALSE(plist::parse(bad)) << bad;
        EXPECT_FALSE(plist::convertToXML(bad)) << bad;
    }
}
