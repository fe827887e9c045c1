/*
 * Checks the bridge that turns a command envelope into a tool call, runs the tool and condenses
 * its output into a result. The first tests stay in memory: plan() builds an envelope and returns
 * the planned call, or nothing when the kind has no tool or its input is unusable. The later ones
 * write small shell scripts into a ToolFolder and run them as child processes, covering output,
 * exit codes, missing tools and time-outs. There runCLI starts from an envelope and runRawCLI from
 * an app with ready arguments, and both are given the folder to search first.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/System/ZorvSuiteCLIBridge.hpp"
#include "ZorvPlatform/Defaults.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <set>

using namespace zorv;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;

namespace {

using Kind = ZorvSuiteCommandKind;
using App = ZorvSuiteApp;
using Arguments = std::vector<std::string>;

ZorvSuiteCommandEnvelope envelope(Kind kind, std::optional<std::int32_t> pid = std::nullopt,
                                  std::optional<std::string> name = std::nullopt,
                                  std::optional<std::string> payload = std::nullopt, App target = App::zorvRAM) {
    return {ZorvUUID::random(), std::chrono::system_clock::now(), App::zorvKill, target, kind, pid, name, payload};
}

// An empty result means the bridge has no tool call for this input, which callers must check
// before using the arguments.
std::optional<ZorvSuiteCLIInvocation> plan(Kind kind, std::optional<std::int32_t> pid = std::nullopt,
                                           std::optional<std::string> name = std::nullopt,
                                           std::optional<std::string> payload = std::nullopt) {
    return ZorvSuiteCLIBridge::invocation(envelope(kind, pid, name, payload));
}

ZorvSuiteCLIInvocation call(App app, Arguments arguments) {
    return {app, std::move(arguments)};
}

// Stand-in tools written into a temporary folder that the bridge searches first.
struct ToolFolder {
    // Must be declared before environment, whose initializer uses it: members are initialised in
    // declaration order.
    TemporaryFolder folder;
    // Nothing here creates this Applications folder, so no bundle supplies a tool and the scripts
    // are found through extra().
    ZorvSuiteAppEnvironment environment{{folder / "Applications"}};

    void add(const std::string& name, const std::string& script) {
        writeFile(folder / name, "#!/bin/sh\n" + script + "\n");
        std::filesystem::permissions(folder / name, std::filesystem::perms::owner_all);
    }
    std::vector<std::string> extra() const { return {folder.path().string()}; }
    // Returns a plain result, not an optional: runRawCLI reports a missing tool as exit code 127
    // rather than as an empty answer.
    ZorvSuiteCommandResult run(App app, const Arguments& arguments = {}, double timeout = 10) {
        return ZorvSuiteCLIBridge::runRawCLI(app, arguments, extra(), timeout, environment);
    }
};

} // namespace

TEST(ZorvSuiteCLIBridge, InvocationsFollowTheKindWhateverTheTarget) {
    struct Case {
        const char* what;
        std::optional<ZorvSuiteCLIInvocation> got;
        std::optional<ZorvSuiteCLIInvocation> expected;
    };
    // Values are taken in an order set by the kind. For kill-tree a usable process number wins,
    // then the name, then the payload: process 0 with the name Xcode gives Xcode. Git refresh and
    // search take the payload ahead of the name, while block and start machine do the reverse.
    // Texts are trimmed, and a blank one counts as absent. A kind that lacks a needed value yields
    // nothing, but some have a default, such as --all for a backup or / for snapshots.
    const std::vector<Case> cases{
        {"freeze with a padded name", plan(Kind::ramFreezePID, 4242, "  Safari Helper \n"),
         call(App::zorvRAM, {"freeze", "4242", "--json", "--name", "Safari Helper"})},
        {"freeze without a name", plan(Kind::ramFreezePID, 4242), call(App::zorvRAM, {"freeze", "4242", "--json"})},
        {"freeze of process 1", plan(Kind::ramFreezePID, 1, "launchd"), std::nullopt},
        {"freeze without a process", plan(Kind::ramFreezePID, std::nullopt, "Safari"), std::nullopt},
        {"kill tree by process", plan(Kind::killProcessTree, 77, "Name", "payload"),
         call(App::zorvKill, {"kill-tree", "77", "--json"})},
        {"kill tree by payload", plan(Kind::killProcessTree, std::nullopt, std::nullopt, "Chrome"),
         call(App::zorvKill, {"kill-tree", "Chrome", "--json"})},
        {"kill tree of process 0 by name", plan(Kind::killProcessTree, 0, "Xcode", "ignored"),
         call(App::zorvKill, {"kill-tree", "Xcode", "--json"})},
        {"kill tree with nothing", plan(Kind::killProcessTree, 0), std::nullopt},
        {"save without payload", plan(Kind::readSaveURL, std::nullopt, "Title"),
         call(App::zorvRead, {"save", "--clipboard", "--json"})},
        {"save with title", plan(Kind::readSaveURL, std::nullopt, "Title", "https://a.b/c"),
         call(App::zorvRead, {"save", "https://a.b/c", "--json", "--title", "Title"})},
        {"backup plan with nothing", plan(Kind::backupRunPlan), call(App::zorvBackup, {"run", "--all"})},
        {"backup plan by name", plan(Kind::backupRunPlan, std::nullopt, "Nightly"),
         call(App::zorvBackup, {"run", "Nightly"})},
        {"TLS without payload", plan(Kind::serveToggleTLS), call(App::zorvServe, {"secure", "all"})},
        {"snapshot with name and payload", plan(Kind::vmCreateSnapshot, std::nullopt, "Ubuntu", "before-update"),
         call(App::zorvVM, {"snapshot", "Ubuntu", "before-update"})},
        {"snapshot with payload only", plan(Kind::vmCreateSnapshot, std::nullopt, std::nullopt, "Ubuntu"),
         call(App::zorvVM, {"snapshot", "Ubuntu"})},
        {"start machine prefers the name", plan(Kind::vmStartMachine, std::nullopt, "Debian", "Other"),
         call(App::zorvVM, {"start", "Debian", "--headless"})},
        {"workflow without a value", plan(Kind::flowRunWorkflow), call(App::zorvFlow, {"run", "--json"})},
        {"git refresh prefers the payload", plan(Kind::gitRefresh, std::nullopt, "name", "/src/repo"),
         call(App::zorvGit, {"refresh", "/src/repo", "--json"})},
        {"search prefers the payload", plan(Kind::findQuickSearch, std::nullopt, "name", "report"),
         call(App::zorvFind, {"search", "report", "--limit", "25", "--json"})},
        {"block prefers the name", plan(Kind::wallBlockProcess, std::nullopt, "curl", "wget"),
         call(App::zorvWall, {"block", "curl", "--json"})},
        {"snapshots default to the root", plan(Kind::rescueScanSnapshots),
         call(App::zorvRescue, {"snapshots", "/", "--json"})},
        {"blank payload is absent", plan(Kind::mindAskPrompt, std::nullopt, "name", " \t\n "), std::nullopt},
        {"profile with blank texts", plan(Kind::dnsSwitchProfile, std::nullopt, "  ", "\n"), std::nullopt},
        {"envelope-only headless kind", plan(Kind::musicNextTrack), std::nullopt},
        {"window kind", plan(Kind::finderRevealPath, std::nullopt, "x", "/tmp"), std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.got, testCase.expected) << testCase.what;
    }

    // The kind decides the tool, not the envelope's target.
    auto thaw = ZorvSuiteCLIBridge::invocation(
        envelope(Kind::ramThawAll, std::nullopt, std::nullopt, std::nullopt, App::zorvWall));
    EXPECT_EQ(thaw, call(App::zorvRAM, {"thaw", "--all", "--json"}));
}

TEST(ZorvSuiteCLIBridge, FiftyHeadlessKindsHaveATool) {
    std::set<std::string_view> withTool;
    std::set<std::string_view> withoutJSON;
    for (auto kind : allSuiteCommandKinds()) {
        // These arguments suit different kinds at once: 4242 passes the process check, and the
        // payload splits at :: into a path and SQL for the query kinds.
        auto invocation = plan(kind, 4242, "name", "payload::select 1");
        // A kind without a tool is skipped. One that has a tool must be headless, though a
        // headless kind may lack a tool, as musicNextTrack does.
        if (!invocation) {
            continue;
        }
        EXPECT_TRUE(isHeadlessFeature(kind)) << rawValue(kind);
        withTool.insert(rawValue(kind));
        const auto& arguments = invocation->arguments;
        if (std::find(arguments.begin(), arguments.end(), "--json") == arguments.end()) {
            withoutJSON.insert(rawValue(kind));
        }
    }
    // With 50 kinds planned and the 8 listed below lacking --json, 42 calls ask for JSON. Giving
    // another kind a tool, or changing its --json flag, means updating these expectations.
    EXPECT_EQ(withTool.size(), 50u);
    EXPECT_EQ(withoutJSON,
              (std::set<std::string_view>{"serveParkFolder", "serveToggleTLS", "vmStartMachine", "vmStopMachine",
                                          "vmCreateSnapshot", "backupRunAll", "backupRunPlan", "taskCompleteTask"}));
}

TEST(ZorvSuiteCLIBridge, ToggleWordsAreNormalised) {
    // Text is trimmed and letter case ignored before matching, so a padded 0 becomes off. Unknown,
    // blank or absent text falls to toggle, and the call still carries a word.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases{
        {"Enabled", "on"}, {" 0 ", "off"},      {"TRUE", "on"},           {"disable", "off"},
        {"1", "on"},       {"maybe", "toggle"}, {std::nullopt, "toggle"}, {"   ", "toggle"},
    };
    for (const auto& [payload, word] : cases) {
        auto invocation = plan(Kind::dnsToggleShield, std::nullopt, std::nullopt, payload);
        ASSERT_TRUE(invocation);
        EXPECT_EQ(invocation->arguments, (Arguments{"shield", word, "--json"})) << payload.value_or("(absent)");
    }
}

TEST(ZorvSuiteCLIBridge, PathAndSQLComeFromJSONSeparatorOrTargetName) {
    const Arguments expected{"query", "/data/app.db", "select * from t", "--json"};
    // Each pair is a target name and a payload. In an object, file can stand in for path and query
    // for sql; a path of 7 is not text, so file is used. Other text is split at ::, and with no
    // separator the target name is the path and the payload the SQL.
    const std::vector<std::pair<std::optional<std::string>, std::string>> sameResult{
        {std::nullopt, R"({"path":"  /data/app.db ","sql":" select * from t\n"})"},
        {std::nullopt, R"({"file":"/data/app.db","query":"select * from t"})"},
        {std::nullopt, R"({"path":7,"file":"/data/app.db","sql":"select * from t"})"},
        {std::nullopt, "/data/app.db :: select * from t"},
        {"/data/app.db", "select * from t"},
    };
    for (const auto& [name, payload] : sameResult) {
        auto invocation = plan(Kind::dbRunQuery, std::nullopt, name, payload);
        ASSERT_TRUE(invocation) << payload;
        EXPECT_EQ(invocation->arguments, expected) << payload;
    }
    // An object without SQL falls back to the target name as the path and the whole payload as the SQL.
    EXPECT_EQ(plan(Kind::dbRunQuery, std::nullopt, "/data/app.db", R"({"path":"/other.db"})"),
              call(App::zorvDB, {"query", "/data/app.db", R"({"path":"/other.db"})", "--json"}));
    EXPECT_EQ(plan(Kind::sheetRunSQL, std::nullopt, std::nullopt, "/a.csv::select 1"),
              call(App::zorvSheet, {"sql", "/a.csv", "select 1", "--json"}));

    // Each lacks something and has no target name to fall back on: no SQL, an empty path, nothing
    // after ::, no path, and an array in place of an object.
    for (const char* unusable :
         {R"({"path":"/data/app.db"})", R"({"path":"","sql":"x"})", "/data/app.db::", "select 1", "[1,2]"}) {
        EXPECT_FALSE(plan(Kind::dbRunQuery, std::nullopt, std::nullopt, unusable)) << unusable;
    }
    EXPECT_FALSE(plan(Kind::dbRunQuery, std::nullopt, "/data/app.db"));
}

TEST(ZorvSuiteCLIBridge, SummaryFromJSONArrayLinesOrTheExit) {
    struct Case {
        std::string stdout;
        std::string stderr;
        std::int32_t exitCode;
        std::string expected;
    };
    // In an object a summary text wins over message; an empty summary gives way to message, and
    // one that is not text to error. An object with none of them is shown as its own first line,
    // and an array is counted. Otherwise a failed run prefers stderr to stdout, a successful one
    // uses stdout, and blank output falls back to the exit code.
    const std::vector<Case> cases{
        {R"({"summary":"Freed 2 GB","message":"m"})", "", 0, "Freed 2 GB"},
        {R"({"summary":"","message":"Thawed 3 apps"})", "", 0, "Thawed 3 apps"},
        {R"({"summary":5,"error":"No such VM"})", "", 1, "No such VM"},
        {R"({"ok":true})", "", 0, R"({"ok":true})"},
        {"[1,2,3,4]", "", 0, "zorvram: 4 item(s)"},
        {"", "", 3, "zorvram exited with code 3."},
        {"", "", 0, "zorvram completed."},
        {" \n\t \r\n  first line  \nsecond", "", 0, "first line"},
        {"line\u2028next", "", 0, "line"},
        {"out", "\n  permission denied \nmore", 1, "permission denied"},
        {"out", "", 1, "out"},
        {"out", "warning on stderr", 0, "out"},
        {"out", "\u2009\n", 1, "zorvram exited with code 1."}, // only a thin space: blank
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ZorvSuiteCLIBridge::extractSummary(testCase.stdout, testCase.stderr, "zorvram", testCase.exitCode),
                  testCase.expected)
            << testCase.stdout << " | " << testCase.stderr;
    }
}

TEST(ZorvSuiteCLIBridge, RunsStandInToolsAndCondensesTheirOutput) {
    ToolFolder tools;
    // Echoes its own arguments through $* inside the JSON, so the stdout check below also proves
    // what the bridge passed. The outer spaces are there to be trimmed.
    tools.add("zorvram-cli", R"(echo "  {\"summary\":\"Offloaded 1.2 GB\",\"args\":\"$*\"}  ")");
    tools.add("zorvdisk", "echo '[{\"id\":1},{\"id\":2},{\"id\":3},{\"id\":4}]'");
    tools.add("zorvgit-cli", "printf '\\n  Refreshed 3 repositories\\nsecond\\n'");
    tools.add("zorvwall-cli", "echo partial output; echo 'Permission denied' >&2; exit 1");
    tools.add("zorvtor-cli", "exit 3");

    auto offload = ZorvSuiteCLIBridge::runCLI(envelope(Kind::ramSmartOffload), tools.extra(), 10, tools.environment);
    ASSERT_TRUE(offload);
    EXPECT_TRUE(offload->succeeded);
    EXPECT_EQ(offload->exitCode, 0);
    EXPECT_EQ(offload->stdout, R"({"summary":"Offloaded 1.2 GB","args":"offload --mode gentle --json"})");
    EXPECT_EQ(offload->summary, "Offloaded 1.2 GB");
    EXPECT_EQ(offload->transport, ZorvSuiteCommandTransport::cli("zorvram-cli"));

    auto list = tools.run(App::zorvDisk);
    EXPECT_EQ(list.summary, "zorvdisk: 4 item(s)");
    EXPECT_EQ(list.transport, ZorvSuiteCommandTransport::cli("zorvdisk"));

    auto refresh = tools.run(App::zorvGit);
    EXPECT_EQ(refresh.summary, "Refreshed 3 repositories");
    // Whitespace is cut from both ends of the output, but the inner line break stays; the summary
    // keeps the first line alone.
    EXPECT_EQ(refresh.stdout, "Refreshed 3 repositories\nsecond");

    auto blocked = tools.run(App::zorvWall);
    EXPECT_FALSE(blocked.succeeded);
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_EQ(blocked.stdout, "partial output");
    EXPECT_EQ(blocked.stderr, "Permission denied");
    EXPECT_EQ(blocked.summary, "Permission denied");

    auto silent = tools.run(App::zorvTor);
    EXPECT_FALSE(silent.succeeded);
    EXPECT_EQ(silent.exitCode, 3);
    EXPECT_EQ(silent.summary, "zorvtor-cli exited with code 3.");
}

TEST(ZorvSuiteCLIBridge, MissingOrUnstartableToolsGiveTheirResults) {
    ToolFolder tools;
    // runCLI answers with nothing rather than with a failed result, which lets a caller such as
    // the command bus choose another road.
    EXPECT_FALSE(ZorvSuiteCLIBridge::runCLI(envelope(Kind::musicNextTrack), tools.extra(), 10, tools.environment));
    EXPECT_FALSE(ZorvSuiteCLIBridge::runCLI(envelope(Kind::torNewIdentity), tools.extra(), 10, tools.environment));

    auto missing = tools.run(App::zorvOmni, {"status"});
    EXPECT_EQ(missing,
              (ZorvSuiteCommandResult{false, 127, "", "ZorvOmni CLI binary not found.",
                                      ZorvSuiteCommandTransport::unavailable(), "ZorvOmni CLI is not installed."}));

    // The file is executable, so the search accepts it, but its interpreter does not exist and the
    // start fails. That gives -1 and the cli transport, in contrast to 127 and unavailable for a
    // missing tool.
    writeFile(tools.folder / "zorvtor-cli", "#!/nonexistent/interpreter\n");
    std::filesystem::permissions(tools.folder / "zorvtor-cli", std::filesystem::perms::owner_all);
    auto unstartable = tools.run(App::zorvTor);
    EXPECT_FALSE(unstartable.succeeded);
    EXPECT_EQ(unstartable.exitCode, -1);
    EXPECT_EQ(unstartable.stdout, "");
    // The wording of the start error is left open; it must merely be present and double as the
    // summary.
    EXPECT_FALSE(unstartable.stderr.empty());
    EXPECT_EQ(unstartable.summary, unstartable.stderr);
    EXPECT_EQ(unstartable.transport, ZorvSuiteCommandTransport::cli("zorvtor-cli"));
}

TEST(ZorvSuiteCLIBridge, AToolOutlivingItsTimeOutIsStoppedAndKilledWithWhatItStarted) {
    ToolFolder tools;
    // Ignores the termination request and leaves a helper holding the output pipe.
    tools.add("zorvvpn-cli", "trap '' TERM; sleep 30 & echo started; wait; wait; echo never");
    // exec puts sleep in the shell's place, so the termination request reaches it directly and
    // ends it at once.
    tools.add("zorvtor-cli", "echo started; exec sleep 30");

    auto begin = std::chrono::steady_clock::now();
    auto polite = tools.run(App::zorvTor, {}, 0); // a time-out below a second waits one second
    auto politeTime = std::chrono::steady_clock::now() - begin;
    // The tool printed a line before it was stopped, yet stdout is empty: a timed-out run drops
    // its partial output.
    EXPECT_EQ(polite, (ZorvSuiteCommandResult{false, -1, "", "Operation cancelled.",
                                              ZorvSuiteCommandTransport::cli("zorvtor-cli"), "Operation cancelled."}));
    EXPECT_GE(politeTime, std::chrono::milliseconds(950));
    // Ending before the grace period is over shows that the termination request sufficed and no
    // kill was needed.
    EXPECT_LT(politeTime, std::chrono::seconds(1) + ZorvSuiteCLIBridge::killGracePeriod);

    begin = std::chrono::steady_clock::now();
    // An ignored signal stays ignored in programs the shell starts, so sleep outlives the request
    // too, and both need the kill after the grace period.
    auto stubborn = tools.run(App::zorvVPN, {}, 1);
    auto stubbornTime = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(stubborn.exitCode, -1);
    EXPECT_EQ(stubborn.summary, "Operation cancelled.");
    EXPECT_GE(stubbornTime,
              std::chrono::seconds(1) + ZorvSuiteCLIBridge::killGracePeriod - std::chrono::milliseconds(50));
    // Three spare seconds are far below the helper's 30, so the run cannot have waited for the
    // helper to close the pipe by itself.
    EXPECT_LT(stubbornTime, std::chrono::seconds(1) + ZorvSuiteCLIBridge::killGracePeriod + std::chrono::seconds(3));

    auto& defaults = platform::Defaults::standard();
    // The setting is shared by the whole process, so it is removed again right after the run; left
    // in place it would turn later English summaries Turkish.
    defaults.set("com.vantorel.preferredLanguage", "tr");
    auto turkish = tools.run(App::zorvTor, {}, 0);
    defaults.remove("com.vantorel.preferredLanguage");
    EXPECT_EQ(turkish.summary, "İşlem iptal edildi.");
}
