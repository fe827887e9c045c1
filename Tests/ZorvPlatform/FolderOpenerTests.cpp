#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/FileManager.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::testing;

// The application for folders is the desktop's default for inode/directory, named as its entry names
// it; a web browser set up for folders is told apart. (GIO reads the files once per process, so one
// arrangement per test.)
TEST(FolderOpener, NamesTheDesktopsApplicationForFoldersAndTellsABrowserApart) {
    TemporaryFolder root;
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", (root / "data").string());
    environment.set("XDG_DATA_DIRS", (root / "system").string());
    environment.set("XDG_CONFIG_HOME", (root / "config").string());
    environment.set("XDG_CONFIG_DIRS", (root / "system-config").string());
    environment.set("XDG_CURRENT_DESKTOP", "X-Test");
    writeFile(root / "data/applications/org.example.Browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Example Browser\nExec=true %u\n"
              "MimeType=inode/directory;text/html;\nCategories=Network;WebBrowser;\n");
    writeFile(root / "config/mimeapps.list", "[Default Applications]\ninode/directory=org.example.Browser.desktop\n");

    const auto opener = platform::folderOpener();
    ASSERT_TRUE(opener.has_value());
    EXPECT_EQ(opener->id, "org.example.Browser.desktop");
    EXPECT_EQ(opener->name, "Example Browser");
    EXPECT_TRUE(opener->isWebBrowser);
}

TEST(FolderOpener, NoneWhenNothingOpensFolders) {
    TemporaryFolder root;
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", (root / "data").string());
    environment.set("XDG_DATA_DIRS", (root / "system").string());
    environment.set("XDG_CONFIG_HOME", (root / "config").string());
    environment.set("XDG_CONFIG_DIRS", (root / "system-config").string());
    writeFile(root / "data/applications/org.example.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=true %f\nMimeType=text/plain;\n");
    EXPECT_EQ(platform::folderOpener(), std::nullopt);
}
