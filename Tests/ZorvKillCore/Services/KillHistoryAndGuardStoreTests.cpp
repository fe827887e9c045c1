/*
 * Drives the state store against real files in temporary folders and checks both what it holds in
 * memory and which bytes end up on disk. The usual path is to write or damage a file, build a
 * store on it, make changes, drain the store's notices, then compare the file's text or read it
 * again through a second store, which stands for the next start or for the other program. Taking
 * notices empties them, so a later expectation covers just what happened since the last take. The
 * notice board is shared by the whole process, so tests that look at it empty it first. Small
 * helpers at the top build entries and rules and reduce folders and notices to values that compare
 * easily.
 */
#include "Support/FinishesInTime.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvKillCore/Services/ProcessActionBatch.hpp"
#include "ZorvKillCore/Services/StateFileNoticeBoard.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zorv;
using zorv::testing::finishesInTime;
using zorv::testing::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

// The text must be a UUID that parses, because the result is dereferenced without a look. Fixed
// identifiers are for the test that compares the written file character by character; elsewhere
// random ones do.
ZorvUUID fixedID(const char* text) {
    return *ZorvUUID::parse(text);
}

// The identifier is drawn anew on each call, so two entries with the same name and pid still
// differ. The default time is a whole second: the file keeps timestamps to the second, and an
// entry with a fraction would not compare equal after being read back.
KillLogEntry logEntry(const std::string& name, std::int32_t pid,
                      Date when = dateFromSecondsSince1970(1'767'323'045)) { // 2026-01-02T03:04:05Z
    return KillLogEntry{ZorvUUID::random(), when, name, pid, std::nullopt, KillAction::forceKill, 1, true, "Done"};
}

// The executable name doubles as the display name, which is why it is copied first and only the
// bundle is moved. No executable path is set, so these rules have the older shape that
// `recordGuardRuleExecutable` later fills in.
GuardedAppRule guardRule(std::optional<std::string> bundle, std::string executable) {
    return GuardedAppRule{ZorvUUID::random(), executable, std::move(bundle), executable};
}

GuardedAppRule scriptRule(std::string interpreter, std::optional<std::string> script) {
    const std::string name = script ? fs::path(*script).filename().string() + " (python3)" : "python3.11";
    return GuardedAppRule{ZorvUUID::random(), name, std::nullopt, name, std::move(interpreter), std::move(script)};
}

// In a child of the test: loads the file with room for what the process holds and a little more, not
// for the file's text. 0 when the store then holds the guard list as not known (so every act it could
// forbid is refused, see `guardListRefusal`), 1 when it holds one, 3 when the room could not be set.
int firstLoadWithLittleMemory(const fs::path& file) {
    // A failed read becomes an empty text, which then takes the same way out as a missing VmSize
    // line: `held` is 0 and the result is 3, so a machine without this information cannot pass for
    // a store that failed closed.
    const auto status = platform::files::read("/proc/self/status").value_or("");
    const auto at = status.find("VmSize:");
    // The kernel gives VmSize in kB, so "VmSize:    2048 kB" becomes 2048 * 1024 = 2097152 bytes.
    // The 7 skips the label itself, and `stoull` skips the blanks and stops at the unit.
    const rlim_t held = at == std::string::npos ? 0 : std::stoull(status.substr(at + 7)) * 1024;
    // Soft and hard limit are both put 4 MiB above the address space in use now. The cut stays on
    // the process until it ends, which is why this runs in a child and not in the test program
    // itself.
    const rlimit room{held + 4 * 1024 * 1024, held + 4 * 1024 * 1024};
    if (held == 0 || ::setrlimit(RLIMIT_AS, &room) != 0) {
        return 3;
    }
    // The constructor does the load under test. An allocation that fails inside it has to be
    // turned into a protection problem there; an exception that escaped would end the child
    // without the exit code the test waits for.
    KillHistoryAndGuardStore store(file);
    return store.protectionProblem().has_value() ? 0 : 1;
}

// The error code overload turns a folder that is missing or cannot be opened into an empty set
// instead of an exception. The set is sorted, so comparisons do not depend on the order in which
// the file system lists its entries.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Only the prefix is matched, as the rest of the name is not fixed. Nothing found means the store
// never moved the original out of the way, which many tests assert for files that must stay put.
std::optional<fs::path> asideFile(const fs::path& folder) {
    for (const auto& name : namesIn(folder)) {
        if (name.starts_with("state.json.unreadable-")) {
            return folder / name;
        }
    }
    return std::nullopt;
}

using Kind = StateFileNotice::Kind;

// Keeps the order and the number of notices but leaves out path and detail, so an expectation
// fails on a notice too many as well as on a wrong one.
std::vector<Kind> kindsOf(const std::vector<StateFileNotice>& notices) {
    std::vector<Kind> kinds;
    for (const auto& notice : notices) {
        kinds.push_back(notice.kind);
    }
    return kinds;
}

// Presets are checked by name and place, not as whole values, since their identifiers differ from
// store to store. The size assertions come before the indexing so that a short list ends this
// helper instead of reading past its end; the calling test goes on.
void expectDefaultShape(const ZorvKillPersistedState& state) {
    EXPECT_TRUE(state.logs.empty());
    EXPECT_TRUE(state.guardedRules.empty());
    EXPECT_TRUE(state.autoFreezeRules.empty());
    ASSERT_EQ(state.watchdogRules.size(), 3u);
    EXPECT_EQ(state.watchdogRules[2].name, "Frozen App Alert (Not Responding · 20s)");
    ASSERT_EQ(state.focusProfiles.size(), 2u);
    EXPECT_EQ(state.focusProfiles[0].name, "Deep Work / AI Mode");
    EXPECT_EQ(state.settings, ZorvKillSettings{});
}

} // namespace

// Loading and reloading must leave no trace on disk: not even the parent folder may appear before
// there is a change to save.
TEST(KillHistoryAndGuardStore, MissingFileGivesTheDefaultStateAndCreatesNothing) {
    TemporaryFolder folder;
    auto file = folder / "ZorvKill/state.json";
    KillHistoryAndGuardStore store(file);
    expectDefaultShape(store.snapshot());
    store.reload();
    EXPECT_FALSE(fs::exists(file.parent_path()));

    // Presets get new identifiers per store, and the default location is the app's folder.
    KillHistoryAndGuardStore other(file);
    EXPECT_NE(other.snapshot().watchdogRules[0].id, store.snapshot().watchdogRules[0].id);
    EXPECT_EQ(KillHistoryAndGuardStore().storageURL(),
              platform::paths::applicationSupport() / "ZorvKill" / "state.json");
}

// Absent and null both mean the user never chose, so the presets come back (3 watchdog rules, 2
// profiles), while an empty array is a choice and stays empty. The last case also carries a key
// the store does not know, which must not spoil the rest.
TEST(KillHistoryAndGuardStore, ReadsMissingAndNullKeysAsDefaultsButKeepsEmptyLists) {
    TemporaryFolder folder;
    struct Case {
        const char* text;
        size_t watchdogRules;
        size_t focusProfiles;
        bool confirmBeforeKill;
    };
    const Case cases[] = {
        {"{}", 3, 2, false},
        {R"({"logs":null,"watchdogRules":null,"focusProfiles":null})", 3, 2, false},
        {R"({"watchdogRules":[],"focusProfiles":[]})", 0, 0, false},
        {R"({"settings":{"confirmBeforeKill":true},"futureKey":[1,2]})", 3, 2, true},
    };
    for (const auto& c : cases) {
        zorv::testing::writeFile(folder / "state.json", c.text);
        auto state = KillHistoryAndGuardStore(folder / "state.json").snapshot();
        EXPECT_TRUE(state.logs.empty()) << c.text;
        EXPECT_EQ(state.watchdogRules.size(), c.watchdogRules) << c.text;
        EXPECT_EQ(state.focusProfiles.size(), c.focusProfiles) << c.text;
        EXPECT_EQ(state.settings.confirmBeforeKill, c.confirmBeforeKill) << c.text;
        // Holds for the case with a partial settings object too: it names only
        // `confirmBeforeKill`, so the interval falls back to its default key by key, not with the
        // object as a whole.
        EXPECT_EQ(state.settings.refreshIntervalSeconds, 2.0) << c.text;
    }
}

// Two of the texts are not JSON at all, and "[]" and "\"text\"" are valid JSON without an object
// at the top. The store must treat both sorts alike, with the same problem text.
TEST(KillHistoryAndGuardStore, AnUnreadableFileFailsClosedAndIsNeverReplaced) {
    for (const std::string text : {"not json", "[]", "\"text\"", "{ truncated"}) {
        TemporaryFolder folder;
        auto file = folder / "state.json";
        zorv::testing::writeFile(file, text);
        KillHistoryAndGuardStore store(file);
        expectDefaultShape(store.snapshot());
        EXPECT_EQ(platform::files::read(file), text) << "loading leaves the file alone";
        // This take also empties the list, so the next one shows just the two refused changes and
        // not the load problem again.
        EXPECT_EQ(kindsOf(store.takeNotices()), std::vector{Kind::unreadable}) << text;
        EXPECT_EQ(store.protectionProblem(), "is not a readable state file") << text;

        // A change stays in memory: writing would put an empty guard list in place of the user's.
        store.appendLog(logEntry("Mail", 7));
        store.addGuardRule(guardRule(std::nullopt, "Finder"));
        EXPECT_EQ(platform::files::read(file), text);
        EXPECT_FALSE(asideFile(folder.path()).has_value());
        auto notices = store.takeNotices();
        // One notice per refused change: the log entry and the guard rule were each held in memory
        // only, and the user is told of both.
        ASSERT_EQ(kindsOf(notices), (std::vector{Kind::notSaved, Kind::notSaved})) << text;
        EXPECT_NE(notices[0].message().find("its guard list or settings cannot be read"), std::string::npos)
            << notices[0].message();
        EXPECT_NE(notices[0].message().find("fix the file or remove it"), std::string::npos);
        EXPECT_EQ(store.snapshot().logs.size(), 1u);

        // Removed by the user: the next change writes what is held.
        fs::remove(file);
        // With the file gone there is nothing left to protect, so this change writes the whole
        // state held in memory. The entry for Mail, refused earlier, is saved along with Notes:
        // two entries, newest first.
        store.appendLog(logEntry("Notes", 8));
        EXPECT_FALSE(store.protectionProblem().has_value());
        auto reread = KillHistoryAndGuardStore(file).snapshot();
        ASSERT_EQ(reread.logs.size(), 2u) << text;
        EXPECT_EQ(reread.logs[0].processName, "Notes");
    }
}

// Every form of the file that gives no guard list or no settings one can trust leaves them unknown:
// each act they could forbid is refused, and no change rewrites the file, byte for byte.
TEST(KillHistoryAndGuardStore, EveryFormWithoutATrustworthyGuardListOrSettingsFailsClosed) {
    // The two rules differ in the last digit of the identifier and in the names, so a file that
    // gives one list and then the other truly contradicts itself.
    const std::string rule = R"({"id":"2F1A3B4C-5D6E-4F70-8192-A3B4C5D6E7F8","displayName":"Finder",)"
                             R"("executableName":"Finder"})";
    const std::string other = R"({"id":"2F1A3B4C-5D6E-4F70-8192-A3B4C5D6E7F9","displayName":"Mail",)"
                              R"("executableName":"Mail"})";
    struct Case {
        std::string text;
        bool failsClosed;
    };
    // JSON leaves open which value of a repeated key counts, so two different guard lists leave
    // the real one unknown, whichever order they come in. The flag says whether that must close
    // the store. A pair of equal lists is harmless, and so is a repeated `logs`, which forbids
    // nothing. Settings given as null twice agree with each other, yet null alone is already not
    // trusted, so that case stays closed.
    const Case cases[] = {
        {R"({"guardedRules":null})", true},
        {R"({"guardedRules":{}})", true},
        {R"({"guardedRules":"Finder"})", true},
        {R"({"guardedRules":[5]})", true},
        {R"({"guardedRules":[{"id":"x"}]})", true},
        {R"({"guardedRules":[)" + rule + R"(],"guardedRules":null})", true},
        {R"({"guardedRules":[)" + rule + R"(],"guardedRules":[]})", true},
        {R"({"guardedRules":[],"guardedRules":[)" + rule + "]}", true},
        {R"({"guardedRules":[)" + rule + R"(],"guardedRules":[)" + other + "]}", true},
        {R"({"guardedRules":[{"id":"2F1A3B4C-5D6E-4F70-8192-A3B4C5D6E7F8","displayName":"Finder",)"
         R"("executableName":"Finder","executableName":"Other"}]})",
         true},
        {R"({"settings":null})", true},
        {R"({"settings":[]})", true},
        {R"({"settings":{"protectCriticalSystemProcesses":"no"}})", true},
        {R"({"settings":{"protectCriticalSystemProcesses":true,"protectCriticalSystemProcesses":false}})", true},
        {R"({"settings":{},"settings":null})", true},
        {R"({"guardedRules":[)" + rule, true}, // truncated
        {R"({"guardedRules":[)" + rule + "]}\n{}", true},
        // The same value twice says one thing; a repeated key elsewhere costs no protection.
        {R"({"guardedRules":[)" + rule + R"(],"guardedRules":[)" + rule + "]}", false},
        {R"({"guardedRules":[)" + rule + R"(],"logs":[],"logs":null})", false},
        {R"({"guardedRules":[)" + rule + R"(],"settings":null,"settings":null})", true},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        auto file = folder / "state.json";
        zorv::testing::writeFile(file, c.text);
        KillHistoryAndGuardStore store(file);
        EXPECT_EQ(store.protectionProblem().has_value(), c.failsClosed) << c.text;
        for (auto action :
             {KillAction::forceKill, KillAction::killTree, KillAction::suspend, KillAction::throttleLowPriority}) {
            // The refusal must follow the store's own problem exactly: present for these four acts
            // when the list is unknown, absent when it is known. Otherwise a sound file would
            // block the user as well.
            EXPECT_EQ(ProcessActionBatch::guardListRefusal(store, action).has_value(), c.failsClosed)
                << c.text << " " << rawValue(action);
        }
        // Resuming is let through whatever the state of the file, even in the cases where the
        // guard list is not known.
        EXPECT_FALSE(ProcessActionBatch::guardListRefusal(store, KillAction::resume).has_value());
        store.appendLog(logEntry("Mail", 7));
        store.addGuardRule(guardRule(std::nullopt, "Notes"));
        auto settings = store.snapshot().settings;
        // Switching protection off is the change that would do the most harm if it reached a file
        // whose rules could not be read, so it is one of the three tried here.
        settings.protectCriticalSystemProcesses = false;
        store.updateSettings(settings);
        // For a readable file it is enough that the changes were written. The checks below are
        // about a file that must not change by a single byte.
        if (!c.failsClosed) {
            EXPECT_NE(platform::files::read(file), c.text) << c.text;
            continue;
        }
        EXPECT_EQ(platform::files::read(file), c.text) << "never rewritten";
        EXPECT_FALSE(asideFile(folder.path()).has_value()) << c.text;
        EXPECT_TRUE(store.protectionProblem().has_value()) << c.text;
    }
}

TEST(KillHistoryAndGuardStore, ABadRecordIsDroppedAloneAndTheRestStaysInForce) {
    const std::string goodGuard = R"({"id":"2F1A3B4C-5D6E-4F70-8192-A3B4C5D6E7F8","displayName":"Finder",)"
                                  R"("executableName":"Finder"})";
    const std::string goodLog = R"({"id":"0D1E2F30-4152-4637-8899-AABBCCDDEEFF","timestamp":"2026-01-02T03:04:05Z",)"
                                R"("processName":"Safari","pid":42,"action":"forceKill","affectedCount":1,)"
                                R"("succeeded":true,"detail":"x"})";
    auto withLogs = [&](const std::string& logs) {
        return R"({"guardedRules":[)" + goodGuard + R"(],"logs":[)" + logs + "]}";
    };
    // Works on its own copy of the text and swaps the first occurrence of `what`. That text must
    // occur, since the position found is used unchecked; a case whose pattern is absent would
    // throw.
    auto changed = [&](std::string from, std::string_view what, std::string_view with) {
        from.replace(from.find(what), what.size(), with);
        return from;
    };
    struct Case {
        std::string text;
        std::string dropped; // how the loss is named
        std::size_t logsKept;
        bool protectionLost = false; // a guard rule or the settings were dropped
    };
    // Records are named by their place in the file, so a bad second entry is logs[1] though only
    // one is kept. The faults are an action in the wrong case, a missing pid, a time with a
    // fraction ("05.250Z"), a wrong type and a watchdog rule without its duration. Only a lost
    // guard rule or lost settings set `protectionLost`; the other losses forbid no act.
    const Case cases[] = {
        {withLogs(goodLog + "," + changed(goodLog, "forceKill", "forcekill")), "logs[1]: \"action\"", 1},
        {withLogs(changed(goodLog, R"("pid":42,)", "") + "," + goodLog), "logs[0]: missing key \"pid\"", 1},
        {withLogs(changed(goodLog, "05Z", "05.250Z")), "logs[0]: \"timestamp\"", 0},
        {R"({"guardedRules":[)" + goodGuard + R"(,{"id":"x"}],"logs":{}})", "guardedRules[1]", 0, true},
        {R"({"guardedRules":[)" + goodGuard + R"(],"logs":{}})", "logs: expected an array", 0},
        {R"({"guardedRules":[)" + goodGuard + R"(],"settings":{"refreshIntervalSeconds":"2"}})", "settings: ", 0, true},
        {R"({"guardedRules":[)" + goodGuard +
             R"(],"watchdogRules":[{"id":"0D1E2F30-4152-4637-8899-AABBCCDDEEFF",)"
             R"("name":"x","isEnabled":true,"condition":"sustainedHighCPU",)"
             R"("thresholdValue":1,"action":"notifyOnly"}]})",
         "watchdogRules[0]", 0},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        auto file = folder / "state.json";
        zorv::testing::writeFile(file, c.text);
        KillHistoryAndGuardStore store(file);
        auto loaded = store.snapshot();
        // The sound guard rule survives in each case, next to whatever was dropped, including the
        // one where its neighbour in the same array is unreadable.
        ASSERT_EQ(loaded.guardedRules.size(), 1u) << c.text;
        EXPECT_EQ(loaded.guardedRules[0].executableName, "Finder");
        EXPECT_EQ(loaded.logs.size(), c.logsKept) << c.text;
        EXPECT_EQ(loaded.settings.refreshIntervalSeconds, 2.0);
        auto notices = store.takeNotices();
        // All losses of one load share a single notice. The fourth case loses a guard rule and the
        // whole log list and still gives one, in whose detail the guard rule is looked up.
        ASSERT_EQ(kindsOf(notices), std::vector{Kind::recordsDropped}) << c.text;
        EXPECT_NE(notices[0].detail.find(c.dropped), std::string::npos) << notices[0].detail;
        EXPECT_EQ(platform::files::read(file), c.text) << "loading leaves the file alone";
        EXPECT_EQ(store.protectionProblem().has_value(), c.protectionLost) << c.text;

        // The first change after the load is where the two outcomes part: loading itself never
        // touches the file, so a decision to replace it can only show here.
        store.appendLog(logEntry("Mail", 7));
        if (c.protectionLost) {
            // Protection the file asks for is not all known: the file stays as the user left it.
            EXPECT_EQ(platform::files::read(file), c.text);
            EXPECT_FALSE(asideFile(folder.path()).has_value()) << c.text;
            EXPECT_EQ(kindsOf(store.takeNotices()), std::vector{Kind::notSaved});
            continue;
        }
        // The first change keeps the original aside and writes what could be read, plus the change.
        auto aside = asideFile(folder.path());
        // Keeping the original comes with replacing it: the dropped records exist nowhere else, so
        // without this copy the write below would lose them for good.
        ASSERT_TRUE(aside.has_value()) << c.text;
        EXPECT_EQ(platform::files::read(*aside), c.text);
        EXPECT_EQ(kindsOf(store.takeNotices()), std::vector{Kind::setAside});
        auto reread = KillHistoryAndGuardStore(file);
        EXPECT_TRUE(reread.takeNotices().empty()) << "the new file reads whole";
        EXPECT_EQ(reread.snapshot().guardedRules, loaded.guardedRules);
        // The records that could be read plus the new entry. For the first case that is 1 + 1 = 2,
        // with the new one in front.
        ASSERT_EQ(reread.snapshot().logs.size(), c.logsKept + 1) << c.text;
        EXPECT_EQ(reread.snapshot().logs[0].processName, "Mail");
    }
}

TEST(KillHistoryAndGuardStore, IllFormedUTF8InAStoredTextIsRepairedNotSetAside) {
    TemporaryFolder folder;
    auto file = folder / "state.json";
    // The lone byte E9 is no valid UTF-8. It stands in an ordinary literal of its own because a
    // raw literal would keep the backslash and letters as they are.
    const std::string text = R"({"logs":[{"id":"0D1E2F30-4152-4637-8899-AABBCCDDEEFF",)"
                             R"("timestamp":"2026-01-02T03:04:05Z","processName":"caf)"
                             "\xE9"
                             R"(","pid":42,)"
                             R"("action":"forceKill","affectedCount":1,"succeeded":true,"detail":"x"}]})";
    zorv::testing::writeFile(file, text);
    KillHistoryAndGuardStore store(file);
    ASSERT_EQ(store.snapshot().logs.size(), 1u);
    // The three bytes EF BF BD are U+FFFD, the replacement character, so "caf" keeps its readable
    // part. No notice follows and no copy is set aside, since no record was lost.
    EXPECT_EQ(store.snapshot().logs[0].processName, "caf\xEF\xBF\xBD");
    EXPECT_TRUE(store.takeNotices().empty());
    store.appendLog(logEntry("Mail", 7));
    EXPECT_FALSE(asideFile(folder.path()).has_value());
    EXPECT_EQ(KillHistoryAndGuardStore(file).snapshot().logs.size(), 2u);
}

// The expected text is compared whole, so nothing random may remain: presets are replaced by items
// with fixed identifiers, and the log entry gets one as well. The thresholds 120.5 and 90 show
// that fractions are kept and whole numbers carry no ".0".
TEST(KillHistoryAndGuardStore, WritesEveryKeySortedAndPrettyPrinted) {
    TemporaryFolder folder;
    auto file = folder / "ZorvKill/state.json";
    KillHistoryAndGuardStore store(file);
    store.saveWatchdogRules({WatchdogRule{fixedID("11111111-2222-4333-8444-555555555555"), "CPU", true,
                                          WatchdogConditionKind::sustainedHighCPU, 120.5, 90,
                                          WatchdogResponseAction::notifyOnly, std::nullopt}});
    store.saveFocusProfiles(
        {FocusProfile{fixedID("66666666-7777-4888-9999-AAAAAAAAAAAA"), "P", FocusActionMode::freeze, {"Slack"}}});
    store.addGuardRule(
        GuardedAppRule{fixedID("BBBBBBBB-CCCC-4DDD-8EEE-FFFFFFFFFFFF"), "Finder", std::nullopt, "Finder"});
    auto entry = logEntry("Safari", 42);
    entry.id = fixedID("0D1E2F30-4152-4637-8899-AABBCCDDEEFF");
    entry.bundleIdentifier = "com.apple.Safari";
    store.appendLog(entry);

    // Other programs read this layout, and a later test finds its place in it by the text
    // "\"logs\" : [", so blanks matter: a space on both sides of the colon, two for each level,
    // keys in alphabetical order, no newline at the end. Optional values that are not set, such as
    // the guard rule's bundle identifier, are left out and not written as null.
    const std::string expected = R"({
  "autoFreezeRules" : [],
  "focusProfiles" : [
    {
      "id" : "66666666-7777-4888-9999-AAAAAAAAAAAA",
      "mode" : "freeze",
      "name" : "P",
      "targetAppNames" : [
        "Slack"
      ]
    }
  ],
  "guardedRules" : [
    {
      "displayName" : "Finder",
      "executableName" : "Finder",
      "id" : "BBBBBBBB-CCCC-4DDD-8EEE-FFFFFFFFFFFF"
    }
  ],
  "logs" : [
    {
      "action" : "forceKill",
      "affectedCount" : 1,
      "bundleIdentifier" : "com.apple.Safari",
      "detail" : "Done",
      "id" : "0D1E2F30-4152-4637-8899-AABBCCDDEEFF",
      "pid" : 42,
      "processName" : "Safari",
      "succeeded" : true,
      "timestamp" : "2026-01-02T03:04:05Z"
    }
  ],
  "settings" : {
    "autoFreezeDelaySeconds" : 8,
    "confirmBeforeKill" : false,
    "enableDesktopNotifications" : true,
    "protectCriticalSystemProcesses" : true,
    "refreshIntervalSeconds" : 2,
    "runawayCPUThreshold" : 95,
    "showMenuBarBadge" : true,
    "showMenuBarTelemetry" : false
  },
  "watchdogRules" : [
    {
      "action" : "notifyOnly",
      "condition" : "sustainedHighCPU",
      "durationSeconds" : 90,
      "id" : "11111111-2222-4333-8444-555555555555",
      "isEnabled" : true,
      "name" : "CPU",
      "thresholdValue" : 120.5
    }
  ]
})";
    EXPECT_EQ(platform::files::read(file), expected);
    // The lock file stays behind after a write on purpose of the comparison, while a temporary
    // file of the writer would show up here as a third name.
    EXPECT_EQ(namesIn(file.parent_path()), (std::set<std::string>{"state.json", "state.json.lock"}));
    EXPECT_EQ(KillHistoryAndGuardStore(file).snapshot(), store.snapshot());
}

// Each kind of change is made through one store and then looked for in a fresh one, which has only
// the file to go by. A method that updated memory but forgot to save would pass on the first store
// and fail here.
TEST(KillHistoryAndGuardStore, EveryChangeReachesTheFileForTheNextStore) {
    TemporaryFolder folder;
    auto file = folder / "state.json";
    KillHistoryAndGuardStore store(file);
    ZorvKillSettings settings;
    settings.refreshIntervalSeconds = 5;
    settings.showMenuBarTelemetry = true;
    store.updateSettings(settings);
    AutoFreezeAppRule slack{ZorvUUID::random(), "Slack", "com.tinyspeck.slackmacgap", "Slack", true};
    AutoFreezeAppRule discord{ZorvUUID::random(), "Discord", std::nullopt, "Discord", true};
    store.saveAutoFreezeRules({slack, discord});
    store.removeAutoFreezeRule(slack.id);
    // Saving empty lists must write them as empty. If they were left out of the file, the next
    // load would take them for absent and bring the presets back.
    store.saveWatchdogRules({});
    store.saveFocusProfiles({});
    store.appendLog(logEntry("A", 1));
    store.appendLog(logEntry("B", 2));

    auto reread = KillHistoryAndGuardStore(file).snapshot();
    EXPECT_EQ(reread.settings, settings);
    EXPECT_EQ(reread.autoFreezeRules, std::vector<AutoFreezeAppRule>{discord});
    EXPECT_TRUE(reread.watchdogRules.empty());
    EXPECT_TRUE(reread.focusProfiles.empty());
    ASSERT_EQ(reread.logs.size(), 2u);
    EXPECT_EQ(reread.logs[0].processName, "B");

    store.clearLogs();
    EXPECT_TRUE(KillHistoryAndGuardStore(file).snapshot().logs.empty());
}

// The limit is applied when an entry is added, not when the file is read. Appending to the back
// here puts P0 first, the place of the newest entry, and P599 last.
TEST(KillHistoryAndGuardStore, LogKeepsTheNewest500OnAppendButLoadsLongerFilesWhole) {
    TemporaryFolder folder;
    auto file = folder / "state.json";
    ZorvKillPersistedState long_ = ZorvKillPersistedState::defaultState();
    for (int i = 0; i < 600; ++i) {
        long_.logs.push_back(logEntry("P" + std::to_string(i), i));
    }
    // A successful write gives back a value that tests false, so this goes on only when the long
    // file is really in place.
    ASSERT_FALSE(platform::files::writeAtomically(file, *KillHistoryAndGuardStore::encodeState(long_)));

    KillHistoryAndGuardStore store(file);
    EXPECT_EQ(store.snapshot().logs, long_.logs);
    store.appendLog(logEntry("New", 9999));
    auto logs = KillHistoryAndGuardStore(file).snapshot().logs;
    ASSERT_EQ(logs.size(), 500u);
    EXPECT_EQ(logs[0].processName, "New");
    EXPECT_EQ(logs[1].processName, "P0");
    // 600 entries and the new one make 601, so the 101 oldest go. New takes place 0 and P0 to P498
    // take places 1 to 499; P499 to P599 are dropped.
    EXPECT_EQ(logs[499].processName, "P498");
}

TEST(KillHistoryAndGuardStore, GuardRuleDuplicatesByBundleThenByName) {
    struct Case {
        GuardedAppRule existing;
        GuardedAppRule added;
        bool accepted;
    };
    // Two rules that both have a bundle are told apart by it, without regard to case, so equal
    // names do not matter. If either has none, or an empty one, the names decide, again without
    // regard to case: "Editor" refuses "EDITOR". For scripts the interpreter alone does not make a
    // duplicate; interpreter and script together do.
    const Case cases[] = {
        {guardRule(std::nullopt, "Editor"), guardRule("com.example.editor", "EDITOR"), false},
        {guardRule("", "Editor"), guardRule("com.example.editor", "editor"), false},
        {guardRule("com.a.editor", "Editor"), guardRule("com.b.editor", "Editor"), true},
        {guardRule("com.a.editor", "Editor"), guardRule("COM.A.EDITOR", "Other"), false},
        {guardRule("com.a.editor", "Editor"), guardRule(std::nullopt, "editor"), false},
        {guardRule("com.a.editor", "Editor"), guardRule(std::nullopt, "Other"), true},
        // One interpreter runs many scripts, each its own app.
        {scriptRule("/usr/bin/python3.11", "/home/me/a.py"), scriptRule("/usr/bin/python3.11", "/home/me/b.py"), true},
        {scriptRule("/usr/bin/python3.11", "/home/me/a.py"), scriptRule("/usr/bin/python3.11", "/home/me/a.py"), false},
        {scriptRule("/usr/bin/python3.11", std::nullopt), scriptRule("/usr/bin/python3.11", "/home/me/a.py"), true},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        auto file = folder / "state.json";
        KillHistoryAndGuardStore store(file);
        store.addGuardRule(c.existing);
        // Taken after the first rule is saved, so that a refused second rule can be shown to leave
        // the file exactly as it was.
        auto before = platform::files::read(file);
        store.addGuardRule(c.added);
        auto rules = store.snapshot().guardedRules;
        EXPECT_EQ(rules.size(), c.accepted ? 2u : 1u) << c.added.executableName;
        if (!c.accepted) {
            EXPECT_EQ(platform::files::read(file), before) << "a refused rule writes nothing";
        }
    }
}

// An older rule gains the executable of its program once, through the file, so the other program
// reads it too; a rule that has one keeps it.
TEST(KillHistoryAndGuardStore, ARuleWithoutAnExecutableGainsOneOnce) {
    // Filling in is allowed once and only for a rule that has no executable. The first call must
    // be saved under the same identifier and leave the rule's name alone.
    TemporaryFolder folder;
    auto file = folder / "state.json";
    KillHistoryAndGuardStore store(file);
    const auto older = guardRule(std::nullopt, "backup.py (python3)");
    store.addGuardRule(older);
    store.recordGuardRuleExecutable(older.id, "/usr/bin/python3.11", "/home/me/backup.py");
    auto rules = KillHistoryAndGuardStore(file).snapshot().guardedRules;
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].executablePath, "/usr/bin/python3.11");
    EXPECT_EQ(rules[0].scriptPath, "/home/me/backup.py");
    EXPECT_EQ(rules[0].executableName, "backup.py (python3)");

    const auto before = platform::files::read(file);
    // Same identifier, but the rule already has an executable, so a different path may not take
    // its place; otherwise another program could slip in under an existing rule. The next call
    // names an identifier that no rule has and must do nothing either.
    store.recordGuardRuleExecutable(older.id, "/tmp/impostor", std::nullopt);
    store.recordGuardRuleExecutable(ZorvUUID::random(), "/usr/bin/editor", std::nullopt);
    EXPECT_EQ(platform::files::read(file), before) << "nothing to record writes nothing";
    EXPECT_EQ(store.snapshot().guardedRules, rules);
}

// The first read fails closed like every later one: a load that breaks off part-way (here: out of
// memory for a large file) leaves the guard list not known, not an empty one that lets every act through.
TEST(KillHistoryAndGuardStore, AFirstLoadThatBreaksOffFailsClosed) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The address sanitizer keeps shadow memory far beyond any small limit on the address space.
    GTEST_SKIP() << "the address sanitizer cannot run under the memory limit this test sets";
#endif
#endif
    TemporaryFolder folder;
    auto file = folder / "state.json";
    const std::string rule = R"({"id":"2F1A3B4C-5D6E-4F70-8192-A3B4C5D6E7F8","displayName":"Finder",)"
                             R"("executableName":"Finder"})";
    // Blanks are legal between JSON tokens, so the file grows almost to the size limit without
    // changing its meaning. The 4096 bytes left over make room for the rule and brackets, keeping
    // the file within the limit so that memory, not size, is what stops the load.
    const std::string padding(KillHistoryAndGuardStore::maxFileBytes - 4096, ' ');
    zorv::testing::writeFile(file, R"({"guardedRules":[)" + rule + "]" + padding + "}");
    // Loaded first without a memory limit: if the file were refused for another reason, the child
    // would report a closed store and the test would pass for the wrong cause.
    ASSERT_EQ(KillHistoryAndGuardStore(file).snapshot().guardedRules.size(), 1u) << "the file itself is sound";

    // In this style the child starts the test program afresh and runs this test again up to the
    // statement below, instead of going on from a bare fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The helper's result becomes the exit code, and `_Exit` leaves at once without destructors or
    // exit handlers, which might need memory the limit no longer grants. Codes 1 and 3 and a death
    // by signal all fail the test.
    EXPECT_EXIT(std::_Exit(firstLoadWithLittleMemory(file)), ::testing::ExitedWithCode(0), "");
}

// The file is deleted in between to make the write visible: a removal that matches nothing still
// saves the held state, so the file returns with its rule.
TEST(KillHistoryAndGuardStore, RemovingAnUnknownIdentifierStillRewritesTheFile) {
    TemporaryFolder folder;
    auto file = folder / "state.json";
    KillHistoryAndGuardStore store(file);
    auto rule = guardRule(std::nullopt, "Finder");
    store.addGuardRule(rule);
    fs::remove(file);
    store.removeGuardRule(ZorvUUID::random());
    EXPECT_EQ(KillHistoryAndGuardStore(file).snapshot().guardedRules, std::vector<GuardedAppRule>{rule});
    store.removeGuardRule(rule.id);
    EXPECT_TRUE(KillHistoryAndGuardStore(file).snapshot().guardedRules.empty());
}

TEST(KillHistoryAndGuardStore, AutoFreezeToggleFlipsTheMatchingRuleInsteadOfAddingOne) {
    TemporaryFolder folder;
    KillHistoryAndGuardStore store(folder / "state.json");
    AutoFreezeAppRule slack{ZorvUUID::random(), "Slack", "com.tinyspeck.slackmacgap", "Slack", true};
    store.addOrToggleAutoFreezeRule(slack);
    ASSERT_EQ(store.snapshot().autoFreezeRules, std::vector<AutoFreezeAppRule>{slack});

    // Another bundle identifier still falls back to the name; the stored rule keeps its own fields.
    AutoFreezeAppRule again{ZorvUUID::random(), "Other", "org.other", "SLACK", true};
    // The bundles differ, "org.other" against Slack's own, yet "SLACK" matches by name, so this
    // switches the stored rule off instead of adding a second. This is looser than guard rules,
    // where two different bundles make two rules.
    store.addOrToggleAutoFreezeRule(again);
    auto rules = store.snapshot().autoFreezeRules;
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_FALSE(rules[0].isEnabled);
    EXPECT_EQ(rules[0].id, slack.id);
    store.addOrToggleAutoFreezeRule(again);
    // Switching twice gives back the very rule first stored, with its identifier, name and bundle;
    // nothing of `again` has leaked in.
    EXPECT_EQ(store.snapshot().autoFreezeRules, std::vector<AutoFreezeAppRule>{slack});

    AutoFreezeAppRule discord{ZorvUUID::random(), "Discord", std::nullopt, "Discord", true};
    store.addOrToggleAutoFreezeRule(discord);
    EXPECT_EQ(KillHistoryAndGuardStore(folder / "state.json").snapshot().autoFreezeRules,
              (std::vector<AutoFreezeAppRule>{slack, discord}));
}

// Both stores are built before the file exists, so each starts with an outdated picture. A change
// has to read the file again before it is applied; writing plain memory would wipe out the other
// store's work.
TEST(KillHistoryAndGuardStore, ChangesTakeUpWhatAnotherStoreWrote) {
    TemporaryFolder folder;
    auto file = folder / "state.json";
    KillHistoryAndGuardStore app(file);
    KillHistoryAndGuardStore tool(file);
    auto finder = guardRule(std::nullopt, "Finder");
    app.addGuardRule(finder);
    tool.appendLog(logEntry("FromTool", 1));
    // The tool never reloaded, so the rule can only have come in with its own append.
    EXPECT_EQ(tool.snapshot().guardedRules, std::vector<GuardedAppRule>{finder});

    // The app sees the tool's entry after a reload, and its own next change keeps it.
    EXPECT_TRUE(app.snapshot().logs.empty());
    app.reload();
    ASSERT_EQ(app.snapshot().logs.size(), 1u);
    // Written after the app's reload and before its append, so the app does not know of it. Its
    // entry must still land on top of this one, giving FromApp, FromToolAgain, FromTool.
    tool.appendLog(logEntry("FromToolAgain", 2));
    app.appendLog(logEntry("FromApp", 3));
    auto logs = KillHistoryAndGuardStore(file).snapshot().logs;
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[0].processName, "FromApp");
    EXPECT_EQ(logs[1].processName, "FromToolAgain");
    EXPECT_EQ(logs[2].processName, "FromTool");
    EXPECT_EQ(KillHistoryAndGuardStore(file).snapshot().guardedRules, std::vector<GuardedAppRule>{finder});
}

// A file damaged after this store read or wrote it whole is treated as the other program, reading it
// for the first time, treats it: the guard list is not known, so acts it could forbid are refused and
// no change rewrites the file, byte for byte; the guard list held from before stands for nothing.
// Only a file that lost other records is still kept aside and replaced.
TEST(KillHistoryAndGuardStore, AFileDamagedAfterAGoodReadFailsClosedAsOnTheFirstRead) {
    const std::string badLog = R"({"id":"0D1E2F30-4152-4637-8899-AABBCCDDEEFF","timestamp":"2026-01-02T03:04:05Z",)"
                               R"("processName":"Safari","pid":42,"action":"forcekill","affectedCount":1,)"
                               R"("succeeded":true,"detail":"x"})";
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const std::string& good)> damage;
        bool failsClosed;
        // Text that cannot be taken as a state file at all is told as unreadable. Where an object
        // could be read but its rules or settings could not, the notice is about dropped records,
        // though the store closes just the same.
        Kind told = Kind::unreadable; // how the damage is first told
    };
    const Case cases[] = {
        {"truncated", [](const fs::path& file, const std::string&) { zorv::testing::writeFile(file, "{ truncated"); },
         true},
        {"no object", [](const fs::path& file, const std::string&) { zorv::testing::writeFile(file, "[]"); }, true},
        {"guard rule unreadable",
         [](const fs::path& file, const std::string&) {
             zorv::testing::writeFile(file, R"({"guardedRules":[{"id":"x"}]})");
         },
         true, Kind::recordsDropped},
        {"settings unreadable",
         [](const fs::path& file, const std::string&) { zorv::testing::writeFile(file, R"({"settings":[]})"); }, true,
         Kind::recordsDropped},
        {"FIFO",
         [](const fs::path& file, const std::string&) {
             // The regular file has to go first, as `mkfifo` fails on a name that exists. A pipe
             // in its place tests that the store looks at the kind of entry before it tries to
             // read.
             fs::remove(file);
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         true},
        {"log entry unreadable",
         [&](const fs::path& file, const std::string& good) {
             // Puts the bad entry in front of the existing ones, followed by a comma. That is
             // valid only because the log already holds the entry for Mail; with an empty list the
             // comma would spoil the whole file and test something else.
             auto text = good;
             const std::string logs = "\"logs\" : [";
             text.replace(text.find(logs), logs.size(), logs + badLog + ",");
             zorv::testing::writeFile(file, text);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        auto file = folder / "state.json";
        KillHistoryAndGuardStore store(file);
        store.addGuardRule(guardRule(std::nullopt, "Finder"));
        store.appendLog(logEntry("Mail", 7));
        ASSERT_FALSE(store.protectionProblem().has_value());
        c.damage(file, *platform::files::read(file));
        // The pipe is not opened here, as reading one without a writer would block the test. It is
        // noted as no text, and its survival is checked by its type further down.
        const auto damaged = fs::is_regular_file(file) ? platform::files::read(file) : std::nullopt;
        (void)store.takeNotices();

        // Taken up on the next change itself, without a reload first.
        store.addGuardRule(guardRule(std::nullopt, "Notes"));
        if (!c.failsClosed) {
            auto aside = asideFile(folder.path());
            ASSERT_TRUE(aside.has_value());
            EXPECT_EQ(platform::files::read(*aside), damaged);
            EXPECT_FALSE(store.protectionProblem().has_value());
            // Finder was in the file and Notes was added after the damage, so both rules stand:
            // losing a log entry costs no protection, and the store goes on from what could be
            // read.
            EXPECT_EQ(KillHistoryAndGuardStore(file).snapshot().guardedRules.size(), 2u);
            continue;
        }
        EXPECT_TRUE(store.protectionProblem().has_value());
        auto settings = store.snapshot().settings;
        settings.protectCriticalSystemProcesses = false;
        store.updateSettings(settings);
        // There is a rule to take the identifier from because Notes, though not saved, is held in
        // memory.
        store.removeGuardRule(store.snapshot().guardedRules.front().id);
        store.appendLog(logEntry("Notes", 8));
        store.reload();
        // The damage is told once, followed by one notice for each of the four refused changes:
        // the Notes rule, the settings, the removal and the log entry. The final reload meets the
        // same damage and adds nothing.
        EXPECT_EQ(kindsOf(store.takeNotices()),
                  (std::vector{c.told, Kind::notSaved, Kind::notSaved, Kind::notSaved, Kind::notSaved}));
        for (auto action : {KillAction::forceKill, KillAction::suspend, KillAction::throttleLowPriority}) {
            EXPECT_TRUE(ProcessActionBatch::guardListRefusal(store, action).has_value()) << rawValue(action);
        }
        // The other program, reading the same file, says the same.
        KillHistoryAndGuardStore other(file);
        EXPECT_EQ(other.protectionProblem(), store.protectionProblem());
        EXPECT_EQ(fs::is_regular_file(file) ? platform::files::read(file) : std::nullopt, damaged) << "byte for byte";
        // For the pipe the comparison above sets nothing against nothing, so this is what shows
        // that the entry was not removed. The status is asked without following a link or opening
        // anything.
        EXPECT_NE(fs::symlink_status(file).type(), fs::file_type::not_found);
        EXPECT_FALSE(asideFile(folder.path()).has_value());

        // Fixed by the user: changes are written again.
        fs::remove(file);
        store.appendLog(logEntry("Calendar", 9));
        EXPECT_FALSE(store.protectionProblem().has_value());
        EXPECT_EQ(KillHistoryAndGuardStore(file).snapshot().logs.front().processName, "Calendar");
    }
}

// A regular file stands where the folder should be, so the path can be neither read nor made. That
// differs from a file that is merely missing, so the load itself already gives an unreadable
// notice.
TEST(KillHistoryAndGuardStore, AFailedWriteKeepsTheChangeInMemory) {
    TemporaryFolder folder;
    zorv::testing::writeFile(folder / "blocker", "a file where a folder should be");
    KillHistoryAndGuardStore store(folder / "blocker/state.json");
    store.appendLog(logEntry("Mail", 7));
    store.updateSettings(ZorvKillSettings{.confirmBeforeKill = true});
    auto state = store.snapshot();
    EXPECT_EQ(state.logs.size(), 1u);
    EXPECT_TRUE(state.settings.confirmBeforeKill);
    auto notices = store.takeNotices();
    EXPECT_EQ(kindsOf(notices), (std::vector{Kind::unreadable, Kind::notSaved, Kind::notSaved}))
        << "the folder in the way, then each lost change";
}

TEST(KillHistoryAndGuardStore, TwoStoresAppendingAtOnceLoseNoEntry) {
    TemporaryFolder folder;
    auto file = folder / "state.json";
    constexpr int perWriter = 40;
    // Each thread builds its own store, so the two share nothing but the file and its lock. The
    // entries total 80, well under the 500 kept, so a missing one was lost between the writers and
    // not trimmed.
    auto writer = [&](const std::string& prefix) {
        KillHistoryAndGuardStore store(file);
        for (int i = 0; i < perWriter; ++i) {
            store.appendLog(logEntry(prefix + std::to_string(i), i));
        }
    };
    std::thread first(writer, "a");
    std::thread second(writer, "b");
    first.join();
    second.join();

    auto logs = KillHistoryAndGuardStore(file).snapshot().logs;
    std::set<std::string> names;
    for (const auto& entry : logs) {
        names.insert(entry.processName);
    }
    // The count shows that no entry was lost or doubled, and the number of distinct names that one
    // did not vanish while another was written twice.
    EXPECT_EQ(logs.size(), 2u * perWriter);
    EXPECT_EQ(names.size(), 2u * perWriter);
}

TEST(KillHistoryAndGuardStore, TwoProcessesAppendingAtOnceLoseNoEntry) {
    TemporaryFolder folder;
    auto file = folder / "state.json";
    constexpr int perWriter = 40;
    // The fork comes before either store exists, so neither process inherits an open lock or a
    // loaded state from the other.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    {
        KillHistoryAndGuardStore store(file);
        for (int i = 0; i < perWriter; ++i) {
            store.appendLog(logEntry(child == 0 ? "child" : "parent", i));
        }
    }
    // The child leaves here without running destructors: going on would have it check results,
    // clean up the shared test folder under the parent and run the remaining tests a second time.
    // Its store is already closed by the end of the block above.
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    // The entries may be counted only when the child has finished and reported success; before
    // that a shortfall could just mean it was still writing.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto logs = KillHistoryAndGuardStore(file).snapshot().logs;
    auto count = [&](const std::string& name) {
        return std::count_if(logs.begin(), logs.end(), [&](const auto& entry) { return entry.processName == name; });
    };
    EXPECT_EQ(count("child"), perWriter);
    EXPECT_EQ(count("parent"), perWriter);
}

TEST(KillHistoryAndGuardStore, ExportsTheLogAsEscapedCSVNewestFirst) {
    TemporaryFolder folder;
    KillHistoryAndGuardStore store(folder / "state.json");
    EXPECT_EQ(store.exportLogsCSV(), "timestamp,process_name,pid,bundle_id,action,affected_count,succeeded,detail");

    // The three quarters of a second do not appear in the export, which gives 03:04:05Z for both
    // entries. The order in the export thus comes from the order of adding, not from the times.
    auto older = logEntry("Say \"hi\"", 12, dateFromSecondsSince1970(1'767'323'045.75));
    older.action = KillAction::throttleLowPriority;
    older.affectedCount = 3;
    older.succeeded = false;
    // Begins with an equals sign, which a spreadsheet would take for a formula. The export puts an
    // apostrophe in front and doubles the inner quotes.
    older.detail = "=HYPERLINK(\"x\")";
    auto newer = logEntry("Safari", 42);
    newer.bundleIdentifier = "com.apple.Safari";
    newer.detail = "Line one\nline two";
    store.appendLog(older);
    store.appendLog(newer);
    // Texts are quoted, numbers and true or false are not, and a missing bundle identifier becomes
    // an empty quoted field. The line break in the detail stays as it is inside its quotes, so one
    // record spans two lines. There is no newline after the last record.
    EXPECT_EQ(store.exportLogsCSV(),
              "timestamp,process_name,pid,bundle_id,action,affected_count,succeeded,detail\n"
              "\"2026-01-02T03:04:05Z\",\"Safari\",42,\"com.apple.Safari\",\"forceKill\",1,true,"
              "\"Line one\nline two\"\n"
              "\"2026-01-02T03:04:05Z\",\"Say \"\"hi\"\"\",12,\"\",\"throttleLowPriority\",3,false,"
              "\"'=HYPERLINK(\"\"x\"\")\"");
}

namespace {

// Looks at the entry itself, not at what a link points to, and masks off the file type so that
// just the permission bits remain. A path that cannot be read gives 0, which matches none of the
// modes expected here.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

TEST(KillHistoryAndGuardStore, LinksAndPipesInTheFilesPlaceStayThereNeverFollowedOrWaitedOn) {
    // A sound state file with one rule: if the store followed the link, the rule would show up in
    // its guard list, so an empty list proves that it did not.
    const std::string outsideText = R"({"guardedRules":[{"id":"2F1A3B4C-5D6E-4F70-8192-A3B4C5D6E7F8",)"
                                    R"("displayName":"Planted","executableName":"Planted"}]})";
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& outside)> plant;
    };
    // The dangling link catches a store that creates its file through a link, since the target
    // ".new" would then appear. The pipe catches one that opens without checking, which would wait
    // for a writer that never comes.
    const Case cases[] = {
        {"link to a file", [](const fs::path& file, const fs::path& outside) { fs::create_symlink(outside, file); }},
        {"dangling link",
         [](const fs::path& file, const fs::path& outside) { fs::create_symlink(outside.string() + ".new", file); }},
        {"FIFO", [](const fs::path& file, const fs::path&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& file, const fs::path&) { fs::create_directory(file); }},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        auto file = folder / "data/state.json";
        auto outside = folder / "outside.json";
        zorv::testing::writeFile(outside, outsideText);
        fs::create_directories(file.parent_path());
        c.plant(file, outside);

        // Run under a time limit, so that a store stuck on the pipe is a failed test and not a
        // test run that hangs. The store built afterwards does the same load again so its state
        // can be looked at.
        ASSERT_TRUE(finishesInTime([&] {
            KillHistoryAndGuardStore store(file);
            store.appendLog(logEntry("Mail", 7));
        })) << c.name;
        KillHistoryAndGuardStore store(file);
        EXPECT_TRUE(store.snapshot().guardedRules.empty()) << c.name << ": nothing is read through a link";
        EXPECT_TRUE(store.protectionProblem().has_value()) << c.name;
        EXPECT_TRUE(store.snapshot().logs.empty()) << c.name << ": nothing was written";
        EXPECT_EQ(platform::files::read(outside), outsideText) << c.name;
        EXPECT_FALSE(fs::exists(outside.string() + ".new")) << c.name;
        EXPECT_NE(fs::symlink_status(file).type(), fs::file_type::regular) << c.name << ": the planted entry stays";
        EXPECT_FALSE(asideFile(file.parent_path()).has_value()) << c.name;
    }
}

TEST(KillHistoryAndGuardStore, AChangeWithoutItsLockIsNotWrittenAndSaysSo) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& lock, const fs::path& outside)> plant;
    };
    const Case cases[] = {
        {"link", [](const fs::path& lock, const fs::path& outside) { fs::create_symlink(outside, lock); }},
        {"FIFO", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        auto file = folder / "data/state.json";
        auto outside = folder / "nologin";
        // Makes a proper file and, by saving, the lock file that is removed just below to give way
        // to the planted entry.
        KillHistoryAndGuardStore(file).addGuardRule(guardRule(std::nullopt, "Finder"));
        const auto before = platform::files::read(file);
        ASSERT_TRUE(before.has_value());
        ASSERT_TRUE(fs::remove(folder / "data/state.json.lock"));
        c.plant(folder / "data/state.json.lock", outside);

        // Runs once under the time limit, as a lock that is a pipe could block. This store is
        // thrown away with its unsaved entry, so the one below starts from the file and holds
        // exactly one.
        ASSERT_TRUE(finishesInTime([&] { KillHistoryAndGuardStore(file).appendLog(logEntry("Mail", 7)); })) << c.name;
        KillHistoryAndGuardStore store(file);
        store.appendLog(logEntry("Mail", 7));
        EXPECT_EQ(store.snapshot().logs.size(), 1u) << c.name << ": the change is held in memory";
        auto notices = store.takeNotices();
        ASSERT_EQ(kindsOf(notices), std::vector{Kind::notSaved}) << c.name;
        // The message must name the lock file: the state file itself is sound, and a user told
        // only about that would look in the wrong place.
        EXPECT_NE(notices[0].message().find("state.json.lock"), std::string::npos) << notices[0].message();
        EXPECT_EQ(platform::files::read(file), before) << c.name << ": nothing written";
        // The link's target was never created, so its existence would mean the store had made its
        // lock through the link. Asking for the link status finds even a target that is itself a
        // link.
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << c.name << ": nothing made through the link";
    }
}

// The file behind the link is a sound one written by a store, so only the link in the folder's
// place can be the reason for refusing it. The listing at the end shows that no new file was made
// there either.
TEST(KillHistoryAndGuardStore, AFolderThatIsALinkIsNeitherReadNorWritten) {
    TemporaryFolder folder;
    auto elsewhere = folder / "elsewhere";
    KillHistoryAndGuardStore(elsewhere / "state.json").addGuardRule(guardRule(std::nullopt, "Planted"));
    const auto before = platform::files::read(elsewhere / "state.json");
    fs::create_symlink(elsewhere, folder / "ZorvKill");
    auto file = folder / "ZorvKill/state.json";

    KillHistoryAndGuardStore store(file);
    EXPECT_TRUE(store.snapshot().guardedRules.empty());
    EXPECT_EQ(kindsOf(store.takeNotices()), std::vector{Kind::unreadable});
    store.appendLog(logEntry("Mail", 7));
    EXPECT_EQ(kindsOf(store.takeNotices()), std::vector{Kind::notSaved});
    EXPECT_EQ(platform::files::read(elsewhere / "state.json"), before);
    EXPECT_EQ(namesIn(elsewhere), (std::set<std::string>{"state.json", "state.json.lock"}));
}

// Both folder levels are missing at first, so the modes checked are those the store chose while
// creating them, for the outer folder as well as the inner one.
TEST(KillHistoryAndGuardStore, TheFileIsPrivateInAPrivateFolder) {
    TemporaryFolder folder;
    auto file = folder / "share/ZorvKill/state.json";
    KillHistoryAndGuardStore(file).appendLog(logEntry("Mail", 7));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(folder / "share/ZorvKill/state.json.lock"), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    EXPECT_EQ(modeOf(folder / "share"), 0700u);

    // A folder and file of an earlier version, open to everyone, are narrowed at the next change; a
    // killed writer's temporary file is swept then too.
    ASSERT_EQ(::chmod(file.parent_path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    zorv::testing::writeFile(file.parent_path() / ".state.json.Ab12Cd", "half a write");
    KillHistoryAndGuardStore store(file);
    // Building a store only reads, so the wide mode must still be there; narrowing belongs to the
    // next save.
    EXPECT_EQ(modeOf(file.parent_path()), 0755u) << "reading changes nothing";
    store.appendLog(logEntry("Mail", 8));
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    // The leftover ".state.json.Ab12Cd" is gone after the save, and nothing else in the folder was
    // touched.
    EXPECT_EQ(namesIn(file.parent_path()), (std::set<std::string>{"state.json", "state.json.lock"}));
    EXPECT_EQ(KillHistoryAndGuardStore(file).snapshot().logs.size(), 2u);
}

TEST(KillHistoryAndGuardStore, FilesAndFoldersOfAnotherUserAreRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only an administrator can hand a file to another account";
    }
    constexpr uid_t nobody = 65534;
    {
        // Another user's state file in our folder is not taken up, and not replaced either.
        TemporaryFolder folder;
        auto file = folder / "state.json";
        // Written by a store of our own before the owner is changed, so the content is sound and
        // the owner is the only thing that can lead to the refusal. As the test runs as root, file
        // permissions would not stop the store; it has to check the owner itself.
        KillHistoryAndGuardStore(file).addGuardRule(guardRule(std::nullopt, "Planted"));
        const auto before = platform::files::read(file);
        ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
        KillHistoryAndGuardStore store(file);
        EXPECT_TRUE(store.snapshot().guardedRules.empty());
        EXPECT_TRUE(store.protectionProblem().has_value());
        EXPECT_EQ(kindsOf(store.takeNotices()), std::vector{Kind::unreadable});
        store.appendLog(logEntry("Mail", 7));
        EXPECT_EQ(kindsOf(store.takeNotices()), std::vector{Kind::notSaved});
        EXPECT_FALSE(asideFile(folder.path()).has_value());
        EXPECT_EQ(platform::files::read(file), before);
    }
    {
        // A folder of another user is refused whole.
        TemporaryFolder folder;
        auto file = folder / "theirs/state.json";
        KillHistoryAndGuardStore(file).addGuardRule(guardRule(std::nullopt, "Planted"));
        const auto before = platform::files::read(file);
        ASSERT_EQ(::chown(file.parent_path().c_str(), nobody, nobody), 0);
        KillHistoryAndGuardStore store(file);
        EXPECT_TRUE(store.snapshot().guardedRules.empty());
        store.appendLog(logEntry("Mail", 7));
        EXPECT_EQ(kindsOf(store.takeNotices()), (std::vector{Kind::unreadable, Kind::notSaved}));
        EXPECT_EQ(platform::files::read(file), before);
        // A save normally narrows the folder, but here it must stop before that step, as the
        // folder is not its own to change.
        EXPECT_EQ(modeOf(file.parent_path()), 0700u) << "another user's folder keeps its mode";
    }
}

TEST(KillHistoryAndGuardStore, NoticesReachTheProgramsBoardOncePerProblem) {
    TemporaryFolder folder;
    auto file = folder / "state.json";
    zorv::testing::writeFile(file, "{ truncated");
    (void)stateFileNoticeBoard::take();
    // The damaged file is met several times, on building, on two reloads and on the append, yet it
    // is told once. Only the refused change adds a second notice.
    KillHistoryAndGuardStore store(file);
    store.reload();
    store.reload();
    store.appendLog(logEntry("Mail", 7));
    auto posted = stateFileNoticeBoard::take();
    EXPECT_EQ(kindsOf(posted), (std::vector{Kind::unreadable, Kind::notSaved}));
    // Store and board each keep their own list: taking from the board has not emptied the store's,
    // and both hold the same notices in the same order.
    EXPECT_EQ(posted, store.takeNotices());
    EXPECT_TRUE(stateFileNoticeBoard::take().empty());
}

TEST(StateFileNoticeBoard, TellsTheSameNoticeOnceUntilTakenAndKeepsTheNewest) {
    (void)stateFileNoticeBoard::take();
    const StateFileNotice notice{Kind::recordsDropped, "/data/state.json", "logs[0]: missing key \"pid\""};
    stateFileNoticeBoard::post(notice);
    stateFileNoticeBoard::post(notice);
    EXPECT_EQ(stateFileNoticeBoard::take(), std::vector{notice});
    // Posted again after the take, so it counts as new. It is now the oldest on the board and the
    // one that must give way below.
    stateFileNoticeBoard::post(notice);
    // The running number makes the notices differ, as equal ones would be merged into one.
    // Together with the one above there are capacity + 1, so the oldest falls out and the details
    // run from "0" to capacity - 1.
    for (std::size_t index = 0; index < stateFileNoticeBoard::capacity; ++index) {
        stateFileNoticeBoard::post({Kind::notSaved, "/data/state.json", std::to_string(index)});
    }
    auto kept = stateFileNoticeBoard::take();
    ASSERT_EQ(kept.size(), stateFileNoticeBoard::capacity);
    EXPECT_EQ(kept.front().detail, "0");
    EXPECT_EQ(kept.back().detail, std::to_string(stateFileNoticeBoard::capacity - 1));
}
