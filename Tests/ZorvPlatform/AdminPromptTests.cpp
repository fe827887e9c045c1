/*
 * Tests the administrator prompt with a runner passed in by the test, so no helper process starts
 * and nobody is asked for a password. run() checks the helper and the command, hands the command
 * to the runner, and turns the exit code and error text into an outcome. The first test covers
 * that mapping, the second the cases in which nothing ran.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/AdminPrompt.hpp"

#include <gtest/gtest.h>
#include <system_error>

using namespace zorv;
using platform::AdminCommandResult;
using Outcome = AdminCommandResult::Outcome;

namespace {

// Holds copies, because the runner gets its program and arguments by reference and the checks come
// after the call.
struct RecordedRun {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// An existing executable stands in for pkexec; the runner never starts it.
const std::filesystem::path presentHelper = "/bin/true";

} // namespace

TEST(AdminPrompt, PassesTheCommandAsAnArgumentVectorAndReadsTheExitStatus) {
    const std::vector<std::string> command{"/bin/kill", "-9", "501", "502"};
    struct Case {
        std::int32_t exitCode;
        std::string standardError;
        Outcome outcome;
    };
    // Code 126 means the user closed the dialog. Code 127 is a refusal unless the error text says
    // no agent was found, so the text has to be read too. Any other code here belongs to the
    // command itself: kill's 1 still counts as finished.
    const Case cases[] = {
        {0, "", Outcome::finished},
        {126, "", Outcome::dismissed},
        {127, "Error executing command as another user: Not authorized", Outcome::refused},
        // No polkit service to ask: pkexec's own words, and nothing ran.
        {127,
         "Error checking for authorization org.freedesktop.policykit.exec: GDBus.Error:org.freedesktop.DBus.Error."
         "ServiceUnknown: The name org.freedesktop.PolicyKit1 was not provided by any .service files\n",
         Outcome::refused},
        // No polkit agent in the session: nothing asked the user at all.
        {127, "Error executing command as another user: No authentication agent found.\n", Outcome::noAgent},
        {1, "kill: (502): No such process", Outcome::finished},
    };
    for (const Case& c : cases) {
        // New for every case, so one recorded run means exactly one start for that command.
        std::vector<RecordedRun> runs;
        auto prompt = platform::makeAdminPrompt(
            [&](const std::filesystem::path& program, const std::vector<std::string>& arguments) {
                runs.push_back({program, arguments});
                return platform::AdminHelperExit{c.exitCode, c.standardError};
            },
            presentHelper);

        const auto result = prompt->run(command);
        EXPECT_EQ(result.outcome, c.outcome) << c.exitCode;
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.standardError, c.standardError);
        // Stops the test before the element access below if the runner was not called.
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].program, presentHelper);
        EXPECT_EQ(runs[0].arguments, command);
    }
}

TEST(AdminPrompt, NeverReportsARunThatDidNotHappen) {
    zorv::testing::TemporaryFolder folder;
    int runs = 0;
    // Reports success when called, so a wrongly started command would show up both in the counter
    // and as a finished outcome.
    auto counting = [&](const std::filesystem::path&, const std::vector<std::string>&) {
        ++runs;
        return platform::AdminHelperExit{0, ""};
    };

    // Nothing creates this file in the temporary folder; the description names the path that was
    // looked for.
    const auto missing = platform::makeAdminPrompt(counting, folder / "pkexec")->run({"/bin/kill", "-9", "501"});
    EXPECT_EQ(missing.outcome, Outcome::unavailable);
    EXPECT_EQ(missing.description, (folder / "pkexec").string());

    // A program given without a path is turned down before the runner is reached, and so is an
    // empty command.
    const auto bare = platform::makeAdminPrompt(counting, presentHelper)->run({"kill", "-9", "501"});
    EXPECT_EQ(bare.outcome, Outcome::failedToStart);
    EXPECT_EQ(platform::makeAdminPrompt(counting, presentHelper)->run({}).outcome, Outcome::failedToStart);
    EXPECT_EQ(runs, 0);

    // An exception from the runner must not leave run(): it becomes a result, and its message is
    // kept in the description.
    const auto throwing = platform::makeAdminPrompt(
        [](const std::filesystem::path&, const std::vector<std::string>&) -> platform::AdminHelperExit {
            throw std::system_error(std::make_error_code(std::errc::permission_denied), "cannot start");
        },
        presentHelper);
    const auto failed = throwing->run({"/bin/kill", "-9", "501"});
    EXPECT_EQ(failed.outcome, Outcome::failedToStart);
    EXPECT_NE(failed.description.find("cannot start"), std::string::npos);
}
