/*
 * Sends one command over a real session bus to a listener program running as a child process, and
 * checks that the envelope's fields arrive unchanged. The listener prints a ready line and then
 * the envelope it received. Its output is gathered in a string that the output callback and the
 * test share under a mutex, because the test must see the ready line before it sends.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/System/ZorvProcessRunner.hpp"
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"

#include <condition_variable>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace zorv;
using zorv::testing::TemporaryFolder;

TEST(ZorvSuiteCommandBusOnSessionBus, DeliversACommandToAListenerInAnotherProcess) {
    if (std::getenv("ZORV_TEST_PRIVATE_BUS") == nullptr) {
        GTEST_SKIP() << "needs a private session bus";
    }
    TemporaryFolder root;
    std::mutex mutex;
    std::condition_variable readyChanged;
    std::string output;
    auto token = std::make_shared<ZorvProcessCancellation>();
    auto listener = std::async(std::launch::async, [&] {
        return ZorvProcessRunner::run(ZORV_SUITE_COMMAND_LISTENER, {root.path().string()}, std::nullopt, std::nullopt,
                                      true, token, [&](const std::string& piece) {
                                          std::lock_guard lock(mutex);
                                          output += piece;
                                          readyChanged.notify_all();
                                      });
    });
    {
        std::unique_lock lock(mutex);
        bool ready = readyChanged.wait_for(lock, std::chrono::seconds(10),
                                           [&] { return output.find("ready\n") != std::string::npos; });
        if (!ready) {
            // The output callback takes the same mutex, so waiting for the run with it held could
            // block both sides. The run must end here because its callback refers to locals of
            // this test.
            lock.unlock();
            token->cancel();
            listener.wait();
            FAIL() << "the listener did not start";
        }
    }

    // Past the listener's start-up catch-up, so only the announcement can bring the command over.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));

    // The listener owns the app's bus name, so the real environment finds the app running.
    ZorvSuiteCommandBus bus(root.path(),
                            std::make_shared<ZorvSuiteAppEnvironment>(std::vector<std::filesystem::path>{}));
    // Both flags are false and no install folders are given, so no app can be started in place of
    // the running listener.
    auto result = bus.execute(ZorvSuiteCommandKind::killInspectPID, ZorvSuiteApp::zorvRAM, ZorvSuiteApp::zorvKill, 4242,
                              "Safari", "details", false, false, {}, 45);
    EXPECT_TRUE(result.succeeded) << result.stderr;
    EXPECT_EQ(result.transport, ZorvSuiteCommandTransport::liveDaemonSilentIPC());

    auto finished = listener.wait_for(std::chrono::seconds(15));
    if (finished != std::future_status::ready) {
        // Ends a listener that has not finished by itself, so that get() below can return.
        token->cancel();
    }
    auto run = listener.get();
    ASSERT_EQ(run.exitCode, 0) << run.stderrString();
    auto lines = run.stdoutString();
    // Skips the 6 characters of the ready line to leave the envelope text.
    auto envelopeLine = lines.substr(lines.find("ready\n") + 6);
    auto received = ZorvSuiteCommandEnvelope::decode(envelopeLine);
    ASSERT_TRUE(received) << lines;
    EXPECT_EQ(received->kind, ZorvSuiteCommandKind::killInspectPID);
    EXPECT_EQ(received->sourceApp, ZorvSuiteApp::zorvRAM);
    EXPECT_EQ(received->targetApp, ZorvSuiteApp::zorvKill);
    EXPECT_EQ(received->targetPID, 4242);
    EXPECT_EQ(received->targetName, "Safari");
    EXPECT_EQ(received->payload, "details");
    EXPECT_FALSE(std::filesystem::exists(bus.pendingCommandFile(ZorvSuiteApp::zorvKill))); // consumed
}
