#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/ExecutableIdentity.hpp"
#include "ZorvPlatform/PathResolution.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zorv::platform;
using zorv::testing::StartedProcesses;
using zorv::testing::TemporaryFolder;

namespace {

// A copy of `program` named `name` in `folder`, runnable; its resolved path.
std::string copyOf(const std::string& program, const TemporaryFolder& folder, const std::string& name) {
    const auto copy = folder / name;
    std::filesystem::copy_file(program, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
    return files::resolvedPath(copy.string()).value_or("");
}

} // namespace

// A process whose first thread has ended has no executable link of its own any more, even for root; a
// thread that still runs tells which file it runs.
TEST(ExecutableIdentity, AProcessWhoseFirstThreadEndedIsKnownByTheFileItsThreadsRun) {
    TemporaryFolder folder;
    const auto helper = copyOf(ZORV_STATE_HELPER, folder, "sshd");
    StartedProcesses processes;
    const auto pid = processes.start(helper, {"leader-exit"});
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::processStateLetter(pid) == 'Z'; }));
    char link[64];
    EXPECT_LT(::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), link, sizeof link), 0);

    const auto executable = runningExecutable(pid);
    ASSERT_TRUE(executable.has_value());
    EXPECT_EQ(executable->path, helper);
    EXPECT_FALSE(executable->deleted);
    EXPECT_EQ(executable->identity, files::identityOf(helper));
    EXPECT_TRUE(isFileAtItsPath(*executable));
    EXPECT_TRUE(processRunsExecutable(pid, helper));
    EXPECT_FALSE(processRunsExecutable(pid, ZORV_STATE_HELPER)); // the same bytes, another file
    EXPECT_FALSE(processRunsExecutable(-1, helper));
}

// A process that has ended and waits for its parent runs nothing: no thread of it is left to ask.
TEST(ExecutableIdentity, AnEndedProcessWaitingForItsParentRunsNothing) {
    StartedProcesses processes;
    const auto pid = processes.start("/bin/true");
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::processStateLetter(pid) == 'Z'; }));

    EXPECT_FALSE(runningExecutable(pid).has_value());
    EXPECT_FALSE(processRunsExecutable(pid, "/bin/true"));
}

// A program bound over a path in a mount namespace of its own runs under that path: the kernel's link
// names the path, but the file is the program bound there, not the one the path leads to here.
TEST(ExecutableIdentity, AProgramBoundOverAPathIsNotTheFileThePathLeadsTo) {
    if (::geteuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0) {
        GTEST_SKIP() << "no mount namespace of the test's own here";
    }
    TemporaryFolder folder;
    const auto payload = copyOf("/bin/sleep", folder, "payload");
    const auto listed = copyOf("/bin/true", folder, "listed");
    StartedProcesses processes;
    const auto pid = processes.start(
        "/usr/bin/unshare", {"-m", "/bin/sh", "-c", "mount --bind \"$0\" \"$1\" && exec \"$1\" 300", payload, listed});
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::taskName(pid) == "listed"; }));

    const auto executable = runningExecutable(pid);
    ASSERT_TRUE(executable.has_value());
    EXPECT_EQ(executable->path, listed);
    EXPECT_EQ(executable->identity, files::identityOf(payload));
    EXPECT_FALSE(isFileAtItsPath(*executable));
    EXPECT_FALSE(processRunsExecutable(pid, listed));
    EXPECT_TRUE(processRunsExecutable(pid, payload));
}
