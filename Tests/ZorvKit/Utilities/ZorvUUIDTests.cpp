/*
 * Checks that random identifiers are distinct, upper-case version 4 text, whether drawn singly or
 * in bulk, and that parsing takes either letter case but rejects malformed text.
 */
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <gtest/gtest.h>
#include <regex>
#include <set>

using zorv::ZorvUUID;

// One at a time or many from one draw (more than the random source hands out whole in one call).
TEST(ZorvUUID, RandomIdentifiersAreVersionFourInUpperCase) {
    std::vector<ZorvUUID> ids;
    for (int i = 0; i < 50; ++i) {
        ids.push_back(ZorvUUID::random());
    }
    const auto drawn = ZorvUUID::random(300);
    ASSERT_EQ(drawn.size(), 300u);
    ids.insert(ids.end(), drawn.begin(), drawn.end());
    EXPECT_TRUE(ZorvUUID::random(0).empty());
    std::set<std::string> seen;
    for (const auto& id : ids) {
        const auto text = id.string();
        // The 4 opening the third group is the version; 8, 9, A or B opening the fourth is the
        // variant, whose top two bits are 10.
        EXPECT_TRUE(
            std::regex_match(text, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
            << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), ids.size());
}

TEST(ZorvUUID, ParsesEitherCaseAndRejectsMalformedText) {
    auto id = ZorvUUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(ZorvUUID::parse(id->string()), id);
    // In order: empty, no hyphens, one digit short, a G outside hex, one digit too many, a plus
    // for a hyphen.
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",
                            "E621E1F8-C36C-495A+93FC-0C247A3E6E5F"}) {
        EXPECT_FALSE(ZorvUUID::parse(bad).has_value()) << bad;
    }
}
