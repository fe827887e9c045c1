#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/SystemShellRestart.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Processes.hpp"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace zorv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::StartedProcesses;
using testing::TemporaryFolder;

// Short waits: the children here end at once on SIGTERM.
const ShellProcessRestarter::Timing quick{1000ms, 1000ms, 2500ms, 20ms};

// A copy of `sleep` under a name of its own, so the process table names only the test's processes.
struct FakeShellProgram {
    TemporaryFolder folder;
    std::string name = "zfm" + std::to_string(::getpid() % 100000);
    fs::path program = folder / name;

    FakeShellProgram() { fs::copy_file("/bin/sleep", program); }
};

ProcessEntry entryFor(std::int32_t pid, const std::string& name) {
    ProcessEntry entry;
    entry.pid = pid;
    entry.name = name;
    entry.startTime = platform::processStartTime(pid).value_or(0);
    return entry;
}

// The guarded path stands in as a plain signal to the one process the test started.
std::function<KillOperationResult(KillAction)> signalling(const ProcessEntry& target) {
    return [target](KillAction action) {
        KillOperationResult result;
        result.action = action;
        result.rootPID = target.pid;
        result.succeeded = ::kill(target.pid, action == KillAction::gracefulQuit ? SIGTERM : SIGKILL) == 0;
        return result;
    };
}

} // namespace

TEST(SystemShellRestart, AProcessTheSessionDoesNotBringBackIsStartedFromItsCommandLine) {
    FakeShellProgram fake;
    StartedProcesses children;
    // Started through a shell that leaves it behind, as a session starts its file manager.
    const auto shell =
        children.startShell("'" + fake.program.string() + "' 300 & echo $! > '" + (fake.folder / "pid").string() + "'");
    ASSERT_TRUE(
        testing::waitUntil([&] { return fs::exists(fake.folder / "pid") && fs::file_size(fake.folder / "pid") > 0; }));
    (void)shell;
    const auto pid = std::stoi(platform::files::read(fake.folder / "pid").value_or("0"));
    ASSERT_TRUE(testing::waitUntil([&] { return testing::taskName(pid) == fake.name; }));
    const auto target = entryFor(pid, fake.name);

    const auto commandLine = app::commandLineOf(target);
    EXPECT_EQ(commandLine, (std::vector<std::string>{fake.program.string(), "300"}));
    auto steps = app::systemShellRestartSteps(target, signalling(target));
    const auto restart = ShellProcessRestarter::run(fake.name, commandLine, steps, quick);
    EXPECT_TRUE(restart.succeeded) << restart.message;
    EXPECT_EQ(restart.message,
              "Restarted " + fake.name + " from its command line; the session did not start it again.");

    // It runs again, as a new process; the test ends it.
    std::optional<std::int32_t> again;
    ASSERT_TRUE(testing::waitUntil([&] { return (again = steps.successor()).has_value(); }));
    EXPECT_NE(*again, pid);
    ::kill(*again, SIGKILL);
}

TEST(SystemShellRestart, AProcessTheSessionBringsBackIsLeftToIt) {
    FakeShellProgram fake;
    StartedProcesses children;
    // A session that starts the program again whenever it ends.
    const auto session = children.startShell("while :; do '" + fake.program.string() + "' 300; done");
    std::vector<std::int32_t> first;
    ASSERT_TRUE(testing::waitUntil([&] {
        first = testing::childPIDs(session);
        return first.size() == 1 && testing::taskName(first[0]) == fake.name;
    }));
    const auto target = entryFor(first[0], fake.name);

    const auto restart = ShellProcessRestarter::run(fake.name, app::commandLineOf(target),
                                                    app::systemShellRestartSteps(target, signalling(target)), quick);
    EXPECT_TRUE(restart.succeeded) << restart.message;
    EXPECT_TRUE(restart.message.starts_with("Restarted " + fake.name + " — the session started it again (PID "))
        << restart.message;
    ASSERT_EQ(restart.acts.size(), 1u); // SIGTERM was enough
    const auto now = testing::childPIDs(session);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], target.pid);
    EXPECT_NE(restart.message.find(std::to_string(now[0])), std::string::npos);
}

} // namespace zorv
