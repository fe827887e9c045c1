/*
 * Runs the built tool as a separate process and checks what its caller sees: exit status, standard
 * output and standard error. Plain argument lists go through runTool; cases that need a redirected
 * or closed output go through a shell script instead. The last test keeps a live process as a
 * witness that rejected arguments did nothing to it.
 */
#include "Support/ProcessTreeSupport.hpp"
#include "ToolRun.hpp"
#include "ZorvKillCLI/CommandLine.hpp"
#include "ZorvKillCLI/ZorvKillCLI.hpp"

#include <gtest/gtest.h>

using zorv::testing::runTool;

namespace {

// Runs the tool through `sh -c`, so the script can point its standard output somewhere odd; "$0" is
// the tool. Standard error of the script comes back.
zorv::ZorvProcessResult runToolInShell(const std::string& script) {
    return zorv::ZorvProcessRunner::run("/bin/sh", {"-c", script, ZORVKILL_BINARY}, std::nullopt, std::nullopt, true);
}

} // namespace

TEST(ZorvKillProgram, UsageAndErrorsReachTheRightStreamsWithTheRightStatus) {
    auto usage = runTool({});
    EXPECT_EQ(usage.exitCode, 0);
    EXPECT_EQ(usage.stdout, zorv::cli::usageText() + "\n");

    // The command is typed as "Foo" but reported as 'foo': the message carries the lowercased
    // word.
    auto unknown = runTool({"Foo"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.stdout, "");
    EXPECT_EQ(unknown.stderr, "Unknown command 'foo'. Run 'zorvkill help'.\n");

    // With --json a usage error goes to standard output as JSON, and standard error stays empty.
    auto usageError = runTool({"pause", "--json"});
    EXPECT_EQ(usageError.exitCode, 1);
    EXPECT_EQ(usageError.stderr, "");
    EXPECT_EQ(usageError.stdout, "{\"error\":\"Usage: zorvkill pause <pid|name> [--json]\",\"ok\":false,"
                                 "\"summary\":\"Usage: zorvkill pause <pid|name> [--json]\"}\n");
}

TEST(ZorvKillProgram, OutputThatCannotBeWrittenIsReportedWithAFailureStatus) {
    struct Case {
        const char* what;
        std::string script;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"full disk", R"("$0" frozen --json >/dev/full)", "No space left on device"},
        {"closed output", R"("$0" frozen --json >&-)", "standard output is closed"},
        // The reader has ended well before the tool writes, so the write meets a closed pipe.
        {"closed pipe", R"((sleep 0.3; "$0" frozen --json; echo "status=$?" >&2) | true)", "Broken pipe"},
    };
    for (const auto& c : cases) {
        auto result = runToolInShell(c.script);
        EXPECT_EQ(result.stderr.find("zorvkill: could not write the output: " + c.reason + "\n"), 0u)
            << c.what << ": " << result.stderr;
        // The closed pipe case has two lines, the tool's message and then the script's own
        // "status=" line.
        EXPECT_EQ(std::count(result.stderr.begin(), result.stderr.end(), '\n'), c.reason == "Broken pipe" ? 2 : 1)
            << c.what;
        // A pipeline exits with the status of its last command, here `true`, so result.exitCode
        // would be 0 whatever the tool did; its real status is read from the echoed line.
        if (c.reason == "Broken pipe") {
            EXPECT_NE(result.stderr.find("status=1"), std::string::npos) << result.stderr;
        } else {
            EXPECT_EQ(result.exitCode, 1) << c.what;
        }
    }
    // The same command with a writable output succeeds, which ties the failures above to the
    // output alone.
    auto fine = runToolInShell(R"("$0" frozen --json >/dev/null)");
    EXPECT_EQ(fine.exitCode, 0);
    EXPECT_EQ(fine.stderr, "");
}

TEST(ZorvKillProgram, ArgumentsItDoesNotUnderstandLeaveEveryProcessAlone) {
    zorv::testing::StartedProcesses processes;
    const auto pid = processes.start("/bin/sleep", {"300"});
    // The process must be asleep first, or the 'S' expected at the end could be missed.
    ASSERT_TRUE(zorv::testing::waitUntilAsleep(pid));
    const auto id = std::to_string(pid);
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"kill", "--dry-run", id}, {"kill", "-TERM", id}, {"pause", id, "--force"}, {"kill", id, id}}) {
        auto result = runTool(arguments);
        EXPECT_EQ(result.exitCode, zorv::cli::usageExitStatus) << arguments[1];
        EXPECT_NE(result.stderr.find("Usage: zorvkill "), std::string::npos) << result.stderr;
        EXPECT_EQ(result.stdout, "");
    }
    EXPECT_EQ(zorv::testing::processStateLetter(pid), 'S');

    // 70000 is above 65535, the highest port number.
    auto port = runTool({"free-port", "70000"});
    EXPECT_EQ(port.exitCode, zorv::cli::usageExitStatus);
    EXPECT_EQ(port.stderr, "Usage: zorvkill free-port <port> [--json]\n");
}
