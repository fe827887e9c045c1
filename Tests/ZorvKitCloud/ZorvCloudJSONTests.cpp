/*
 * Checks the nesting limit on cloud JSON: first the bracket counter alone, then the readers that
 * must refuse text nested too deeply. Generated text goes in exactly at the limit, one level past
 * it and far beyond it, for arrays, objects and a mix of both.
 */
#include "ZorvKitCloud/NestedJSON.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::testing;

TEST(CloudJSON, NestingCountsBracketsOutsideStrings) {
    struct Case {
        std::string text;
        std::size_t depth;
    };
    // A closing bracket with nothing open does not take the count below zero: in ]]][[ the three
    // closers leave it at 0 and the two openers raise it to 2.
    const Case cases[] = {
        {"1", 0},
        {"[]", 1},
        {R"([1,{"a":[]},[2]])", 3},
        {R"(["]]]]","[[[["])", 1},
        {R"(["a\"[[[\\",[2]])", 2}, // an escaped quote stays in the string; an escaped backslash ends it
        {R"({"k":"}{"})", 1},
        {"]]][[", 2}, // not JSON: counted all the same
        {nestedJSON(128, Nesting::mixed), 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(cloudJSON::nestingDepth(c.text, 1000), c.depth);
    }
    // Counting stops just past the limit it is given.
    EXPECT_EQ(cloudJSON::nestingDepth(nestedJSON(200'000, Nesting::array), 128), 129u);
}

TEST(CloudJSON, ReadersRefuseTextNestedPastTheLimit) {
    constexpr std::size_t limit = cloudJSON::maximumDepth;
    for (auto nesting : {Nesting::array, Nesting::object, Nesting::mixed}) {
        SCOPED_TRACE(name(nesting));
        const auto atLimit = nestedJSON(limit, nesting);
        const auto over = nestedJSON(limit + 1, nesting);
        EXPECT_TRUE(cloudJSON::read(atLimit));
        EXPECT_TRUE(cloudJSON::parse(atLimit));
        EXPECT_THROW(cloudJSON::read(over), json::JsonReadError);
        EXPECT_FALSE(cloudJSON::parse(over));
        EXPECT_FALSE(cloudJSON::parse(nestedJSON(200'000, nesting)));
    }
    // Malformed text gives an empty result, whereas text past the limit makes read throw.
    EXPECT_FALSE(cloudJSON::read("{"));
    EXPECT_FALSE(cloudJSON::decode<std::vector<int>>(nestedJSON(limit + 1, Nesting::array)));
    EXPECT_EQ(cloudJSON::decode<std::vector<int>>("[1,2]"), (std::vector<int>{1, 2}));
}
