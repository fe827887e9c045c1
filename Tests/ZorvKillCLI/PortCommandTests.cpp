#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ToolRun.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvPlatform/Files.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::runTool;

namespace {

// One holder process started by the test: a loopback listener (TCP and UDP on one port) that also
// holds a file open.
class Holder {
public:
    Holder() {
        zorv::testing::writeFile(held_, "locked");
        pid_ = processes_.start(ZORV_PORT_FILE_HOLDER, {portFile_.string(), held_.string()});
        EXPECT_TRUE(zorv::testing::waitUntil([this] { return std::filesystem::exists(portFile_); }));
        port_ = std::stol(platform::files::read(portFile_).value_or("0"));
    }
    std::int32_t pid() const { return pid_; }
    long port() const { return port_; }
    std::filesystem::path held() const { return held_; }

private:
    zorv::testing::TemporaryFolder folder_;
    std::filesystem::path portFile_ = folder_ / "port";
    std::filesystem::path held_ = folder_ / "data" / "held file.txt";
    zorv::testing::StartedProcesses processes_;
    std::int32_t pid_ = 0;
    long port_ = 0;
};

bool lsofAvailable() {
    return std::filesystem::exists("/usr/bin/lsof");
}

} // namespace

TEST(ZorvKillPortCommands, PortsListTheTestsListenerAndFreePortKillsItOnce) {
    if (!lsofAvailable()) {
        GTEST_SKIP() << "lsof is not installed";
    }
    Holder holder;
    ASSERT_GT(holder.port(), 0);
    auto ports = *json::parse(runTool({"ports", "--json"}).stdout);
    int found = 0;
    for (const auto& entry : ports["ports"]) {
        if (entry["pid"] == holder.pid() && entry["port"] == holder.port()) {
            ++found;
        }
    }
    EXPECT_EQ(found, 2) << ports.dump(); // TCP and UDP
    EXPECT_EQ(ports["count"], ports["ports"].size());

    auto freed = runTool({"free-port", std::to_string(holder.port()), "--json"});
    ASSERT_EQ(freed.exitCode, 0) << freed.stdout << freed.stderr;
    auto payload = *json::parse(freed.stdout);
    EXPECT_EQ(payload["killedCount"], 1);
    EXPECT_EQ(payload["messages"].size(), 1u);
    EXPECT_EQ(payload["port"], holder.port());
    auto pid = holder.pid();
    EXPECT_TRUE(zorv::testing::waitUntil([pid] { return zorv::testing::hasEnded(pid); }));
    EXPECT_EQ(KillHistoryAndGuardStore().snapshot().logs.front().action, KillAction::forceKill);

    auto nothing = runTool({"free-port", std::to_string(holder.port())});
    EXPECT_EQ(nothing.exitCode, 0);
    EXPECT_EQ(nothing.stdout, "No process is currently listening on port :" + std::to_string(holder.port()) + ".\n");
}

TEST(ZorvKillPortCommands, LocksFindTheHolderAndUnlockEndsIt) {
    if (!lsofAvailable()) {
        GTEST_SKIP() << "lsof is not installed";
    }
    Holder holder;
    const auto path = holder.held().string();
    auto locks = runTool({"locks", path, "--json"});
    ASSERT_EQ(locks.exitCode, 0);
    auto payload = *json::parse(locks.stdout);
    EXPECT_EQ(payload["path"], path);
    ASSERT_EQ(payload["count"], 1) << locks.stdout;
    EXPECT_EQ(payload["owners"][0]["pid"], holder.pid());
    EXPECT_EQ(payload["summary"], "1 process(es) locking " + path + ".");
    EXPECT_NE(locks.stdout.find("\\/held file.txt"), std::string::npos); // slashes escaped

    auto text = runTool({"locks", path});
    EXPECT_TRUE(text.stdout.starts_with("PID\tFD\tPROCESS\tPATH\n" + std::to_string(holder.pid()) + "\t"));

    auto unlock = runTool({"unlock", path});
    ASSERT_EQ(unlock.exitCode, 0) << unlock.stderr;
    auto pid = holder.pid();
    EXPECT_TRUE(zorv::testing::waitUntil([pid] { return zorv::testing::hasEnded(pid); }));

    auto again = runTool({"unlock", path, "--json"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(*json::parse(again.stdout), json::Json({{"ok", true},
                                                      {"unlockedCount", 0},
                                                      {"summary", "No process is currently locking '" + path + "'."}}));
    auto missing = runTool({"locks", "/no/such/path"});
    EXPECT_EQ(missing.stdout, "No running process is holding a lock on '/no/such/path'.\n");
}

TEST(ZorvKillPortCommands, UnlockNeverEndsTheToolOrTheProcessThatStartedIt) {
    if (!lsofAvailable()) {
        GTEST_SKIP() << "lsof is not installed";
    }
    // The test program itself holds the file open and is the tool's parent.
    zorv::testing::TemporaryFolder folder;
    auto held = folder / "mine.txt";
    zorv::testing::writeFile(held, "x");
    FILE* open = std::fopen(held.c_str(), "r");
    ASSERT_NE(open, nullptr);
    auto result = runTool({"unlock", held.string()});
    std::fclose(open);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdout, "No process is currently locking '" + held.string() + "'.\n");
}
