#include "ZorvKillApp/Views/AppDelegate/ZorvKillFileRequest.hpp"

#include "ZorvPlatform/DesktopEntry.hpp"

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
        {{"/tmp/a b", "../x"}, ZorvKillFileRequest{"OpenFiles", {"file:///tmp/a%20b", "file:///home/x"}}},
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
