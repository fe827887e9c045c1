#include "ZorvKillApp/Views/AppDelegate/ZorvKillFileRequest.hpp"

#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/DesktopEntry.hpp"

#include <QUrl>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using zorv::app::fileRequestFromArguments;
using zorv::app::ZorvKillFileRequest;

TEST(ZorvKillFileRequest, ReadsTheServiceAndTheFilesFromTheCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<ZorvKillFileRequest> expected;
    };
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{"report.txt"}, ZorvKillFileRequest{"OpenFiles", {"file:///home/ada/report.txt"}}},
        // A path that leads nowhere is never rewritten into one that leads somewhere.
        {{"/tmp/a b", "../x"}, ZorvKillFileRequest{"OpenFiles", {"file:///tmp/a%20b", "file:///home/ada/../x"}}},
        {{"--force-kill-apps", "/usr/share/applications/editor.desktop"},
         ZorvKillFileRequest{"ForceKillApps", {"file:///usr/share/applications/editor.desktop"}}},
        {{"--kill-locking-files", "file:///mnt/usb/notes.txt", "https://example.com/x"},
         ZorvKillFileRequest{"KillProcessesLockingFiles", {"file:///mnt/usb/notes.txt", "https://example.com/x"}}},
        {{"--force-kill-apps"}, std::nullopt},
        {{"--something-else", "report.txt"}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileRequestFromArguments(c.arguments, "/home/ada"), c.expected)
            << (c.arguments.empty() ? "(none)" : c.arguments.front());
    }
}

// A path's folder is walked as the kernel walks it: a link is followed before the ".." after it, so
// "a/lnk/../file" is the file beside the link's target and "x/root/.." (root a link to /) is the root
// itself, never "a/file" or "x" as text would have it.
TEST(ZorvKillFileRequest, PathsAreResolvedAsTheKernelResolvesThem) {
    zorv::testing::TemporaryFolder folder;
    const auto root = std::filesystem::canonical(folder.path());
    std::filesystem::create_directories(root / "a");
    std::filesystem::create_directories(root / "b" / "sub");
    std::filesystem::create_directories(root / "x");
    zorv::testing::writeFile(root / "a" / "file", "a");
    zorv::testing::writeFile(root / "b" / "file", "b");
    std::filesystem::create_directory_symlink(root / "b" / "sub", root / "a" / "lnk");
    std::filesystem::create_directory_symlink("/", root / "x" / "root");
    const auto uri = [](const std::filesystem::path& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString();
    };
    struct Case {
        std::string argument;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"lnk/../file", uri(root / "b" / "file")},
        {(root / "a" / "lnk" / ".." / "file").string(), uri(root / "b" / "file")},
        {"../x/root/..", "file:///"},
        {"./file", uri(root / "a" / "file")},
        {"lnk", uri(root / "a" / "lnk")}, // the last name is the one given, link or not
    };
    for (const auto& c : cases) {
        const auto request = fileRequestFromArguments({"--kill-locking-files", c.argument}, root / "a");
        ASSERT_TRUE(request.has_value()) << c.argument;
        EXPECT_EQ(request->uris, std::vector<std::string>{c.expected}) << c.argument;
    }
}

TEST(ZorvKillFileRequest, TheDesktopEntryAsksForWhatTheCommandLineReads) {
    const auto entryFile =
        std::filesystem::path(ZORV_SOURCE_RESOURCE_DIR) / "applications/com.vantorel.ZorvKill.desktop";
    std::ifstream stream(entryFile);
    ASSERT_TRUE(stream.good()) << entryFile;
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const auto entry = zorv::platform::desktop::parseEntry(text);
    EXPECT_EQ(entry.command, std::vector<std::string>{"ZorvKill"});
    EXPECT_NE(text.find("Exec=ZorvKill %F\n"), std::string::npos);
    // It is offered for what it opens: apps' desktop entries and programs (whose force-kill it offers). It
    // claims no catch-all type, so it never becomes the handler of every folder or binary file, and has no
    // actions: desktop actions are started without the selected files.
    EXPECT_NE(text.find("\nMimeType=application/x-desktop;application/x-executable;application/x-pie-executable;\n"),
              std::string::npos);
    for (const char* absent : {"application/octet-stream", "inode/directory", "Actions="}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }
    // The options a file manager's own custom actions or a shell may pass are still the ones the app reads.
    EXPECT_EQ(fileRequestFromArguments({"--force-kill-apps", "/a"}, "/")->method, "ForceKillApps");
    EXPECT_EQ(fileRequestFromArguments({"--kill-locking-files", "/a"}, "/")->method, "KillProcessesLockingFiles");
}
