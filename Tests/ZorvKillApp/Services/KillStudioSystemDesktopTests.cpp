#include "Support/ProcessTreeSupport.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/KillStudioSystemDesktop.hpp"
#include "ZorvPlatform/FileManager.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <gtest/gtest.h>

using zorv::app::KillStudioSystemDesktop;
using zorv::testing::TemporaryFolder;

namespace zorv {
namespace {

TEST(KillStudioSystemDesktop, PanelsAndClipboardAnswerOnlyOnceTheAppInstallsThem) {
    KillStudioSystemDesktop desktop;
    KillStudioSystemDesktop::FileRequest request;
    request.proposedName = "zorvkill-history.csv";
    EXPECT_FALSE(desktop.chooseSaveLocation(request).has_value());
    EXPECT_FALSE(desktop.chooseOpenLocation(request).has_value());
    desktop.copyText("lost"); // nothing installed: nothing happens

    std::vector<std::string> copied;
    std::vector<std::string> asked;
    desktop.setPanels({[&](const KillStudioSystemDesktop::FileRequest& r) -> std::optional<std::filesystem::path> {
                           asked.push_back("save " + r.proposedName);
                           return "/tmp/out.csv";
                       },
                       [&](const KillStudioSystemDesktop::FileRequest&) -> std::optional<std::filesystem::path> {
                           asked.push_back("open");
                           return std::nullopt;
                       },
                       [&](const std::string& text) { copied.push_back(text); }});
    EXPECT_EQ(desktop.chooseSaveLocation(request), std::filesystem::path("/tmp/out.csv"));
    EXPECT_FALSE(desktop.chooseOpenLocation(request).has_value());
    desktop.copyText("4242");
    EXPECT_EQ(asked, (std::vector<std::string>{"save zorvkill-history.csv", "open"}));
    EXPECT_EQ(copied, std::vector<std::string>{"4242"});
}

// A desktop entry names the program its file says it starts: TryExec before Exec, a bare name as $PATH
// finds it, with the script for an interpreter. An empty or unreadable file, one without the main group,
// a program that is not there or an interpreter without a script names nothing.
TEST(KillStudioSystemDesktop, ADesktopEntryNamesTheProgramItsFileStarts) {
    TemporaryFolder folder;
    const auto programs = folder / "bin";
    testing::writeFile(programs / "editor", "#!/bin/sh\n");
    std::filesystem::permissions(programs / "editor", std::filesystem::perms::owner_all);
    testing::ScopedEnvironment environment;
    environment.set("PATH", programs.string() + ":/usr/bin:/bin");
    const std::string editor = std::filesystem::canonical(programs / "editor").string();
    const std::string python = std::filesystem::canonical("/usr/bin/python3").string();
    using Program = KillStudioSystemDesktop::EntryProgram;
    struct Case {
        std::string what;
        std::string text;
        std::optional<Program> program;
    };
    const std::vector<Case> cases = {
        {"empty", "", std::nullopt},
        {"no main group", "[Other Group]\nExec=editor\n", std::nullopt},
        {"no program", "[Desktop Entry]\nName=Editor\n", std::nullopt},
        {"a bare name on the path", "[Desktop Entry]\nExec=editor %F\n", Program{editor, std::nullopt}},
        {"a full path", "[Desktop Entry]\nExec=" + (programs / "editor").string() + "\n",
         Program{editor, std::nullopt}},
        {"TryExec first", "[Desktop Entry]\nTryExec=editor\nExec=/bin/false\n", Program{editor, std::nullopt}},
        {"a program that is not there", "[Desktop Entry]\nExec=no-such-program-here\n", std::nullopt},
        {"a script", "[Desktop Entry]\nExec=python3 /opt/backup/backup.py --daily\n",
         Program{python, "/opt/backup/backup.py"}},
        {"an interpreter alone", "[Desktop Entry]\nExec=python3 -c 'print(1)'\n", std::nullopt},
        {"after env and its variables", "[Desktop Entry]\nExec=env FOO=1 BAR='a b' editor %U\n",
         Program{editor, std::nullopt}},
        {"a script after env by its path", "[Desktop Entry]\nExec=/usr/bin/env LANG=C python3 /opt/b.py\n",
         Program{python, "/opt/b.py"}},
        {"env and nothing to start", "[Desktop Entry]\nExec=env FOO=1\n", std::nullopt},
    };
    KillStudioSystemDesktop desktop;
    for (const auto& c : cases) {
        const auto entry = folder / "app.desktop";
        testing::writeFile(entry, c.text);
        EXPECT_EQ(desktop.programOfEntry(entry), c.program) << c.what;
    }
    testing::writeFile(folder / "editor.txt", "[Desktop Entry]\nExec=editor\n");
    EXPECT_FALSE(desktop.programOfEntry(folder / "editor.txt").has_value()) << "not a desktop entry";
    EXPECT_FALSE(desktop.programOfEntry(folder / "missing.desktop").has_value());
}

} // namespace
} // namespace zorv

namespace zorv {
namespace {

// Programs that leave a mark when they run, on a PATH of the test's own.
// An application set up as the desktop's default for folders, as the opener would find it. Written where
// this test process's folders already are: GLib reads the base-directory variables once per process.
bool setUpFolderApplication(testing::ScopedEnvironment&, const std::filesystem::path&) {
    testing::writeFile(
        platform::paths::applicationSupport() / "applications/org.example.Files.desktop",
        "[Desktop Entry]\nType=Application\nName=Example Files\nExec=/bin/true %U\nMimeType=inode/directory;\n");
    testing::writeFile(platform::paths::configuration() / "mimeapps.list",
                       "[Default Applications]\ninode/directory=org.example.Files.desktop\n");
    // The entry names its program by its full path: GLib passes over an entry whose program is not on
    // PATH, and these tests set PATH to a folder of their own. It learns of new files from its monitors.
    return testing::waitUntil([] {
        const auto opener = platform::folderOpener();
        return opener && opener->name == "Example Files";
    });
}

struct FakePrograms {
    TemporaryFolder folder;
    std::filesystem::path marks = folder / "marks";

    // `then`: what the program does after leaving its mark (by default it ends with status 0).
    void add(const std::string& name, const std::string& then = "") {
        const auto program = folder / "bin" / name;
        testing::writeFile(program, "#!/bin/sh\necho \"" + name + " $*\" >> '" + marks.string() + "'\n" + then);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    std::string ran() const {
        std::string text;
        testing::waitUntil([this] {
            const auto contents = platform::files::read(marks);
            return contents && !contents->empty() && contents->back() == '\n';
        });
        if (auto contents = platform::files::read(marks)) {
            text = *contents;
        }
        return text;
    }
};

TEST(KillStudioSystemDesktop, StartupSettingsOpenTheFirstToolTheDesktopHasInOrder) {
    using Kind = app::KillStudioDesktop::OpenedStartupSettings::Kind;
    KillStudioSystemDesktop desktop;
    {
        FakePrograms programs;
        programs.add("gnome-control-center");
        programs.add("xfce4-session-settings");
        testing::ScopedEnvironment path;
        path.set("PATH", (programs.folder / "bin").string());
        // A startup tool comes before any settings application.
        EXPECT_EQ(desktop.openStartupSettings(),
                  (app::KillStudioDesktop::OpenedStartupSettings{Kind::startupTool, "xfce4-session-settings", {}}));
        EXPECT_EQ(programs.ran(), "xfce4-session-settings \n");
    }
    {
        FakePrograms programs;
        programs.add("systemsettings");
        testing::ScopedEnvironment path;
        path.set("PATH", (programs.folder / "bin").string());
        EXPECT_EQ(desktop.openStartupSettings().kind, Kind::startupTool);
        EXPECT_EQ(programs.ran(), "systemsettings kcm_autostart\n"); // straight to its autostart page
    }
    {
        FakePrograms programs;
        programs.add("gnome-control-center");
        testing::ScopedEnvironment path;
        path.set("PATH", (programs.folder / "bin").string());
        EXPECT_EQ(desktop.openStartupSettings(), (app::KillStudioDesktop::OpenedStartupSettings{
                                                     Kind::settingsApplication, "gnome-control-center", {}}));
    }
    {
        // Only xdg-open, with an application set up for folders: the autostart folder, made first, and
        // the toast's name of what opened it.
        FakePrograms programs;
        programs.add("xdg-open");
        testing::ScopedEnvironment path;
        path.set("PATH", (programs.folder / "bin").string());
        ASSERT_TRUE(setUpFolderApplication(path, programs.folder.path()));
        const auto opened = desktop.openStartupSettings();
        EXPECT_EQ(opened.kind, Kind::autostartFolder);
        EXPECT_EQ(opened.opener, "Example Files");
        EXPECT_TRUE(std::filesystem::is_directory(opened.name));
        EXPECT_EQ(programs.ran(), "xdg-open " + opened.name + "\n");
    }
}

TEST(KillStudioSystemDesktop, AFolderOpenerThatFindsNothingToOpenTheFolderWithOpensNothing) {
    using Kind = app::KillStudioDesktop::OpenedStartupSettings::Kind;
    KillStudioSystemDesktop desktop(std::chrono::milliseconds(3000));
    // Tests reach no bus or a private one, where no file manager answers either.
    testing::ScopedEnvironment environment;
    testing::TemporaryFolder applications;
    ASSERT_TRUE(setUpFolderApplication(environment, applications.path()));
    {
        // xdg-open on a machine without a file manager: "no method available", status 3.
        FakePrograms programs;
        programs.add("xdg-open", "echo \"xdg-open: no method available\" >&2\nexit 3\n");
        environment.set("PATH", (programs.folder / "bin").string());
        EXPECT_EQ(desktop.openStartupSettings(), app::KillStudioDesktop::OpenedStartupSettings{});
        EXPECT_NE(programs.ran().find("xdg-open "), std::string::npos); // it was asked, and said no
    }
    {
        // An opener that runs the folder's program in the foreground is still running after the wait.
        // The desktop waits for it on a pool of its own; going first, it asks the opener to end, and it
        // has ended (reaped, not left behind) by the time the desktop is gone.
        FakePrograms programs;
        const auto pidFile = programs.folder / "pid";
        programs.add("xdg-open", "echo $$ > '" + pidFile.string() + "'\nexec sleep 30\n");
        environment.set("PATH", (programs.folder / "bin").string() + ":/usr/bin:/bin");
        auto briefDesktop = std::make_unique<KillStudioSystemDesktop>(std::chrono::milliseconds(300));
        EXPECT_EQ(briefDesktop->openStartupSettings().kind, Kind::autostartFolder);
        ASSERT_TRUE(testing::waitUntil([&] { return platform::files::read(pidFile).value_or("").ends_with("\n"); }));
        const auto pid = platform::files::read(pidFile).value_or("");
        const auto began = std::chrono::steady_clock::now();
        briefDesktop.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
        EXPECT_FALSE(std::filesystem::exists("/proc/" + pid.substr(0, pid.size() - 1)));
    }
}

TEST(KillStudioSystemDesktop, WithNothingSetUpForFoldersTheOpenerIsNotAskedForTheAutostartFolder) {
    // The opener would fall back to a web browser: it is not asked, and nothing is said to have opened.
    KillStudioSystemDesktop desktop(std::chrono::milliseconds(3000));
    testing::ScopedEnvironment environment;
    TemporaryFolder empty;
    FakePrograms programs;
    programs.add("xdg-open");
    environment.set("PATH", (programs.folder / "bin").string());
    environment.set("XDG_DATA_DIRS", (empty / "none").string());
    environment.set("XDG_DATA_HOME", (empty / "none").string());
    environment.set("XDG_CONFIG_DIRS", (empty / "none").string());
    EXPECT_EQ(desktop.openStartupSettings(), app::KillStudioDesktop::OpenedStartupSettings{});
    EXPECT_EQ(programs.ran(), "");
}

} // namespace
} // namespace zorv
