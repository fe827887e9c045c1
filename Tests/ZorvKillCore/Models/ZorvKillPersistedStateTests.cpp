/*
 * Compares two ways of writing the saved state, the direct encoder and the general JSON tree, and
 * requires the same bytes from both. Each state is then read back from the direct text and its log
 * entries are counted. The states range from an empty one to 300 log entries, with texts chosen to
 * strain escaping.
 */
#include "ZorvKillCore/Models/ZorvKillPersistedState.hpp"

#include <gtest/gtest.h>

namespace zorv {
namespace {

KillLogEntry logEntry(std::string name, std::string detail, std::optional<std::string> bundle = std::nullopt) {
    KillLogEntry entry;
    entry.id = ZorvUUID::random();
    entry.timestamp = dateFromSecondsSince1970(1'765'000'000.25);
    entry.processName = std::move(name);
    entry.pid = 4321;
    entry.bundleIdentifier = std::move(bundle);
    entry.action = KillAction::killTree;
    entry.affectedCount = 3;
    entry.succeeded = true;
    entry.detail = std::move(detail);
    return entry;
}

// The state file's text is written without building the log as a tree; it must stay the very text
// the tree's encoding gives, for every kind of entry text.
TEST(ZorvKillPersistedState, EncodesAsTheTreeEncodingDoes) {
    auto withRules = ZorvKillPersistedState::defaultState();
    // The rule's name imitates an empty logs field. It has to stay an escaped name, with the real
    // entries written in the real field.
    withRules.guardedRules.push_back(
        GuardedAppRule{ZorvUUID::random(), "Editor \"logs\" : []", std::nullopt, "editor"});
    auto oddTexts = withRules;
    oddTexts.logs = {
        logEntry("plain", "Killed plain."),
        logEntry("quote\"back\\slash/", "line\nbreak\ttab\r\x01\x1f", "org.example.App"),
        logEntry("\xff\xfe broken", "Çalışan Uygulamalar ✓"),
        logEntry("", ""),
    };
    oddTexts.logs[1].pid = -7;
    // This is 2^53 + 1, which a double cannot hold: passing through one would give ...992 and the
    // texts could differ.
    oddTexts.logs[1].affectedCount = 9'007'199'254'740'993;
    oddTexts.logs[1].succeeded = false;
    oddTexts.logs[1].action = KillAction::resume;
    auto many = ZorvKillPersistedState::defaultState();
    for (int index = 0; index < 300; ++index) {
        many.logs.push_back(
            logEntry("sleeper", "Killed sleeper process tree (1 process).", "id." + std::to_string(index)));
    }
    const std::vector<std::pair<const char*, ZorvKillPersistedState>> cases = {
        {"empty", ZorvKillPersistedState{}},
        {"defaults without a log", ZorvKillPersistedState::defaultState()},
        {"odd texts", oddTexts},
        {"many entries", many},
    };
    for (const auto& [label, state] : cases) {
        const auto direct = encodePersistedState(state);
        const auto tree = json::encode(json::Json(state), json::JsonStyle::pretty);
        // These two must stop the test on failure, because the comparison below dereferences both
        // results.
        ASSERT_TRUE(direct.has_value()) << label;
        ASSERT_TRUE(tree.has_value()) << label;
        EXPECT_EQ(*direct, *tree) << label;
        const auto reading = readPersistedState(*direct);
        ASSERT_TRUE(reading.has_value()) << label;
        EXPECT_EQ(reading->state.logs.size(), state.logs.size()) << label;
    }
}

} // namespace
} // namespace zorv
