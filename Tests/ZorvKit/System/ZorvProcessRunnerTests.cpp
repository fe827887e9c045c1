/*
 * Runs small shell scripts through the process runner and checks what comes back: captured output,
 * exit codes, launch errors, streamed pieces, and the effect of cancel and kill. It also covers
 * the error texts and the search for executables. A run returns a result even when the child
 * fails, but throws std::system_error when the child cannot be started and ZorvProcessError when
 * its token was cancelled. Cancellation tokens remember their state, so the tests cancel or kill
 * them before, during and after a child's life. Tests that change process-wide state such as PATH,
 * the current folder or the language preference put it back before they end.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/System/ZorvBinaryLocator.hpp"
#include "ZorvKit/System/ZorvProcessRunner.hpp"
#include "ZorvPlatform/Defaults.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>

using namespace zorv;
using zorv::testing::TemporaryFolder;

namespace {

// The two empty arguments stand for working folder and environment, so scripts run in the test's
// own folder with its variables.
ZorvProcessResult shell(const std::string& script, bool captureFullStdout = false,
                        const std::shared_ptr<ZorvProcessCancellation>& cancellation = nullptr,
                        const ZorvProcessRunner::OutputCallback& onOutput = nullptr) {
    return ZorvProcessRunner::run("/bin/sh", {"-c", script}, std::nullopt, std::nullopt, captureFullStdout,
                                  cancellation, onOutput);
}

// 100,000 bytes of numbered lines, so any window of it is told apart from any other.
std::string numberedLines() {
    std::string data;
    char line[16];
    for (int index = 0; index < 10000; ++index) {
        // Nine digits and a newline make 10 bytes, so 10,000 lines give exactly 100,000 bytes;
        // with the terminator a line still fits the buffer.
        std::snprintf(line, sizeof line, "%09d\n", index);
        data += line;
    }
    return data;
}

// The mode is set after writing, so it does not depend on the umask; without the flag the file has
// no execute bit for anyone.
void makeExecutable(const std::filesystem::path& path, bool executable = true) {
    zorv::testing::writeFile(path, "#!/bin/sh\nexit 0\n");
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

} // namespace

TEST(ZorvProcessRunner, DrainsBothLargeStreamsAndKeepsExactTails) {
    TemporaryFolder folder;
    const auto data = numberedLines();
    ASSERT_EQ(data.size(), 100000u);
    zorv::testing::writeFile(folder / "data", data);
    // Standard error first: it overfills its pipe long before standard output is written, so a
    // runner that read the streams one after the other would hang here.
    const std::string script = "cat '" + (folder / "data").string() + "' >&2; cat '" + (folder / "data").string() + "'";

    auto tails = shell(script, false);
    EXPECT_EQ(tails.exitCode, 0);
    EXPECT_EQ(tails.stderr, data.substr(data.size() - 32768));
    EXPECT_EQ(tails.stdout, data.substr(data.size() - 32768));

    // Asking for full output lifts the limit on standard output alone; standard error keeps its
    // tail.
    auto full = shell(script, true);
    EXPECT_EQ(full.stdout, data);
    EXPECT_EQ(full.stderr, data.substr(data.size() - 32768));

    // Output of exactly the limit must come back whole, which catches an error of one byte at the
    // boundary.
    auto exact = shell("head -c 32768 '" + (folder / "data").string() + "' >&2");
    EXPECT_EQ(exact.stderr, data.substr(0, 32768));
}

TEST(ZorvProcessRunner, ReturnsExitStatusesAndGivesEndOfFileOnStandardInput) {
    // A non-zero exit is an ordinary result with its output kept, not an exception.
    auto failed = shell("echo partial; exit 3");
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_EQ(failed.stdout, "partial\n");

    // `cat` would wait forever on an inherited terminal or pipe.
    auto input = shell("cat; echo done");
    EXPECT_EQ(input.exitCode, 0);
    EXPECT_EQ(input.stdout, "done\n");
}

TEST(ZorvProcessRunner, SetsGivenVariablesOverTheInheritedEnvironmentAndUsesTheWorkingFolder) {
    TemporaryFolder folder;
    ::setenv("ZORV_RUNNER_SHARED", "original", 1);
    ::setenv("ZORV_RUNNER_KEPT", "kept", 1);
    // The bars keep the fields apart, so an unset variable shows up as an empty field instead of
    // vanishing.
    const std::string print =
        "printf '%s|%s|%s|' \"$ZORV_RUNNER_SHARED\" \"$ZORV_RUNNER_KEPT\" \"$ZORV_RUNNER_NEW\"; pwd";

    auto inherited = ZorvProcessRunner::run("/bin/sh", {"-c", print});
    auto expectedCwd = std::filesystem::current_path().string();
    EXPECT_EQ(inherited.stdout, "original|kept||" + expectedCwd + "\n");

    // The map names two variables, yet ZORV_RUNNER_KEPT must still arrive: given values are laid
    // over the inherited ones and do not replace the whole set.
    auto given = ZorvProcessRunner::run(
        "/bin/sh", {"-c", print}, folder.path(),
        std::map<std::string, std::string>{{"ZORV_RUNNER_SHARED", "given"}, {"ZORV_RUNNER_NEW", "new value"}});
    // The shell reports its folder with symbolic links resolved, so the expected path is resolved
    // as well.
    EXPECT_EQ(given.stdout, "given|kept|new value|" + std::filesystem::canonical(folder.path()).string() + "\n");
    ::unsetenv("ZORV_RUNNER_SHARED");
    ::unsetenv("ZORV_RUNNER_KEPT");
}

TEST(ZorvProcessRunner, LaunchFailuresSurfaceAsTheSystemErrorUnchanged) {
    TemporaryFolder folder;
    makeExecutable(folder / "plain-file", false);
    struct Case {
        std::filesystem::path executable;
        std::optional<std::filesystem::path> workingDirectory;
        int expectedErrno;
    };
    // In the last row the program exists and the working folder does not, so the ENOENT comes from
    // entering the folder. The middle row exists but has no execute bit, which gives EACCES.
    const Case cases[] = {
        {folder / "missing-tool", std::nullopt, ENOENT},
        {folder / "plain-file", std::nullopt, EACCES},
        {"/bin/sh", folder / "no-such-folder", ENOENT},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.executable.string());
        try {
            ZorvProcessRunner::run(item.executable, {"-c", "true"}, item.workingDirectory);
            // Reached only if the launch did not throw, so a missing error fails the test instead
            // of passing unnoticed.
            ADD_FAILURE() << "started";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), item.expectedErrno);
        }
    }
}

TEST(ZorvProcessRunner, AChildKilledBySignalIsNotASuccessAndNamesTheSignal) {
    // $$ is the shell's own process id, so the script kills itself after writing one line.
    auto result = shell("echo before >&2; kill -KILL $$");
    // Follows the shell convention of 128 plus the signal number, here 128 + 9 = 137. The sentence
    // naming the signal is added after the child's own standard error.
    EXPECT_EQ(result.exitCode, 128 + SIGKILL);
    EXPECT_EQ(result.stderr, "before\nProcess was terminated by signal SIGKILL.\n");
    // The error text is that standard error with its final newline trimmed.
    EXPECT_STREQ(ZorvProcessError::nonZeroExit(result.exitCode, result.stderrString()).what(),
                 "before\nProcess was terminated by signal SIGKILL.");
}

TEST(ZorvProcessRunner, InvalidUtf8BecomesReplacementCharactersInText) {
    // Octal 377 and 300 are the bytes FF and C0, which cannot occur in UTF-8, and 303 is C3, a
    // lead byte whose second byte is missing. Each of them turns into one replacement character.
    auto result = shell("printf 'a\\377b\\303'; printf '\\300x' >&2");
    // The raw output keeps the bytes untouched. The literal is split because "\xffb" would be read
    // as one longer hex escape.
    EXPECT_EQ(result.stdout, "a\xff"
                             "b\xc3");
    EXPECT_EQ(result.stdoutString(), "a\xEF\xBF\xBD"
                                     "b\xEF\xBF\xBD");
    EXPECT_EQ(result.stderrString(), "\xEF\xBF\xBD"
                                     "x");
}

TEST(ZorvProcessRunner, StreamsOutputWhileRunningButNotStandardErrorLeftAtExit) {
    std::vector<std::string> pieces;
    // The callback holds the reading thread long enough for the child to write "late" and exit,
    // so "late" and "tail" are both still unread when the exit is seen.
    auto result = shell("printf early >&2; sleep 0.1; printf late >&2; printf tail", false, nullptr,
                        [&](const std::string& text) {
                            pieces.push_back(text);
                            if (text == "early") {
                                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                            }
                        });
    // "late" is missing from the callback's pieces but not from the result, so code that needs
    // complete standard error must read the result.
    EXPECT_EQ(result.stderr, "earlylate");
    EXPECT_EQ(result.stdout, "tail");
    EXPECT_EQ(pieces, (std::vector<std::string>{"early", "tail"}));
}

TEST(ZorvProcessRunner, ACancelledTokenStartsNothingAndStaysCancelled) {
    TemporaryFolder folder;
    auto token = std::make_shared<ZorvProcessCancellation>();
    // Cancelling twice has to be harmless, and no child needs to be attached yet.
    token->cancel();
    token->cancel();
    EXPECT_TRUE(token->isCancelled());
    // The same token is used again to show that a refused run does not reset it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            // Had the script been started, it would have left a file behind, which the last check
            // looks for.
            shell("touch '" + (folder / "started").string() + "'", false, token);
            ADD_FAILURE() << "ran";
        } catch (const ZorvProcessError& error) {
            EXPECT_EQ(error.kind(), ZorvProcessError::Kind::cancelled);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "started"));
}

TEST(ZorvProcessRunner, CancelDuringARunTerminatesTheChildAndThrowsAfterItExits) {
    auto token = std::make_shared<ZorvProcessCancellation>();
    std::mutex mutex;
    std::condition_variable started;
    bool sawOutput = false;
    std::thread canceller([&] {
        std::unique_lock lock(mutex);
        // The predicate covers output that arrives before this thread starts waiting, as well as
        // spurious wakeups.
        started.wait(lock, [&] { return sawOutput; });
        token->cancel();
    });
    auto begin = std::chrono::steady_clock::now();
    // exec replaces the shell with sleep, so the termination request reaches the process that
    // would otherwise run for 30 seconds, and no helper is left holding the pipe.
    EXPECT_THROW(shell("echo started; exec sleep 30", false, token,
                       [&](const std::string&) {
                           std::lock_guard lock(mutex);
                           sawOutput = true;
                           started.notify_all();
                       }),
                 ZorvProcessError);
    // The thread uses the mutex, flag and token by reference, so it must end before they go out of
    // scope.
    canceller.join();
    // Well below the 30 seconds of the sleep, so the run can only have ended through the cancel.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));

    // A token cancelled after its run has no child left to reach.
    auto late = std::make_shared<ZorvProcessCancellation>();
    auto result = shell("exit 0", false, late);
    late->cancel();
    EXPECT_EQ(result.exitCode, 0);
}

TEST(ZorvProcessRunner, ACancelLandingWhileTheChildStartsStillEndsIt) {
    // The runner attaches the child right after starting it; a token cancelled in between must end it.
    auto token = std::make_shared<ZorvProcessCancellation>();
    token->cancel();
    // Spawned directly, because the runner refuses a token that is already cancelled and would
    // never reach the attach step.
    auto child = platform::ChildProcess::spawn({"/bin/sleep", {"30"}, std::nullopt, std::nullopt});
    token->attach(child);
    // Reads the child's output to its end and discards it before the exit status is collected.
    child->communicate([](platform::ChildOutputStream, std::string_view, bool) {});
    auto status = child->wait();
    EXPECT_EQ(status.signal, SIGTERM);
    EXPECT_EQ(status.signalName, "SIGTERM");
}

TEST(ZorvProcessRunner, KillEndsARunWhoseChildIgnoresTerminationWithItsHelpers) {
    // The child ignores the request and a helper it started holds the output pipe: only a kill of the
    // child's own process group ends the run.
    auto token = std::make_shared<ZorvProcessCancellation>();
    std::mutex mutex;
    std::condition_variable started;
    bool sawOutput = false;
    std::thread canceller([&] {
        std::unique_lock lock(mutex);
        started.wait(lock, [&] { return sawOutput; });
        token->cancel();
        // Waiting releases the mutex, so the output callback is not blocked during the pause
        // between the request and the kill.
        started.wait_for(lock, std::chrono::milliseconds(300));
        token->kill();
    });
    auto begin = std::chrono::steady_clock::now();
    // Calls run() directly because shell() does not pass on the last argument, which puts the
    // child in its own process group. An ignored signal stays ignored in processes started later,
    // so the background sleep disregards the request too; SIGKILL cannot be ignored.
    EXPECT_THROW(ZorvProcessRunner::run(
                     "/bin/sh", {"-c", "trap '' TERM; sleep 30 & echo started; wait; wait"}, std::nullopt, std::nullopt,
                     false, token,
                     [&](const std::string&) {
                         std::lock_guard lock(mutex);
                         sawOutput = true;
                         started.notify_all();
                     },
                     true),
                 ZorvProcessError);
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));

    // Killed before the child is attached, the child is killed (not asked) as it is attached.
    auto early = std::make_shared<ZorvProcessCancellation>();
    early->kill();
    auto child = platform::ChildProcess::spawn({"/bin/sleep", {"30"}, std::nullopt, std::nullopt});
    early->attach(child);
    child->communicate([](platform::ChildOutputStream, std::string_view, bool) {});
    // SIGKILL rather than SIGTERM shows that the token remembers which of the two was asked for.
    EXPECT_EQ(child->wait().signal, SIGKILL);
}

TEST(ZorvProcessError, DescriptionsInBothLanguages) {
    auto& defaults = platform::Defaults::standard();
    struct Case {
        ZorvProcessError error;
        std::string english;
        std::string turkish;
    };
    // A failed exit uses the trimmed standard error as its text and falls back to the code when
    // that is blank, so -2 does not appear in the last row. Neither form is translated.
    const Case cases[] = {
        {ZorvProcessError::binaryNotFound("lsof"), "Required executable 'lsof' was not found.",
         "Gerekli 'lsof' aracı bulunamadı."},
        {ZorvProcessError::cancelled(), "Operation cancelled.", "İşlem iptal edildi."},
        {ZorvProcessError::nonZeroExit(3, " \n\t\n"), "Process exited with code 3.", "Process exited with code 3."},
        {ZorvProcessError::nonZeroExit(-2, "\n  no such port\n"), "no such port", "no such port"},
    };
    for (const auto& item : cases) {
        // The errors were built before the language changes, so the text must be chosen when it is
        // asked for. With no preference stored, the test expects English.
        defaults.remove("com.vantorel.preferredLanguage");
        EXPECT_EQ(item.error.errorDescription(), item.english);
        defaults.set("com.vantorel.preferredLanguage", "tr");
        EXPECT_EQ(item.error.errorDescription(), item.turkish);
    }
    // The standard defaults are shared by the whole process, and a leftover "tr" would change
    // texts in later tests.
    defaults.remove("com.vantorel.preferredLanguage");
}

TEST(ZorvBinaryLocator, SearchesBundleExtraSystemThenPathFoldersForExecutableFiles) {
    TemporaryFolder folder;
    makeExecutable(folder / "resources/bin/zorvtool");
    makeExecutable(folder / "resources/zorvtool");
    makeExecutable(folder / "extra-a/zorvtool", false); // not executable: skipped
    makeExecutable(folder / "extra-b/zorvtool");
    makeExecutable(folder / "on-path/zorvtool");
    makeExecutable(folder / "on-path/sh");
    std::filesystem::create_directories(folder / "on-path/a-folder");
    const char* savedPath = std::getenv("PATH");
    // Copied into a string, since the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    std::string restore = savedPath ? savedPath : "";
    ::setenv("PATH", ("::" + (folder / "on-path").string()).c_str(), 1);

    // Several folders hold the tool here, and resources/bin wins. The calls below remove or leave
    // out the earlier places one by one to show the next in line.
    EXPECT_EQ(ZorvBinaryLocator::locate("zorvtool", folder / "resources", {folder / "extra-a"}),
              folder / "resources/bin/zorvtool");
    std::filesystem::remove(folder / "resources/bin/zorvtool");
    EXPECT_EQ(ZorvBinaryLocator::locate("zorvtool", folder / "resources"), folder / "resources/zorvtool");
    EXPECT_EQ(ZorvBinaryLocator::locate("zorvtool", std::nullopt, {folder / "extra-a", folder / "extra-b"}),
              folder / "extra-b/zorvtool");
    EXPECT_EQ(ZorvBinaryLocator::locate("zorvtool"), folder / "on-path/zorvtool");
    EXPECT_EQ(ZorvBinaryLocator::locate("sh"), std::filesystem::path("/usr/bin/sh")); // before PATH
    // Folders usually carry execute bits too, so a check of permissions alone would wrongly accept
    // this one.
    EXPECT_EQ(ZorvBinaryLocator::locate("a-folder"), std::nullopt);
    EXPECT_EQ(ZorvBinaryLocator::locate("no-such-zorv-tool"), std::nullopt);

    // Relative PATH entries count from the current folder.
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    ::setenv("PATH", "on-path", 1);
    // The answer is a full path, so it stays usable after the current folder changes back.
    EXPECT_EQ(ZorvBinaryLocator::locate("zorvtool"), std::filesystem::canonical(folder.path()) / "on-path/zorvtool");
    std::filesystem::current_path(previous);
    ::setenv("PATH", restore.c_str(), 1);
}
