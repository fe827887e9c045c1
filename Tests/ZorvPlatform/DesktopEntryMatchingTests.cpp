/*
 * Follows a running program from its windows and environment to the desktop entry that describes
 * it. Windows are folded into one owner per process, environment variables give launch hints, and
 * hints, executable path and window class are then weighed against a list of entries. Locale names
 * and the name used in place of an entry's are checked last. The inputs are literals and the tests
 * share no state.
 */
#include "ZorvPlatform/linux/DesktopEntryMatching.hpp"

#include <gtest/gtest.h>

using namespace zorv::platform;
using namespace zorv::platform::desktop;

TEST(DesktopEntryMatching, WindowsGroupByProcessAndAnyTaskbarWindowMakesARegularApp) {
    std::vector<ClientWindow> windows = {
        {1, 300, "tray", "Tray", "tray icon", false, false},
        {2, 200, "editor", "Editor", "notes.txt - Editor", true, true},
        {3, std::nullopt, "ghost", "Ghost", "no pid", true, true},
        {4, 300, "tray", "Tray", "main window", true, true},
        {5, 200, "editor", "Editor", "palette", false, true},
        {6, 400, "panel", "Panel", "", false, false},
    };
    // Window 3 has no process id and gives no owner. The order follows each process's first
    // window, so 300 stays ahead of 200.
    auto owners = groupByProcess(windows);
    ASSERT_EQ(owners.size(), 3u);
    // Title and names come from the process's first window, but a later one can raise the policy:
    // window 1 has both flags false, and window 4 makes 300 regular.
    EXPECT_EQ(owners[0], (WindowOwner{300, "tray", "Tray", "tray icon", ActivationPolicy::regular}));
    EXPECT_EQ(owners[1], (WindowOwner{200, "editor", "Editor", "notes.txt - Editor", ActivationPolicy::regular}));
    EXPECT_EQ(owners[2], (WindowOwner{400, "panel", "Panel", "", ActivationPolicy::accessory}));
}

TEST(DesktopEntryMatching, EntryIsFoundInTheHintOrder) {
    // The cases expect an index into this list, so moving an entry changes their expected numbers.
    const std::vector<DesktopEntry> entries = {
        {"by-exec.desktop", "/apps/by-exec.desktop", "", "/opt/tool/bin/tool", ""},
        {"by-tryexec.desktop", "/apps/by-tryexec.desktop", "", "env", "viewer"},
        {"org.example.Editor.desktop", "/apps/org.example.Editor.desktop", "", "editor", ""},
        {"wm.desktop", "/apps/wm.desktop", "EditorWindow", "other", ""},
        {"launched.desktop", "/apps/launched.desktop", "", "x", ""},
    };
    struct Case {
        const char* what;
        ProcessHints hints;
        const char* instance;
        const char* wmClass;
        std::optional<size_t> expected;
    };
    // The first case sets three clues against each other: the launch hint names entry 4, the
    // window class fits 3 and the executable fits 0. An absolute Exec is compared as a whole path,
    // so /usr/bin/tool does not match /opt/tool/bin/tool, while a bare "editor" matches
    // /usr/bin/editor.
    const std::vector<Case> cases = {
        {"launch hint wins", {"/apps/launched.desktop", std::nullopt, "/opt/tool/bin/tool"}, "x", "EditorWindow", 4},
        {"bamf hint", {std::nullopt, "/apps/launched.desktop", std::nullopt}, "", "", 4},
        {"hint naming no entry falls through",
         {"/elsewhere/a.desktop", std::nullopt, std::nullopt},
         "",
         "EditorWindow",
         3},
        {"StartupWMClass before file name", {}, "org.example.Editor", "EditorWindow", 3},
        {"StartupWMClass matches the instance too", {}, "EditorWindow", "Other", 3},
        {"file name ignoring case", {}, "x", "ORG.EXAMPLE.EDITOR", 2},
        {"StartupWMClass is exact", {}, "x", "editorwindow", std::nullopt},
        {"Exec path must be the same file", {std::nullopt, std::nullopt, "/opt/tool/bin/tool"}, "", "", 0},
        {"Exec path elsewhere", {std::nullopt, std::nullopt, "/usr/bin/tool"}, "", "", std::nullopt},
        {"bare Exec names the file", {std::nullopt, std::nullopt, "/usr/bin/editor"}, "", "", 2},
        {"TryExec", {std::nullopt, std::nullopt, "/usr/local/bin/viewer"}, "", "", 1},
        {"nothing fits", {std::nullopt, std::nullopt, "/usr/bin/unknown"}, "unknown", "Unknown", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matchDesktopEntry(entries, c.hints, c.instance, c.wmClass), c.expected) << c.what;
    }
}

TEST(DesktopEntryMatching, LaunchHintOnlyDescribesTheProcessItNames) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NULs that separate the variables; a plain literal would be
    // cut at the first one. BROKEN has no equals sign and must not disturb the others.
    const auto environ =
        "HOME=/home/u\0GIO_LAUNCHED_DESKTOP_FILE=/apps/term.desktop\0GIO_LAUNCHED_DESKTOP_FILE_PID=77\0"
        "BAMF_DESKTOP_FILE_HINT=/apps/bamf.desktop\0BROKEN\0"s;
    auto launched = hintsFromEnvironment(environ, 77);
    EXPECT_EQ(launched.launchedDesktopFile, "/apps/term.desktop");
    EXPECT_EQ(launched.bamfDesktopFileHint, "/apps/bamf.desktop");

    // A child of the launched terminal inherits its variables but is not the terminal.
    auto child = hintsFromEnvironment(environ, 78);
    EXPECT_FALSE(child.launchedDesktopFile);
    // The BAMF hint carries no process id to check, so the child keeps it.
    EXPECT_EQ(child.bamfDesktopFileHint, "/apps/bamf.desktop");

    // Without a PID variable the launch file is accepted for the process asked about, and a last
    // variable without a closing NUL is still read.
    EXPECT_EQ(hintsFromEnvironment("GIO_LAUNCHED_DESKTOP_FILE=/apps/a.desktop"s, 5).launchedDesktopFile,
              "/apps/a.desktop");
    EXPECT_FALSE(hintsFromEnvironment(""s, 5).launchedDesktopFile);
}

TEST(DesktopEntryMatching, LocalesAndFallbackNames) {
    EXPECT_EQ(desktopLocale("tr"), "tr");
    EXPECT_EQ(desktopLocale("pt-BR"), "pt_BR");
    // Chinese script tags become a region, not just a hyphen turned into an underscore.
    EXPECT_EQ(desktopLocale("zh-Hans"), "zh_CN");
    EXPECT_EQ(desktopLocale("zh-Hant"), "zh_TW");
    EXPECT_EQ(desktopLocale(""), "");

    // Each line empties one more field, showing the order: class, instance, title, then no name.
    EXPECT_EQ(fallbackName({1, "inst", "Class", "Title", ActivationPolicy::regular}), "Class");
    EXPECT_EQ(fallbackName({1, "inst", "", "Title", ActivationPolicy::regular}), "inst");
    EXPECT_EQ(fallbackName({1, "", "", "Title", ActivationPolicy::regular}), "Title");
    EXPECT_FALSE(fallbackName({1, "", "", "", ActivationPolicy::regular}));
}
