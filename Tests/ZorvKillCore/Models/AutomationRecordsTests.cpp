/*
 * Pins the built-in watchdog and focus presets, and the JSON forms of the watchdog, auto-freeze
 * and focus records. Most tests take a preset or a hand-made record, check that it survives a
 * round trip, then drop or spoil one field to see the whole record rejected. Matching of
 * auto-freeze rules and the identity of leak alerts are checked on plain values.
 */
#include "ZorvKillCore/Models/AutoFreezeAppRule.hpp"
#include "ZorvKillCore/Models/FocusRecords.hpp"
#include "ZorvKillCore/Models/MemoryLeakAlert.hpp"
#include "ZorvKillCore/Models/WatchdogRecords.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using json::Json;

TEST(WatchdogRule, PresetsAreFixedButGetNewIdentifiers) {
    auto first = WatchdogRule::defaultPresets();
    auto second = WatchdogRule::defaultPresets();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].name, "Runaway CPU Guard (≥120% · 90s)");
    EXPECT_EQ(first[2].condition, WatchdogConditionKind::notResponding);
    EXPECT_TRUE(first[2].isEnabled);
    for (size_t i = 0; i < first.size(); ++i) {
        // The identifiers must differ between two calls; copying one over then lets a single
        // comparison cover the remaining fields.
        EXPECT_NE(first[i].id, second[i].id);
        second[i].id = first[i].id;
        EXPECT_EQ(first[i], second[i]);
    }
    auto profiles = FocusProfile::defaultPresets();
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[1].mode, FocusActionMode::quit);
    EXPECT_EQ(profiles[0].targetAppNames.back(), "Telegram");
    EXPECT_NE(profiles[0].id, FocusProfile::defaultPresets()[0].id);
}

TEST(WatchdogRule, JsonFormAndStrictReading) {
    auto rule = WatchdogRule::defaultPresets()[1];
    Json written = rule;
    EXPECT_EQ(written["condition"], "memoryLimitExceeded");
    EXPECT_EQ(written["durationSeconds"], 60);
    // An unset filter is left out of the JSON, and reading accepts its absence; the keys dropped
    // below are required.
    EXPECT_FALSE(written.contains("targetAppNameFilter"));
    EXPECT_EQ(json::decode<WatchdogRule>(written), rule);

    rule.targetAppNameFilter = "Chrome";
    EXPECT_EQ(json::decode<WatchdogRule>(Json(rule)), rule);

    for (const char* key : {"durationSeconds", "isEnabled", "id"}) {
        Json missing = rule;
        missing.erase(key);
        EXPECT_FALSE(json::decode<WatchdogRule>(missing).has_value()) << key;
    }
    Json badCase = rule;
    badCase["action"] = "NotifyOnly";
    EXPECT_FALSE(json::decode<WatchdogRule>(badCase).has_value());
    // Unknown keys are ignored, so a record carrying an additional field still reads.
    Json extra = rule;
    extra["unknownKey"] = 1;
    EXPECT_TRUE(json::decode<WatchdogRule>(extra).has_value());
}

TEST(AutoFreezeAppRule, MatchesLikeAGuardRuleAndRoundTrips) {
    AutoFreezeAppRule rule{ZorvUUID::random(), "Slack", "com.tinyspeck.Slack", "Slack", true};
    EXPECT_TRUE(rule.matches("COM.TINYSPECK.SLACK", "Other"));
    EXPECT_TRUE(rule.matches("org.other", "slack"));
    EXPECT_TRUE(rule.matches(std::nullopt, "SLACK"));
    EXPECT_FALSE(rule.matches("org.other", "Discord"));
    // An empty bundle identifier matches nothing, not even another empty one; otherwise this rule
    // would take in a process without a usable identifier.
    AutoFreezeAppRule emptyBundle{ZorvUUID::random(), "X", "", "Slack", false};
    EXPECT_FALSE(emptyBundle.matches("", "Other"));

    EXPECT_EQ(json::decode<AutoFreezeAppRule>(Json(rule)), rule);
    Json noFlag = rule;
    noFlag.erase("isEnabled");
    EXPECT_FALSE(json::decode<AutoFreezeAppRule>(noFlag).has_value());
}

TEST(FocusProfile, RoundTripsAndRejectsBadLists) {
    auto profile = FocusProfile::defaultPresets()[0];
    EXPECT_EQ(json::decode<FocusProfile>(Json(profile)), profile);
    Json bad = profile;
    // One element of the wrong type rejects the whole profile; the valid name beside it is not
    // kept.
    bad["targetAppNames"] = Json::array({"Slack", 3});
    EXPECT_FALSE(json::decode<FocusProfile>(bad).has_value());
    bad["targetAppNames"] = "Slack";
    EXPECT_FALSE(json::decode<FocusProfile>(bad).has_value());
}

// Two readings of process 7 share an identity while their figures differ, so equal ids do not mean
// equal alerts.
TEST(MemoryLeakAlert, IdentityIsTheProcessId) {
    MemoryLeakAlert a{7, "A", 1, 2, 1, 0.5, 60};
    MemoryLeakAlert b{7, "A", 5, 9, 4, 2.0, 90};
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
}
