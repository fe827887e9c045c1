/*
 * Pins how guard rules recognise a process and how kill log, guard rule and settings records read
 * and write JSON. The matching tests run tables of cases through one helper that builds process
 * entries, and compare each verdict with the expected one. The JSON tests decode and encode
 * records, then spoil or drop single fields, which shows where reading is strict and where a
 * missing key is tolerated. Short checks of a port binding's identity and of the action names
 * follow the same pattern of fixed expected values.
 */
#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Models/KillLogEntry.hpp"
#include "ZorvKillCore/Models/ProcessInspectionDetail.hpp"
#include "ZorvKillCore/Models/ZorvKillSettings.hpp"

#include "Support/TestEnvironment.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using json::Json;

namespace {

// Sets only the name and the bundle identifier; the other fields keep their defaults, so a test
// that depends on the task name or the executable has to set them on the returned entry.
ProcessEntry process(std::string name, std::optional<std::string> bundleIdentifier) {
    ProcessEntry e;
    e.name = std::move(name);
    e.bundleIdentifier = std::move(bundleIdentifier);
    return e;
}

// The round-trip test compares encoded output with this text as a whole, so its keys stand in
// alphabetical order without spaces, and bundleIdentifier is left out rather than null. The fault
// test starts from the same text.
const char* logEntryText =
    R"({"action":"adminForceKill","affectedCount":3,"detail":"Done","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","pid":77,"processName":"Editor","succeeded":true,"timestamp":"2026-03-04T05:06:07Z"})";

} // namespace

TEST(GuardedAppRule, MatchesByBundleIdentifierOrNameIgnoringCase) {
    struct Case {
        std::optional<std::string> ruleBundle;
        std::string ruleName;
        std::string name;
        std::optional<std::string> bundle;
        bool matches;
    };
    // Either half is enough: row two matches by name although the bundles differ. Names compare
    // whole, so node does not cover nodejs, and an absent process bundle does not equal com.a. In
    // the last row the two empty names match each other.
    const std::vector<Case> cases = {
        {"com.example.Editor", "Editor", "Other", "COM.EXAMPLE.EDITOR", true},
        {"com.example.Editor", "Editor", "editor", "org.other", true},
        {"com.example.Editor", "Editor", "Other", "org.other", false},
        {"", "node", "Node", "whatever", true},
        {"", "node", "nodejs", std::nullopt, false},
        {"com.a", "", "Anything", "com.A", true},
        {"com.a", "", "Anything", std::nullopt, false},
        {"com.a", "", "", std::nullopt, true},
    };
    for (const auto& c : cases) {
        // No executable is given, so the rule has only its bundle identifier and name to go by.
        GuardedAppRule rule{ZorvUUID::random(), "Shown", c.ruleBundle, c.ruleName};
        EXPECT_EQ(rule.matches(process(c.name, c.bundle)), c.matches) << c.ruleName << " vs " << c.name;
    }
}

// A rule made in the app keeps the executable: with or without a display, under any task name, the
// program is guarded, and no other process takes its protection by taking its names. An older rule
// without one matches by names, the executable's file name among them.
TEST(GuardedAppRule, AKeptExecutableDecidesAndOlderRulesMatchByNames) {
    struct Seen {
        std::string name;
        std::optional<std::string> bundle;
        std::string taskName;
        std::string executable;
        bool executableKnown = true;
    };
    // The kept program is there: it decides (a kept path that leads nowhere is a moved program, matched
    // by names; see GuardedAppRuleTests).
    const zorv::testing::TemporaryFolder folder;
    const std::string installed = (folder / "usr/bin/myeyes").string();
    zorv::testing::writeFile(installed, "");
    const Seen onDisplay{"My Eyes", "org.example.MyEyes.desktop", "myeyes", installed};
    const Seen onConsole{"myeyes", std::nullopt, "myeyes", installed};
    const Seen renamed{"worker", std::nullopt, "worker", installed};
    const Seen impostor{"My Eyes", "org.example.MyEyes.desktop", "myeyes", "/tmp/myeyes"};
    const Seen namedLikeIt{"myeyes", std::nullopt, "myeyes", "/usr/bin/python3.11"};
    // The path field holds just the task name and is flagged as not known. The rule with a full
    // path therefore does not match, while the rules that hold the bare name myeyes still do.
    const Seen closedToUs{"myeyes", std::nullopt, "myeyes", "myeyes", false}; // another user's process
    const Seen otherUsers{"other", std::nullopt, "other", "other", false};

    const GuardedAppRule byPath{ZorvUUID::random(), "My Eyes", "org.example.MyEyes.desktop", "My Eyes", installed};
    // A bare file name instead of a path: the impostor in /tmp matches because its file is called
    // myeyes, while a python3.11 process that merely lists itself as myeyes does not.
    const GuardedAppRule byFileName{ZorvUUID::random(), "myeyes", std::nullopt, "myeyes", "myeyes"};
    const GuardedAppRule older{ZorvUUID::random(), "My Eyes", "org.example.MyEyes.desktop", "My Eyes"};
    // The process listed as worker still matches this rule, because its executable's file name is
    // myeyes.
    const GuardedAppRule olderByName{ZorvUUID::random(), "myeyes", std::nullopt, "myeyes"};
    struct Case {
        // Both members are references, so the rules and processes must be declared before the
        // table and outlive it.
        const GuardedAppRule& rule;
        const Seen& process;
        bool matches;
    };
    const Case cases[] = {
        {byPath, onDisplay, true},        {byPath, onConsole, true},        {byPath, renamed, true},
        {byPath, impostor, false},        {byPath, namedLikeIt, false},     {byPath, closedToUs, false},
        {byFileName, onConsole, true},    {byFileName, renamed, true},      {byFileName, impostor, true},
        {byFileName, namedLikeIt, false}, {byFileName, closedToUs, true},   {byFileName, otherUsers, false},
        {older, onDisplay, true},         {older, onConsole, false},        {older, impostor, true},
        {olderByName, onConsole, true},   {olderByName, renamed, true},     {olderByName, namedLikeIt, true},
        {olderByName, closedToUs, true},  {olderByName, otherUsers, false},
    };
    for (const auto& c : cases) {
        ProcessEntry entry = process(c.process.name, c.process.bundle);
        entry.taskName = c.process.taskName;
        entry.executablePath = c.process.executable;
        entry.executableKnown = c.process.executableKnown;
        EXPECT_EQ(c.rule.matches(entry), c.matches) << c.rule.executablePath.value_or(c.rule.executableName) << " vs "
                                                    << c.process.name << " at " << c.process.executable;
    }
}

TEST(KillLogEntry, RoundTripsAndLeavesOutAbsentBundleIdentifier) {
    auto entry = json::decode<KillLogEntry>(std::string_view(logEntryText));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->action, KillAction::adminForceKill);
    EXPECT_EQ(entry->bundleIdentifier, std::nullopt);
    // Compares exact text, so a changed key order, a changed timestamp format or a null written
    // for the absent bundle identifier would fail here.
    EXPECT_EQ(json::encode(Json(*entry)), logEntryText);

    entry->bundleIdentifier = "com.example.editor";
    EXPECT_EQ(json::decode<KillLogEntry>(Json(*entry)), entry);
}

TEST(KillLogEntry, RejectsBadFieldsWhole) {
    // Each pair spoils one field of an otherwise valid entry. 2147483648 is one more than a signed
    // 32-bit integer holds, 1.5 is not whole, the timestamp has fractional seconds, and 1 is not
    // accepted as a boolean.
    const std::vector<std::pair<const char*, Json>> faults = {
        {"action", "kill"}, {"action", "forcekill"},  {"pid", 2147483648LL},
        {"pid", 1.5},       {"id", "nope"},           {"timestamp", "2026-03-04T05:06:07.5Z"},
        {"succeeded", 1},   {"processName", nullptr}, {"affectedCount", "3"},
    };
    for (const auto& [key, value] : faults) {
        // Parsed afresh on each pass, so a fault from an earlier pair cannot be the reason a later
        // one is rejected.
        auto object = *json::parse(logEntryText);
        object[key] = value;
        EXPECT_FALSE(json::decode<KillLogEntry>(object).has_value()) << key << " = " << value.dump();
    }
    // A required key that is absent fails the entry too, unlike bundleIdentifier, which may be
    // left out.
    auto missing = *json::parse(logEntryText);
    missing.erase("detail");
    EXPECT_FALSE(json::decode<KillLogEntry>(missing).has_value());
}

TEST(GuardedAppRule, JsonRoundTripWithOptionalBundle) {
    GuardedAppRule rule{ZorvUUID::random(), "Editor", std::nullopt, "Editor"};
    Json written = rule;
    EXPECT_FALSE(written.contains("bundleIdentifier"));
    EXPECT_FALSE(written.contains("executablePath")) << "an older rule is written as it was";
    auto withExecutable = rule;
    withExecutable.executablePath = "/usr/bin/editor";
    EXPECT_EQ(Json(withExecutable)["executablePath"], "/usr/bin/editor");
    EXPECT_EQ(json::decode<GuardedAppRule>(Json(withExecutable)), withExecutable);
    EXPECT_FALSE(Json(withExecutable).contains("scriptPath"));
    auto forScript = withExecutable;
    forScript.scriptPath = "/home/me/backup.py";
    EXPECT_EQ(Json(forScript)["scriptPath"], "/home/me/backup.py");
    EXPECT_EQ(json::decode<GuardedAppRule>(Json(forScript)), forScript);
    EXPECT_EQ(json::decode<GuardedAppRule>(written), rule);
    // The same object is changed step by step: with the key absent or null the rule reads back
    // with no bundle identifier, while a number there fails the whole rule instead of counting as
    // absent.
    written["bundleIdentifier"] = nullptr;
    EXPECT_EQ(json::decode<GuardedAppRule>(written), rule);
    written["bundleIdentifier"] = 5;
    EXPECT_FALSE(json::decode<GuardedAppRule>(written).has_value());
}

TEST(ZorvKillSettings, MissingKeysTakeDefaultsAndWrongTypesFail) {
    EXPECT_EQ(json::decode<ZorvKillSettings>(std::string_view("{}")), ZorvKillSettings{});
    // A null threshold counts as a missing key: the result equals the defaults with only
    // confirmBeforeKill changed.
    auto confirm =
        json::decode<ZorvKillSettings>(std::string_view(R"({"confirmBeforeKill":true,"runawayCPUThreshold":null})"));
    ASSERT_TRUE(confirm.has_value());
    ZorvKillSettings expected;
    expected.confirmBeforeKill = true;
    EXPECT_EQ(*confirm, expected);
    EXPECT_FALSE(json::decode<ZorvKillSettings>(std::string_view(R"({"refreshIntervalSeconds":"2"})")).has_value());
    // Decoding checks types, not ranges: 0 and 500 come through as written, so code that uses
    // decoded settings cannot take them to be within limits.
    auto unchecked =
        json::decode<ZorvKillSettings>(std::string_view(R"({"refreshIntervalSeconds":0,"runawayCPUThreshold":500})"));
    ASSERT_TRUE(unchecked.has_value());
    EXPECT_EQ(unchecked->refreshIntervalSeconds, 0);
    EXPECT_EQ(unchecked->runawayCPUThreshold, 500);
    // Default settings write eight keys; a setting added to the written form changes this count.
    EXPECT_EQ(Json(ZorvKillSettings{}).size(), 8u);
}

TEST(ProcessPortBinding, IdentityJoinsItsParts) {
    ProcessPortBinding binding("TCP", "127.0.0.1:8080", "LISTEN");
    EXPECT_EQ(binding.id, "TCP-127.0.0.1:8080-LISTEN");
}

TEST(KillAction, RawValuesAreTheExactCaseNames) {
    for (auto action : allKillActions) {
        EXPECT_EQ(json::enumFromRawValue<KillAction>(rawValue(action)), action);
    }
    // The loop above would also pass if writing and reading agreed on a wrong spelling, so one
    // name is pinned literally.
    EXPECT_EQ(rawValue(KillAction::repairResetStateAndRelaunch), "repairResetStateAndRelaunch");
    EXPECT_FALSE(json::enumFromRawValue<KillAction>("ForceKill").has_value());
}
