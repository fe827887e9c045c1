#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/AppLauncher.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/ChildStart.hpp"
#include "ZorvPlatform/Files.hpp"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zorv;
using namespace zorv::testing;
namespace fs = std::filesystem;

namespace {

// A program that writes its process id to `<name>.pid` and then becomes `sleep`, for the test to look at.
fs::path notingScript(const fs::path& folder, const std::string& name) {
    const auto script = folder / (name + ".sh");
    const auto pidFile = (folder / (name + ".pid")).string();
    writeFile(script, "#!/bin/sh\necho $$ > '" + pidFile + ".part'\nmv '" + pidFile + ".part' '" + pidFile +
                          "'\nexec /bin/sleep 30\n");
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

std::int32_t notedID(const fs::path& folder, const std::string& name) {
    const auto file = folder / (name + ".pid");
    if (!waitUntil([&] { return fs::exists(file); })) {
        return 0;
    }
    return std::stoi(platform::files::read(file).value_or("0"));
}

} // namespace

// However this program starts another (the runner's child, one started detached, a program or a desktop
// entry launched), the
// program starts with the descriptor limit this program started with, even while a signal hold has
// raised it, and with none of this program's descriptors past the standard three.
TEST(ChildStart, EveryStartedProgramGetsTheUsualLimitAndOnlyTheStandardStreams) {
    DescriptorLimitRaisedByAHold raised;
    if (!raised.raised) {
        GTEST_SKIP() << "the hard limit on descriptors leaves no room to raise the soft one";
    }
    ASSERT_EQ(platform::childstart::usualDescriptorLimit(), raised.original.rlim_cur)
        << "the limit this test program started with";
    // Left open across exec, as a library may leave one.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);

    TemporaryFolder folder;
    std::vector<std::pair<std::string, std::int32_t>> started;
    auto child = platform::ChildProcess::spawn({"/bin/sleep", {"30"}, std::nullopt, std::nullopt});
    started.emplace_back("runner's child", child->pid());

    started.emplace_back("detached program",
                         platform::startDetached({notingScript(folder.path(), "detached"), {}, std::nullopt, {}}));

    auto launcher = platform::makeAppLauncher();
    launcher->openApplication(notingScript(folder.path(), "program"), [](std::optional<std::string>) {});
    started.emplace_back("launched program", notedID(folder.path(), "program"));
    const auto entry = folder / "org.example.Limits.desktop";
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Limits\nExec=" +
                         notingScript(folder.path(), "entry").string() + "\n");
    launcher->openApplication(entry, [](std::optional<std::string>) {});
    started.emplace_back("launched desktop entry", notedID(folder.path(), "entry"));

    for (const auto& [how, pid] : started) {
        ASSERT_GT(pid, 0) << how;
        ASSERT_TRUE(waitUntil([pid = pid] { return taskName(pid) == "sleep"; })) << how;
        // Asleep, past its start: until then it may hold the locale files it reads open for a moment.
        ASSERT_TRUE(waitUntilAsleep(pid)) << how;
        EXPECT_EQ(openFilesLimitOf(pid), raised.original.rlim_cur) << how;
        EXPECT_EQ(openDescriptorsOf(pid), (std::vector<int>{0, 1, 2})) << how;
    }
    ::close(leaky);
    for (std::size_t index = 1; index < started.size(); ++index) {
        ::kill(started[index].second, SIGKILL);
        ::waitpid(started[index].second, nullptr, 0); // reaped here when this program collects orphans
    }
}
