#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <gtest/gtest.h>
#include <regex>
#include <set>

using zorv::ZorvUUID;

TEST(ZorvUUID, RandomIdentifiersAreVersionFourInUpperCase) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        auto text = ZorvUUID::random().string();
        EXPECT_TRUE(
            std::regex_match(text, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
            << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(ZorvUUID, ParsesEitherCaseAndRejectsMalformedText) {
    auto id = ZorvUUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(ZorvUUID::parse(id->string()), id);
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",
                            "E621E1F8-C36C-495A+93FC-0C247A3E6E5F"}) {
        EXPECT_FALSE(ZorvUUID::parse(bad).has_value()) << bad;
    }
}
