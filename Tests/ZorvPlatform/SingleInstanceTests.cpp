/*
 * Claims a name on the session bus and sends file requests to it from the same process, then
 * checks what the handler received and whom it was told the requester was. Sending blocks until
 * there is an answer, so it runs on a second thread while the test thread turns the GLib main
 * loop. The test is skipped unless ZORV_TEST_PRIVATE_BUS is set, since it takes a real name on the
 * bus.
 */
#include "ZorvPlatform/Processes.hpp"
#include "ZorvPlatform/SingleInstance.hpp"

#include <chrono>
#include <cstdlib>
#include <future>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zorv::platform;

TEST(SingleInstanceOnSessionBus, TheOwnerTakesFilesHandedToItsName) {
    if (std::getenv("ZORV_TEST_PRIVATE_BUS") == nullptr) {
        GTEST_SKIP() << "needs a private session bus";
    }
    const std::string name = "com.vantorel.ZorvTestFiles";
    // Nobody owns the name yet: nothing is started for it and the files go nowhere.
    EXPECT_FALSE(SingleInstance::sendFiles(name, "OpenFiles", {"file:///tmp/a"}));

    // Both vectors are captured by reference and declared before the instance, so they are
    // destroyed after it.
    std::vector<std::pair<std::string, std::vector<std::string>>> received;
    std::vector<std::vector<SeenProcess>> requesters;
    auto instance = SingleInstance::claim(
        name, [] {},
        [&](const std::string& method, const std::vector<std::string>& uris,
            const std::vector<SeenProcess>& requester) {
            received.emplace_back(method, uris);
            requesters.push_back(requester);
        });
    ASSERT_EQ(instance->outcome(), SingleInstance::Outcome::primary);

    // Another program calls while this one's main loop serves the name.
    auto call = [&](std::string method, std::vector<std::string> uris) {
        // Calling sendFiles directly here would stall, because the loop that has to serve the
        // request would not be running.
        auto answer = std::async(std::launch::async,
                                 [&name, method, uris] { return SingleInstance::sendFiles(name, method, uris); });
        // FALSE keeps the iteration from blocking, so the future is looked at again about every 2
        // ms even when no event arrives.
        while (answer.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
            g_main_context_iteration(nullptr, FALSE);
        }
        return answer.get();
    };
    EXPECT_TRUE(call("ForceKillApps", {"file:///usr/share/applications/editor.desktop"}));
    EXPECT_TRUE(call("KillProcessesLockingFiles", {"file:///tmp/a", "file:///tmp/b%20c"}));
    EXPECT_TRUE(call("OpenFiles", {}));
    EXPECT_FALSE(call("Reopen", {"file:///tmp/a"})); // not a file method
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"ForceKillApps", {"file:///usr/share/applications/editor.desktop"}},
        {"KillProcessesLockingFiles", {"file:///tmp/a", "file:///tmp/b%20c"}},
        {"OpenFiles", {}},
    };
    // Reopen is missing from the expected list: a refused method must not reach the handler, while
    // OpenFiles with an empty list does.
    EXPECT_EQ(received, expected);
    // The sender is this process here: it comes first, with its start time, then its parent.
    for (const auto& requester : requesters) {
        ASSERT_GE(requester.size(), 2u);
        EXPECT_EQ(requester[0].pid, ::getpid());
        EXPECT_EQ(requester[0].startTime, processStartTime(::getpid()).value_or(0));
        EXPECT_EQ(requester[1].pid, ::getppid());
    }
}
