/*
 * Checks the text of autostart desktop entries: how a command becomes an Exec value, and how an
 * entry is switched on and off. Quoting is tested against fixed strings and then by letting GLib
 * read a written entry back into arguments. Switching works on plain text, so those tests compare
 * whole entries to show that other lines and groups survive.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/Autostart.hpp"

#include <glib.h>
#include <gtest/gtest.h>

using namespace zorv::platform;

TEST(Autostart, ExecValuesQuoteReservedCharactersAndThenEscapeTheString) {
    // Two layers apply in turn. Quoting turns $HOME into "\$HOME", and escaping the string then
    // doubles the backslash to "\\$HOME"; a\b becomes "a\\b" and then "a\\\\b". A percent sign is
    // doubled without needing quotes, and an empty argument must be quoted or it would vanish.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"/usr/bin/tool", "--flag"}, "/usr/bin/tool --flag"},
        {{"/opt/My App/run"}, R"("/opt/My App/run")"},
        {{"/bin/x", ""}, R"(/bin/x "")"},
        {{"50%"}, "50%%"},
        {{"it's"}, R"("it's")"},
        {{R"(a"b)"}, R"("a\\"b")"},
        {{"$HOME"}, R"("\\$HOME")"},
        {{"`id`"}, R"("\\`id\\`")"},
        {{R"(a\b)"}, R"("a\\\\b")"},
        {{"two\nlines"}, R"("two\nlines")"},
        {{"x;rm -rf ~"}, R"("x;rm -rf ~")"},
    };
    for (const auto& [command, expected] : cases) {
        EXPECT_EQ(autostart::execValue(command), expected) << command.front();
    }
}

TEST(Autostart, AnEntryReadsBackAsTheSameArgumentsThroughGLib) {
    zorv::testing::TemporaryFolder folder;
    const std::vector<std::string> command{"/opt/Odd App/bin/run", "it's",    R"(say "hi")", "$HOME",
                                           "back\\slash",          "`uname`", "tab\there",   "semi;colon",
                                           "two\nlines",           ""};
    const auto file = folder / "odd.desktop";
    zorv::testing::writeFile(file, autostart::applicationEntry("Odd\\Name", command));

    GKeyFile* keyFile = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(keyFile, file.c_str(), G_KEY_FILE_NONE, nullptr));
    gchar* name = g_key_file_get_string(keyFile, "Desktop Entry", "Name", nullptr);
    gchar* exec = g_key_file_get_string(keyFile, "Desktop Entry", "Exec", nullptr);
    ASSERT_NE(exec, nullptr);
    EXPECT_STREQ(name, "Odd\\Name");
    gchar** argv = nullptr;
    // The layers come off in reverse: g_key_file_get_string has undone the string escapes, and
    // this undoes the quoting. It does not turn %% back into %, so the command above holds no
    // percent sign.
    ASSERT_TRUE(g_shell_parse_argv(exec, nullptr, &argv, nullptr)) << exec;
    std::vector<std::string> parsed(argv, argv + g_strv_length(argv));
    EXPECT_EQ(parsed, command);
    g_strfreev(argv);
    g_free(exec);
    g_free(name);
    g_key_file_free(keyFile);
}

TEST(Autostart, SwitchingAnEntryKeepsEveryOtherLine) {
    const std::string entry = "# comment\n[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\n"
                              "X-GNOME-Autostart-enabled=true\n\n[Desktop Action New]\nHidden=x\nExec=tool --new\n";
    // The existing X-GNOME-Autostart-enabled line changes in place, while the missing Hidden line
    // is added at the end of the main group, after its blank line. Hidden=x belongs to another
    // group and stays.
    const auto off = autostart::withEnabled(entry, false);
    EXPECT_EQ(off, "# comment\n[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\n"
                   "X-GNOME-Autostart-enabled=false\n\nHidden=true\n[Desktop Action New]\nHidden=x\nExec=tool --new\n");
    EXPECT_FALSE(autostart::isEnabled(off));
    // Switching back on does not restore the first text: the added line stays as Hidden=false.
    const auto on = autostart::withEnabled(off, true);
    EXPECT_TRUE(autostart::isEnabled(on));
    EXPECT_NE(on.find("[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\nX-GNOME-Autostart-enabled=true\n\n"
                      "Hidden=false\n[Desktop Action New]\nHidden=x\n"),
              std::string::npos)
        << on;

    // An existing Hidden line is replaced where it stands; a text without the group gets one.
    EXPECT_EQ(autostart::withEnabled("[Desktop Entry]\nHidden = false\nName=A\n", false),
              "[Desktop Entry]\nHidden=true\nName=A\n");
    EXPECT_EQ(autostart::withEnabled("", false), "[Desktop Entry]\nHidden=true\n");

    // An entry with neither key counts as enabled, and Hidden in another group has no say. Either
    // key in the main group is enough to disable it.
    EXPECT_TRUE(autostart::isEnabled("[Desktop Entry]\nName=A\n"));
    EXPECT_TRUE(autostart::isEnabled("[Desktop Entry]\nName=A\n[Other]\nHidden=true\n"));
    EXPECT_FALSE(autostart::isEnabled("[Desktop Entry]\nHidden=true\n"));
    EXPECT_FALSE(autostart::isEnabled("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n"));
}
