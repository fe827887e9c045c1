/*
 * Exercises the inspector that gathers what can be learned about one process. The first tests feed
 * its parsers fixed lsof text and desktop entries. The next ones call inspect, which joins a
 * snapshot of processes, a map of diagnostic files and what the running system tells; a path to a
 * missing lsof keeps ports and open files out of those results. The last test lets the real lsof
 * look at the test program itself while it holds a listening socket and an open file.
 */
#include "LoopbackListener.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/ProcessInspectorService.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/ProcessDetails.hpp"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace zorv;
using zorv::testing::fixture;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;

namespace {

// Fills the entry directly, without ProcessEntry::make; the memory figure matters only where
// children are put in order.
ProcessEntry entry(std::int32_t pid, std::int32_t ppid, std::string name, std::int64_t memory = 0) {
    ProcessEntry e;
    e.pid = pid;
    e.ppid = ppid;
    e.name = std::move(name);
    e.memoryBytes = memory;
    return e;
}

// A process id no system hands out (above the largest pid_max), so nothing can be read about it.
constexpr std::int32_t absentPID = 2147483000;

} // namespace

TEST(ProcessInspectorService, ParsesSocketLinesOncePerBinding) {
    const auto bindings = ProcessInspectorService::parseLsofPortOutput(fixture("lsof/inspector-ports.txt"));
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_EQ(bindings[0], ProcessPortBinding("TCP", "*:7000", "LISTEN"));
    // The id joins protocol, endpoint and state with dashes. A UDP socket has no state, so its id
    // ends in a bare dash.
    EXPECT_EQ(bindings[0].id, "TCP-*:7000-LISTEN");
    EXPECT_EQ(bindings[1].id, "UDP-*:5353-");
    EXPECT_EQ(bindings[2], ProcessPortBinding("TCP", "127.0.0.1:7000->127.0.0.1:50000", "ESTABLISHED"));
}

TEST(ProcessInspectorService, OpenFilesSampleKeepsTheProcessesOwnFiles) {
    const auto sample = ProcessInspectorService::parseOpenFilesOutput(fixture("lsof/open-files.txt"), 24);
    // The two folders and file01 to file22 make 24 paths, the same number that is passed to the
    // parser.
    std::vector<std::string> expected = {"/home/me/project", "/"};
    for (int index = 1; index <= 22; ++index) {
        expected.push_back("/home/me/project/file" + std::string(index < 10 ? "0" : "") + std::to_string(index) +
                           ".txt");
    }
    // No devices, no loader mappings (program text, libraries, mapped files), file01 once.
    EXPECT_EQ(sample, expected);
}

TEST(ProcessInspectorService, HolderListTakesEachRealProcessOnce) {
    // Traced through: 512 appears twice and is kept once, 1, 0 and -4 are no usable ids, abc is no
    // number, +80 reads as 80, and blank lines are skipped. The order of first appearance stays.
    EXPECT_EQ(ProcessInspectorService::parseHolderOutput(" 512\n512\n1\nabc\n77\n0\n-4\n+80\n\n"),
              (std::vector<std::int32_t>{512, 77, 80}));
}

TEST(ProcessInspectorService, BundleVersionComesOnlyFromKeysThatNameTheAppsVersion) {
    TemporaryFolder folder;
    // In a desktop entry the plain Version key gives the version of the entry format, not of the
    // application, so 1.5 alone yields nothing. A value of blanks counts as no value.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"Version=1.5\nX-AppImage-Version=2.3.1\n", "2.3.1"},
        {"Version=1.0\nX-GNOME-Bugzilla-Version=45.2\n", "45.2"},
        {"Version=1.5\n", std::nullopt},
        {"X-Desktop-File-Install-Version=0.26\n", std::nullopt},
        {"X-AppImage-Version=  \n", std::nullopt},
    };
    for (const auto& [keys, version] : cases) {
        const auto file = folder / "app.desktop";
        writeFile(file, "[Desktop Entry]\nType=Application\nName=App\nExec=app\n" + keys);
        EXPECT_EQ(ProcessInspectorService::bundleVersionFromDesktopEntry(file), version) << keys;
    }
    // The key counts only inside the Desktop Entry group, and a file that does not exist gives no
    // version instead of an error.
    writeFile(folder / "other-group.desktop", "[Desktop Action new]\nX-AppImage-Version=9\n");
    EXPECT_EQ(ProcessInspectorService::bundleVersionFromDesktopEntry(folder / "other-group.desktop"), std::nullopt);
    EXPECT_EQ(ProcessInspectorService::bundleVersionFromDesktopEntry(folder / "missing.desktop"), std::nullopt);
}

TEST(ProcessInspectorService, InspectRelatesTheProcessToItsSnapshot) {
    TemporaryFolder folder;
    writeFile(folder / "editor-bin", std::string(1234, 'x'));
    writeFile(folder / "Editor.desktop", "[Desktop Entry]\nName=Editor\nX-AppImage-Version=3.1\n");

    // Parent 40 is not in the snapshot below, which is why parentEntry stays empty in the first
    // round.
    ProcessEntry process = entry(absentPID, 40, "Editor");
    process.executablePath = (folder / "editor-bin").string();
    process.bundlePath = (folder / "Editor.desktop").string();
    // Three entries name the process as their parent. They come back by memory, 90 before the two
    // with 10, while the stranger is left out despite having the most memory.
    const std::vector<ProcessEntry> all = {entry(absentPID, 40, "Editor"), entry(500, absentPID, "small", 10),
                                           entry(501, absentPID, "big", 90), entry(502, absentPID, "tie", 10),
                                           entry(503, 1, "stranger", 999)};
    // Files are looked up under the lower-case process name and under the executable's file name.
    // Here a.ips is filed under both and must appear once, and the merged list comes back sorted.
    const std::map<std::string, std::vector<std::string>> diagnostics = {
        {"editor", {"/reports/b.ips", "/reports/a.ips"}},
        {"editor-bin", {"/reports/a.ips", "/reports/c.ips"}},
        {"Editor", {"/reports/never.ips"}}, // keys are lower case
    };

    // No lsof: what needs it comes back empty, the rest still fills in.
    const auto detail = ProcessInspectorService(folder / "no-lsof").inspect(process, all, diagnostics);
    EXPECT_EQ(detail.pid, absentPID);
    EXPECT_EQ(detail.commandLine, process.executablePath); // nothing readable about the process itself
    EXPECT_EQ(detail.workingDirectory, std::nullopt);
    EXPECT_TRUE(detail.openPorts.empty());
    EXPECT_TRUE(detail.openFilesSample.empty());
    EXPECT_EQ(detail.parentEntry, std::nullopt);
    std::vector<std::string> children;
    for (const auto& child : detail.childEntries) {
        children.push_back(child.name);
    }
    EXPECT_EQ(children, (std::vector<std::string>{"big", "small", "tie"}));
    EXPECT_EQ(detail.recentDiagnosticFiles,
              (std::vector<std::string>{"/reports/a.ips", "/reports/b.ips", "/reports/c.ips"}));
    EXPECT_EQ(detail.bundleVersion, "3.1");
    EXPECT_EQ(detail.binarySizeBytes, 1234);

    // Now the parent is in the snapshot, but both paths are gone: without a desktop entry there is
    // no version, and without an executable path there is neither a size nor a fallback for the
    // command line.
    process.ppid = 501;
    process.bundlePath.reset();
    process.executablePath.clear();
    const auto second = ProcessInspectorService(folder / "no-lsof").inspect(process, all, {});
    ASSERT_TRUE(second.parentEntry.has_value());
    EXPECT_EQ(second.parentEntry->name, "big");
    EXPECT_EQ(second.bundleVersion, std::nullopt);
    EXPECT_EQ(second.binarySizeBytes, std::nullopt);
    EXPECT_EQ(second.commandLine, "");
}

TEST(ProcessInspectorService, ReadsCommandLineAndWorkingFolderOfAChild) {
    TemporaryFolder folder;
    platform::ChildProcessOptions options;
    options.executable = "/bin/sleep";
    options.arguments = {"30"};
    options.workingDirectory = folder.path();
    const auto child = platform::ChildProcess::spawn(options);
    // The kernel lays out the new program's arguments a moment after the start returns.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // An unreadable command line counts as empty and is tried again. After five seconds the loop
    // gives up and the checks below report the failure.
    while (platform::process::commandLine(child->pid()).value_or("").empty() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    ProcessEntry process = entry(child->pid(), ::getpid(), "sleep");
    process.executablePath = "/bin/sleep";
    // With an empty snapshot and no diagnostics, the command line and folder can only come from
    // the running child. The argument 30 proves it, since the executable path alone lacks it.
    const auto detail = ProcessInspectorService(folder / "no-lsof").inspect(process, {}, {});
    EXPECT_EQ(detail.commandLine, "/bin/sleep 30");
    EXPECT_EQ(detail.workingDirectory, folder.path().string());
    // The child would sleep for 30 seconds; it is ended and then waited for, so that it does not
    // stay behind as a zombie.
    child->terminate();
    child->wait();
}

TEST(ProcessInspectorService, InspectsItsOwnProcess) {
    if (!platform::isExecutableFile(platform::tools::lsofExecutable())) {
        GTEST_SKIP() << "lsof is not installed";
    }
    // The socket must stay open until inspect has run, so the listener lives to the end of the
    // test.
    zorv::testing::LoopbackListener listener;
    ASSERT_GT(listener.port(), 0);
    const std::string endpoint = "127.0.0.1:" + std::to_string(listener.port());

    TemporaryFolder folder;
    const auto file = folder / "notes.txt";
    writeFile(file, "data");
    // Both the open files sample and the holder queries depend on this descriptor, so it is closed
    // only after the last of them.
    const int descriptor = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);

    const auto ownExecutable = std::filesystem::read_symlink("/proc/self/exe");
    ProcessEntry self = entry(::getpid(), ::getppid(), "self");
    self.executablePath = ownExecutable.string();
    const ProcessInspectorService inspector;
    const auto detail = inspector.inspect(self, {self}, {});

    EXPECT_EQ(detail.workingDirectory, std::filesystem::current_path().string());
    EXPECT_NE(
        std::find(detail.openPorts.begin(), detail.openPorts.end(), ProcessPortBinding("TCP", endpoint, "LISTEN")),
        detail.openPorts.end());
    EXPECT_NE(std::find(detail.openFilesSample.begin(), detail.openFilesSample.end(), file.string()),
              detail.openFilesSample.end());
    // Libraries and the program's own text are mapped into this process too, but they are not
    // files it opened for its work and must not fill the sample.
    for (const auto& path : detail.openFilesSample) {
        EXPECT_EQ(path.find(".so"), std::string::npos) << path;
        EXPECT_NE(path, ownExecutable.string());
    }
    EXPECT_EQ(detail.binarySizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(ownExecutable)));

    // This program's own descriptor is a hold only when asked for another process.
    EXPECT_TRUE(inspector.processesLockingPath(file.string()).empty());
    // The family passed here is built around process 0 instead of this program, so the test's own
    // id is no longer left out of the answer.
    const auto holders =
        inspector.processesLockingPath(file.string(), OwnProcessFamily(0, platform::process::lineageOf));
    EXPECT_EQ(holders, std::vector<std::int32_t>{::getpid()});

    ::close(descriptor);
}
