/*
 * Pins down the fixed list of app identities and the ways to reach one of them. Exact lookup and
 * JSON accept only the id itself, while resolving a name forgives case, punctuation, bundle
 * prefixes and some older or longer names. Finding the current app builds on that tolerance,
 * trying the app record's fields in order and then the process name.
 */
#include "ZorvKit/DesignData/ZorvAppIdentity.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <gtest/gtest.h>
#include <set>

using zorv::ZorvAppIdentity;
using zorv::ZorvAppInfo;

TEST(ZorvAppIdentity, RowsAndIdsFollowTheList) {
    const auto& all = ZorvAppIdentity::allCases();
    // Must hold before the fixed row numbers below are used as indexes, since the largest is 78.
    ASSERT_EQ(all.size(), 79u);
    EXPECT_EQ(all.front(), ZorvAppIdentity::zorvDesk);
    EXPECT_EQ(all.back(), ZorvAppIdentity::zorvShield);
    struct Row {
        std::size_t row;
        ZorvAppIdentity identity;
        const char* id;
    };
    // A sample of rows from across the list, so that an insertion or a swap shows up as a shifted
    // number.
    const Row rows[] = {
        {0, ZorvAppIdentity::zorvDesk, "zorvdesk"},
        {1, ZorvAppIdentity::snipwell, "snipwell"},
        {5, ZorvAppIdentity::stashrail, "stashrail"},
        {9, ZorvAppIdentity::zorvNotePlus, "zorvnoteplus"},
        {27, ZorvAppIdentity::zorvOmni, "zorvomni"},
        {28, ZorvAppIdentity::zorvView, "zorvview"},
        {35, ZorvAppIdentity::zorvPDF, "zorvpdf"},
        {45, ZorvAppIdentity::zorvTV, "zorvtv"},
        {46, ZorvAppIdentity::zorvClean, "zorvclean"},
        {49, ZorvAppIdentity::zorvKill, "zorvkill"},
        {53, ZorvAppIdentity::zorvAgentBrowser, "zorvagentbrowser"},
        {75, ZorvAppIdentity::zorvSMART, "zorvsmart"},
        {78, ZorvAppIdentity::zorvShield, "zorvshield"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(all[row.row], row.identity) << row.id;
        EXPECT_EQ(row.identity.row(), row.row) << row.id;
        EXPECT_EQ(row.identity.id(), row.id);
    }
    // Every id is distinct, lower case, and gives its own case back.
    std::set<std::string_view> seen;
    // Goes through the whole list, so a new case is covered without a new row above.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto id = all[i].rawValue();
        EXPECT_TRUE(seen.insert(id).second) << id;
        EXPECT_EQ(zorv::text::asciiLowercased(id), id);
        EXPECT_EQ(ZorvAppIdentity::fromRawValue(id), all[i]);
        EXPECT_EQ(all[i].row(), i);
    }
    // A second name for the same case, with no row or id of its own.
    EXPECT_EQ(ZorvAppIdentity::zorvBrowser, ZorvAppIdentity::zorvAgentBrowser);
}

TEST(ZorvAppIdentity, ResolveForgivesWhatRawValueDoesNot) {
    struct Case {
        const char* name;
        std::optional<ZorvAppIdentity> resolved;
    };
    // A dotted name counts by its last part that is not empty, and spaces and punctuation drop
    // out: "com.vantorel.zorvkill." and "zorv_kill!" both come down to zorvkill. Digits stay, so
    // "zorvkill2" matches nothing. A few names are aliases, such as clipwell for snipwell. Names
    // with nothing left after this give no identity.
    const Case cases[] = {
        {"com.vantorel.zorvkill", ZorvAppIdentity::zorvKill},
        {"ZorvKill", ZorvAppIdentity::zorvKill},
        {"zorvkill", ZorvAppIdentity::zorvKill},
        {"Zorv Kill", ZorvAppIdentity::zorvKill},
        {"Zorv-Kill", ZorvAppIdentity::zorvKill},
        {"com.vantorel.zorvkill.", ZorvAppIdentity::zorvKill},
        {"zorv_kill!", ZorvAppIdentity::zorvKill},
        {"zorvnote", ZorvAppIdentity::zorvNotePlus},
        {"ZorvNotePlus", ZorvAppIdentity::zorvNotePlus},
        {"clipwell", ZorvAppIdentity::snipwell},
        {"snipwell", ZorvAppIdentity::snipwell},
        {"TagScrub & View", ZorvAppIdentity::tagscrub},
        {"tagscrubview", ZorvAppIdentity::tagscrub},
        {"tagscrub", ZorvAppIdentity::tagscrub},
        {"com.vantorel.ZorvBrowser", ZorvAppIdentity::zorvAgentBrowser},
        {"zorvagentbrowser", ZorvAppIdentity::zorvAgentBrowser},
        {"ZORVPDF", ZorvAppIdentity::zorvPDF},
        // Full Unicode lower-casing: a capital dotted I lower-cases to i and a combining dot, which is a
        // mark and is kept, so the name is no id.
        {"ZORVKİLL", std::nullopt},
        {"com.vantorel", std::nullopt},
        {"", std::nullopt},
        {"...", std::nullopt},
        {"—!?", std::nullopt},
        {"zorvkill2", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvAppIdentity::resolve(c.name), c.resolved) << c.name;
    }
    // The same spellings that resolve above fail here, because exact lookup knows neither case
    // folding nor aliases.
    EXPECT_EQ(ZorvAppIdentity::fromRawValue("ZorvKill"), std::nullopt);
    EXPECT_EQ(ZorvAppIdentity::fromRawValue("clipwell"), std::nullopt);
    EXPECT_EQ(ZorvAppIdentity::fromRawValue("zorvbrowser"), std::nullopt);
}

TEST(ZorvAppIdentity, CurrentTriesBundleIdentifierNamesThenProcessName) {
    ZorvAppInfo app{"com.vantorel.zorvkill", "ZorvKill", "ZorvKill"};
    EXPECT_EQ(ZorvAppIdentity::current(app, "whatever"), ZorvAppIdentity::zorvKill);
    // A bundle identifier ending in the maker's name resolves to nothing: the display name decides.
    ZorvAppInfo makerEnding{"com.vantorel", "ZorvRAM", "ZorvPulse"};
    // All three later sources would resolve, each to a different identity, so the answer shows
    // which is asked first.
    EXPECT_EQ(ZorvAppIdentity::current(makerEnding, "zorvkill"), ZorvAppIdentity::zorvRAM);
    ZorvAppInfo nameOnly{std::nullopt, std::nullopt, "ZorvPulse"};
    EXPECT_EQ(ZorvAppIdentity::current(nameOnly, "zorvkill"), ZorvAppIdentity::zorvPulse);
    // An empty record leaves only the process name, and an unknown one such as "bash" gives no
    // identity instead of a default.
    EXPECT_EQ(ZorvAppIdentity::current(ZorvAppInfo{}, "zorvkill"), ZorvAppIdentity::zorvKill);
    EXPECT_EQ(ZorvAppIdentity::current(ZorvAppInfo{}, "bash"), std::nullopt);
    // This test program installs no record and is named after its suite: no identity.
    EXPECT_EQ(ZorvAppIdentity::current(), std::nullopt);
}

TEST(ZorvAppIdentity, JsonIsTheId) {
    EXPECT_EQ(nlohmann::json(ZorvAppIdentity::zorvNotePlus), nlohmann::json("zorvnoteplus"));
    EXPECT_EQ(nlohmann::json("zorvkill").get<ZorvAppIdentity>(), ZorvAppIdentity::zorvKill);
    // Reading is as strict as exact lookup, so aliases and other capitals throw. 49 is the row of
    // zorvKill, which shows that a row number is not accepted in place of an id.
    for (const char* text : {"\"ZorvKill\"", "\"clipwell\"", "null", "49"}) {
        EXPECT_THROW(nlohmann::json::parse(text).get<ZorvAppIdentity>(), zorv::json::JsonReadError) << text;
    }
}
