#include "ZorvKillApp/Services/LaunchedProgram.hpp"

#include "Support/ProcessTreeSupport.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/KillStudioSystemDesktop.hpp"
#include "ZorvKillApp/Services/SystemShellRestart.hpp"
#include "ZorvPlatform/Files.hpp"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorv {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

// A program named `name` in `folder`/bin that writes its process id to `folder`/`name`.pid and then
// becomes `sleep`, for the test to look at from outside.
void addNotingProgram(const fs::path& folder, const std::string& name) {
    const auto program = folder / "bin" / name;
    const auto pidFile = (folder / (name + ".pid")).string();
    testing::writeFile(program, "#!/bin/sh\necho $$ > '" + pidFile + ".part'\nmv '" + pidFile + ".part' '" + pidFile +
                                    "'\nexec /bin/sleep 30\n");
    fs::permissions(program, fs::perms::owner_all);
}

} // namespace

// Every way the app starts a program through Qt (the terminal it opens on a folder, the desktop's startup
// tool, a process of the desktop's shell started again): while the app holds a descriptor open without
// close-on-exec and a signal hold has raised its descriptor limit, the program sees only 0, 1 and 2 and
// runs with the limit the app started with.
TEST(LaunchedProgram, AProgramTheAppStartsGetsNoneOfItsDescriptorsNorARaisedLimit) {
    testing::DescriptorLimitRaisedByAHold raised;
    if (!raised.raised) {
        GTEST_SKIP() << "the hard limit on descriptors leaves no room to raise the soft one";
    }
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);
    TemporaryFolder folder;
    testing::ScopedEnvironment path;
    path.set("PATH", (folder / "bin").string() + ":/usr/bin:/bin");
    app::KillStudioSystemDesktop desktop;
    struct Case {
        std::string program;
        std::function<void(const fs::path&)> start;
    };
    const std::vector<Case> cases{
        {"x-terminal-emulator", [&](const fs::path&) { desktop.openTerminal(folder.path()); }},
        {"gnome-session-properties", [&](const fs::path&) { desktop.openStartupSettings(); }},
        {"restarted-shell",
         [](const fs::path& program) {
             auto steps =
                 app::systemShellRestartSteps(ProcessEntry{}, [](KillAction) { return KillOperationResult{}; });
             EXPECT_EQ(steps.start({program.string()}), std::nullopt);
         }},
    };
    for (const auto& item : cases) {
        addNotingProgram(folder.path(), item.program);
        item.start(folder / "bin" / item.program);
        const auto pidFile = folder / (item.program + ".pid");
        ASSERT_TRUE(testing::waitUntil([&] { return fs::exists(pidFile); })) << item.program;
        const auto pid = std::stoi(platform::files::read(pidFile).value_or("0"));
        ASSERT_GT(pid, 0) << item.program;
        ASSERT_TRUE(testing::waitUntil([&] { return testing::taskName(pid) == "sleep"; })) << item.program;
        // Asleep, past its start: until then it may hold the locale files it reads open for a moment.
        ASSERT_TRUE(testing::waitUntilAsleep(pid)) << item.program;
        EXPECT_EQ(testing::openDescriptorsOf(pid), (std::vector<int>{0, 1, 2})) << item.program;
        EXPECT_EQ(testing::openFilesLimitOf(pid), raised.original.rlim_cur) << item.program;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);                // reaped here when this program collects orphans
        fs::remove(folder / "bin" / item.program); // the startup tool is looked for by name, in turn
    }
    ::close(leaky);
}

} // namespace zorv
