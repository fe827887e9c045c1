#include "Support/FinishesInTime.hpp"
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ToolRun.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zorv;
using zorv::testing::runTool;
namespace fs = std::filesystem;

namespace {

// A copy of sleep under a name no other process has, so the tool can only find the test's own child.
class NamedSleeper {
public:
    NamedSleeper() {
        name_ = "zvn" + std::to_string(::getpid() % 100000) + "s" + std::to_string(counter_++);
        const auto program = folder_.path() / name_;
        fs::copy_file("/bin/sleep", program);
        pid_ = processes_.start(program.string(), {"300"});
        EXPECT_TRUE(zorv::testing::waitUntilAsleep(pid_));
    }
    const std::string& name() const { return name_; }
    std::int32_t pid() const { return pid_; }

private:
    static inline int counter_ = 0;
    zorv::testing::TemporaryFolder folder_;
    std::string name_;
    zorv::testing::StartedProcesses processes_;
    std::int32_t pid_ = 0;
};

fs::path stateFolder() {
    return platform::paths::applicationSupport() / "ZorvKill";
}

std::optional<fs::path> asideFile() {
    for (const auto& entry : fs::directory_iterator(stateFolder())) {
        if (entry.path().filename().string().starts_with("state.json.unreadable-")) {
            return entry.path();
        }
    }
    return std::nullopt;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(ZorvKillStateFileNotices, AnUnknownActionInOneLogEntryKeepsTheGuardRulesInForce) {
    fs::remove_all(stateFolder());
    NamedSleeper sleeper;
    const std::string text = R"({"guardedRules":[{"id":"2F1A3B4C-5D6E-4F70-8192-A3B4C5D6E7F8",)"
                             R"("displayName":"Guarded","executableName":")" +
                             sleeper.name() +
                             R"("}],"logs":[{"id":"0D1E2F30-4152-4637-8899-AABBCCDDEEFF",)"
                             R"("timestamp":"2026-01-02T03:04:05Z","processName":"x","pid":42,)"
                             R"("action":"vaporize","affectedCount":1,"succeeded":true,"detail":"x"}]})";
    zorv::testing::writeFile(stateFolder() / "state.json", text);

    auto pause = runTool({"pause", sleeper.name(), "--json"});
    EXPECT_EQ(pause.exitCode, 1) << "the guard rule refuses the pause";
    EXPECT_EQ(zorv::testing::processStateLetter(sleeper.pid()), 'S');
    EXPECT_TRUE(contains(pause.stderr, "zorvkill: warning: records of the state file")) << pause.stderr;
    EXPECT_EQ(pause.stderr.find("records of the state file"), pause.stderr.rfind("records of the state file"))
        << "told once however many stores read it: " << pause.stderr;
    EXPECT_TRUE(contains(pause.stderr, "logs[0]")) << pause.stderr;
    EXPECT_TRUE(contains(pause.stderr, "it was kept as")) << pause.stderr;
    ASSERT_TRUE(json::parse(pause.stdout).has_value()) << "standard output stays one JSON document";

    auto aside = asideFile();
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(platform::files::read(*aside), text);
    auto state = KillHistoryAndGuardStore().snapshot();
    ASSERT_EQ(state.guardedRules.size(), 1u);
    EXPECT_EQ(state.guardedRules[0].executableName, sleeper.name());
    EXPECT_EQ(state.logs.size(), 1u) << "the refusal is logged; the unreadable entry is left out";

    // The next run reads the repaired file whole and has nothing to say.
    auto again = runTool({"pause", sleeper.name()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_FALSE(contains(again.stderr, "warning")) << again.stderr;
}

TEST(ZorvKillStateFileNotices, AFifoStateFileDoesNotHangTheTool) {
    fs::remove_all(stateFolder());
    fs::create_directories(stateFolder());
    ASSERT_EQ(::mkfifo((stateFolder() / "state.json").c_str(), 0600), 0);
    NamedSleeper sleeper;
    ASSERT_TRUE(zorv::testing::finishesInTime(
        [&] {
            auto pause = runTool({"pause", sleeper.name()});
            const bool told = contains(pause.stderr, "is not a regular file") && contains(pause.stderr, "kept as");
            ::_exit(pause.exitCode == 0 && told ? 0 : 1);
        },
        std::chrono::seconds(30)));
    EXPECT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::processStateLetter(sleeper.pid()) == 'T'; }));
    auto aside = asideFile();
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(fs::symlink_status(*aside).type(), fs::file_type::fifo);
    EXPECT_EQ(KillHistoryAndGuardStore().snapshot().logs.size(), 1u);

    struct stat info {};
    ASSERT_EQ(::stat((stateFolder() / "state.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(stateFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(ZorvKillStateFileNotices, AnActionWhoseLogCannotBeSavedKeepsItsStatusAndSaysSo) {
    fs::remove_all(stateFolder());
    fs::create_directories(stateFolder());
    zorv::testing::TemporaryFolder outside;
    fs::create_symlink(outside / "planted", stateFolder() / "state.json.lock");
    NamedSleeper sleeper;
    auto pause = runTool({"pause", sleeper.name()});
    EXPECT_EQ(pause.exitCode, 0) << pause.stderr;
    EXPECT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::processStateLetter(sleeper.pid()) == 'T'; }));
    EXPECT_TRUE(contains(pause.stderr, "zorvkill: warning: the state file ")) << pause.stderr;
    EXPECT_TRUE(contains(pause.stderr, "was not updated: its lock file ")) << pause.stderr;
    EXPECT_FALSE(fs::exists(stateFolder() / "state.json"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "planted")));
}
