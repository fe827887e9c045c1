#include "ZorvPlatform/ChildProcess.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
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

// A child sees its three standard streams and nothing else of this program, not even a descriptor
// opened without close-on-exec (as a library may open one): `ls` lists its own descriptors, among
// them only the one it reads the listing through.
TEST(ChildProcess, AChildInheritsOnlyItsStandardStreams) {
    int leaky[2] = {-1, -1};
    ASSERT_EQ(::pipe(leaky), 0);
    auto child = ChildProcess::spawn({"/bin/ls", {"-l", "/proc/self/fd/"}, std::nullopt, std::nullopt});
    std::string listing;
    child->communicate([&](ChildOutputStream stream, std::string_view bytes, bool) {
        if (stream == ChildOutputStream::standardOutput) {
            listing.append(bytes);
        }
    });
    EXPECT_EQ(child->wait().exitCode, 0);
    ::close(leaky[0]);
    ::close(leaky[1]);

    std::set<int> seen;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const auto arrow = line.find(" -> ");
        if (arrow == std::string::npos) {
            continue; // the "total" line
        }
        const auto name = line.rfind(' ', arrow - 1);
        const int fd = std::stoi(line.substr(name + 1, arrow - name - 1));
        seen.insert(fd);
        if (fd > 2) {
            EXPECT_TRUE(line.ends_with("/fd")) << "inherited: " << line;
        }
    }
    EXPECT_TRUE(seen.contains(0) && seen.contains(1) && seen.contains(2)) << listing;
    EXPECT_LE(seen.size(), 4u) << listing;
}
