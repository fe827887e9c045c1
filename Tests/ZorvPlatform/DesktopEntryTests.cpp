/*
 * Checks how desktop entry text becomes a parsed entry, how one key is looked up, and which icon
 * folders follow from the environment. Parsing and lookup work on text, taken from fixtures or
 * written inline. The folder test instead sets HOME and the XDG variables before each call, since
 * the result depends on them.
 */
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/DesktopEntry.hpp"

#include <gtest/gtest.h>

using namespace zorv::platform;
using zorv::testing::fixture;

namespace {

std::string session(const std::string& name) {
    return fixture("StartupItems/session/" + name);
}

} // namespace

TEST(DesktopEntry, ReadsTheMainGroupOfAnEntry) {
    auto editor = desktop::parseEntry(session("editor.desktop"));
    EXPECT_EQ(editor.type, "Application");
    EXPECT_EQ(editor.name, "Editor"); // not the translated name, not the action's
    EXPECT_EQ(editor.command, (std::vector<std::string>{"editor", "--minimized"}));
    EXPECT_TRUE(editor.autostartEnabled);
    EXPECT_FALSE(editor.hidden);
    EXPECT_TRUE(editor.isEnabled());

    auto sync = desktop::parseEntry(session("sync.desktop"));
    EXPECT_EQ(sync.name, std::nullopt);
    // The path with a space stays one argument, and a missing name is nullopt, not an empty text.
    EXPECT_EQ(sync.command, (std::vector<std::string>{"/opt/Example Sync/bin/sync", "--daemon", "--title=100%"}));
    EXPECT_FALSE(sync.autostartEnabled);
    EXPECT_FALSE(sync.isEnabled());
    EXPECT_TRUE(desktop::parseEntry(session("tray-hidden.desktop")).hidden);
    EXPECT_EQ(desktop::parseEntry("[Other]\nName=x\nExec=y\n"), desktop::Entry{});
    // Exec is unescaped twice: the text holds \\" inside the quotes, the value rules make it \",
    // and the quoting rules leave a plain quote. The %f is dropped, and the carriage returns do
    // not reach the values.
    auto escaped =
        desktop::parseEntry("[Desktop Entry]\r\nExec=\"/opt/a\\\\\"b/run\" --x=\\$HOME %f\r\nName=A\\sB\r\n");
    EXPECT_EQ(escaped.command, (std::vector<std::string>{"/opt/a\"b/run", "--x=$HOME"}));
    EXPECT_EQ(escaped.name, "A B");
}

TEST(DesktopEntry, ValuesOfOneKey) {
    const std::string text = "[Desktop Entry]\nName=First\nComment = two\\twords \nName[de]=Erste\n"
                             "[Desktop Action new]\nName=Action\n[Desktop Entry]\nName=Last\n";
    EXPECT_EQ(desktop::entryTextValue(text, "Name"), "Last"); // a later key wins, other groups do not count
    // Blanks around the equals sign and at the line's end are trimmed, and the written \t becomes
    // a tab.
    EXPECT_EQ(desktop::entryTextValue(text, "Comment"), "two\twords");
    EXPECT_EQ(desktop::entryTextValue(text, "Icon"), std::nullopt);
    // A key before any group header belongs to no group.
    EXPECT_EQ(desktop::entryTextValue("Name=Outside\n", "Name"), std::nullopt);
}

TEST(DesktopEntry, IconThemeFoldersFollowTheBaseDirectories) {
    zorv::testing::ScopedEnvironment environment;
    environment.set("HOME", "/home/ada");
    environment.set("XDG_DATA_HOME", "/home/ada/data");
    struct Case {
        std::optional<std::string> dataDirs;
        std::vector<std::filesystem::path> expected;
    };
    // An empty XDG_DATA_DIRS counts as unset and gives the two default folders. In the last case
    // the relative and the empty part are skipped, leaving /opt/share and /srv/share in their
    // order.
    const std::vector<Case> cases = {
        {std::nullopt, {"/home/ada/.icons", "/home/ada/data/icons", "/usr/local/share/icons", "/usr/share/icons"}},
        {"", {"/home/ada/.icons", "/home/ada/data/icons", "/usr/local/share/icons", "/usr/share/icons"}},
        {"/opt/share:relative::/srv/share",
         {"/home/ada/.icons", "/home/ada/data/icons", "/opt/share/icons", "/srv/share/icons"}},
    };
    for (const auto& c : cases) {
        environment.set("XDG_DATA_DIRS", c.dataDirs);
        EXPECT_EQ(zorv::platform::desktop::iconThemeFolders(), c.expected) << c.dataDirs.value_or("(unset)");
    }
}
