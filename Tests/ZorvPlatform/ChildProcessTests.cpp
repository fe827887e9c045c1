#include "ZorvPlatform/ChildProcess.hpp"

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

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
