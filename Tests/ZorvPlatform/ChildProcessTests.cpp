#include "ZorvPlatform/ChildProcess.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace zorv::platform;

TEST(ChildProcess, AChildDroppedWithoutWaitingIsKilledAndReaped) {
    int pid = 0;
    {
        auto child = ChildProcess::spawn({"/bin/sleep", {"30"}, std::nullopt, std::nullopt});
        pid = child->pid();
        ASSERT_GT(pid, 0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD); // already reaped: no zombie left behind
}

TEST(ChildProcess, TerminateReachesARunningChildOnlyUntilItIsReaped) {
    auto child = ChildProcess::spawn({"/bin/sleep", {"30"}, std::nullopt, std::nullopt});
    EXPECT_TRUE(child->terminate());
    auto status = child->wait();
    EXPECT_EQ(status.signal, SIGTERM);
    EXPECT_EQ(child->wait(), status);
    EXPECT_FALSE(child->terminate());
}

TEST(ChildProcess, KillEndsAGroupLeaderThatIgnoresTerminationAndEverythingItStarted) {
    // The shell ignores the termination request and leaves a helper holding its output pipe, so only
    // a kill of the whole group lets the output reach its end.
    ChildProcessOptions options{
        "/bin/sh", {"-c", "trap '' TERM; sleep 30 & echo started; wait"}, std::nullopt, std::nullopt};
    options.ownProcessGroup = true;
    auto child = ChildProcess::spawn(options);
    EXPECT_EQ(::getpgid(child->pid()), child->pid());

    std::string output;
    auto started = std::chrono::steady_clock::now();
    bool killed = false;
    child->communicate([&](ChildOutputStream, std::string_view bytes, bool) {
        output.append(bytes);
        if (!killed && output.find("started") != std::string::npos) {
            killed = true;
            EXPECT_TRUE(child->terminate()); // ignored
            EXPECT_TRUE(child->kill());
        }
    });
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(child->wait().signal, SIGKILL);
    EXPECT_FALSE(child->kill());
}
