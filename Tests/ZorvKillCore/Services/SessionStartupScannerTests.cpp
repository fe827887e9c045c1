/*
 * Runs the startup scanner over a temporary folder tree laid out like a Linux desktop's autostart
 * and systemd folders, and checks which entries are listed, in what state and in what order.
 * SessionTree writes the files and links and records their places in Locations, which a test may
 * adjust before it builds the scanner or the service. Enabled states come from the links on disk
 * while systemctl is absent or gives no answer, and from its output where a fake tool runner
 * supplies it. Files that cannot be read are collected in a separate list.
 */
#include "ZorvKillCore/Services/SessionStartupScanner.hpp"
#include "ZorvKillCore/Services/StartupItemsService.hpp"

#include "Support/TestEnvironment.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zorv;
using zorv::testing::fixture;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// Returns the fixture's text, not its path: callers write it into the tree or hand it out as a
// tool's output.
std::string session(const std::string& name) {
    return fixture("StartupItems/session/" + name);
}

// A machine in a folder: the user's and the system's autostart entries and unit folders, with the
// links that enable, mask and alias units.
struct SessionTree {
    TemporaryFolder root;
    SessionStartupScanner::Locations locations;

    SessionTree() {
        const auto& r = root.path();
        locations.userAutostart = r / "config/autostart";
        // Both folders hold org.example.Sync.desktop, and the scan is expected to list just the
        // copy in the first one.
        locations.globalAutostart = {r / "xdg/autostart", r / "xdg2/autostart"};
        locations.userUnits = r / "config/systemd/user";
        locations.globalUserUnits = {r / "etc/systemd/user", r / "usr/lib/systemd/user"};
        // A file in etc hides one of the same name in usr/lib. That is how the /dev/null link for
        // masked.service takes the unit out of the list, even though a wants link names it.
        locations.systemUnits = {r / "etc/systemd/system", r / "usr/lib/systemd/system"};
        // No file is created here, so a scan falls back to the links unless a test puts another
        // path in its place.
        locations.systemctl = r / "no-systemctl";
        // The first folder does not exist, so the search for "editor" has to pass over it and go
        // on to the second.
        locations.executableSearchPath = {r / "missing-bin", r / "bin"};

        writeFile(r / "bin/editor", "#!/bin/sh\n");
        fs::permissions(r / "bin/editor", fs::perms::owner_all);

        writeFile(locations.userAutostart / "editor.desktop", session("editor.desktop"));
        writeFile(locations.userAutostart / "tray.desktop", session("tray-hidden.desktop"));
        // Same text as editor.desktop, so the leading dot is the one thing that keeps it out of
        // the expected list.
        writeFile(locations.userAutostart / ".hidden.desktop", session("editor.desktop"));
        // Shares its file name with the user's tray.desktop, which wins: the scan lists one tray
        // entry, with the user's path and state.
        writeFile(r / "xdg/autostart/tray.desktop", session("tray-global.desktop"));
        writeFile(r / "xdg/autostart/org.example.Sync.desktop", session("sync.desktop"));
        writeFile(r / "xdg/autostart/link.desktop", session("link.desktop"));
        writeFile(r / "xdg2/autostart/org.example.Sync.desktop", session("tray-global.desktop"));

        writeFile(locations.userUnits / "backup.service", session("backup.service"));
        writeFile(locations.userUnits / "notes.service", session("notes.service"));
        // Has no link, just like notes.service, yet it is not listed while notes.service appears
        // as disabled: a unit that cannot be enabled has no state to show or switch.
        writeFile(locations.userUnits / "static.service", session("static.service"));
        // The "@" before the suffix marks a systemd template, which cannot start without an
        // instance name, so it is not expected in the list.
        writeFile(locations.userUnits / "job@.service", session("backup.service"));
        // A relative target is resolved from the link's own folder, so this leads from
        // default.target.wants back up to backup.service. The link is what makes the unit enabled.
        link("../backup.service", locations.userUnits / "default.target.wants/backup.service");
        writeFile(r / "usr/lib/systemd/user/audio.service", session("audio.service"));
        writeFile(r / "usr/lib/systemd/user/notes.service", session("audio.service")); // hidden by the user's
        writeFile(r / "usr/lib/systemd/user/static.service", session("static.service"));
        // The absolute target points at the real machine's root, not into this tree. The unit must
        // still count as enabled, so the scan cannot depend on following the link to the file
        // written above.
        link("/usr/lib/systemd/user/audio.service", r / "etc/systemd/user/default.target.wants/audio.service");

        writeFile(r / "usr/lib/systemd/system/sshd.service", session("sshd.service"));
        // Same text as sshd.service but no link to switch it on. A user's unit in that state is
        // listed as disabled; a machine's unit is left out.
        writeFile(r / "usr/lib/systemd/system/cron.service", session("sshd.service"));
        writeFile(r / "usr/lib/systemd/system/journal.service", session("static.service"));
        writeFile(r / "usr/lib/systemd/system/masked.service", session("sshd.service"));
        // Resolves to etc/systemd/system/sshd.service, which does not exist, as the unit lies in
        // usr/lib. It still enables sshd.service by name.
        link("../sshd.service", r / "etc/systemd/system/multi-user.target.wants/sshd.service");
        link("../masked.service", r / "etc/systemd/system/multi-user.target.wants/masked.service");
        link("/dev/null", r / "etc/systemd/system/masked.service");
        // Three steps up from etc/systemd/system is the root of the tree, so this link does reach
        // the unit. The alias must not become a second item: the scan lists sshd.service once,
        // under its usr/lib path.
        link("../../../usr/lib/systemd/system/sshd.service", r / "etc/systemd/system/dbus-org.example.alias.service");
        // A vendor's own link does not make a unit enabled.
        link("../journal.service", r / "usr/lib/systemd/system/sysinit.target.wants/journal.service");
    }

    // Stores the target exactly as given and does not check that it exists, which lets the tree
    // hold broken links. The parent is created first because the wants folders do not exist yet.
    static void link(const fs::path& target, const fs::path& at) {
        fs::create_directories(at.parent_path());
        fs::create_symlink(target, at);
    }

    // Builds the id a scanned item should carry: the kind, a colon and the full path of its file.
    // The path is normalised as text alone, so links in it are not resolved.
    std::string id(const std::string& kind, const fs::path& relative) const {
        return kind + ":" + (root.path() / relative).lexically_normal().string();
    }
};

// Returns the first item with the label, or nullptr if there is none. The pointer leads into the
// caller's vector, so it must not outlive that vector or a change to it.
const StartupItem* find(const std::vector<StartupItem>& items, const std::string& label) {
    for (const auto& item : items) {
        if (item.label == label) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace

TEST(SessionStartupScan, KindsAndStatesFromTheFilesAlone) {
    SessionTree tree;
    SessionStartupScanner scanner(tree.locations, nullptr);
    // The map gives process ids by label. Just the editor has one, so it is shown as running with
    // 4242, while backup.service stays not running.
    auto items = scanner.scan({{"editor.desktop", 4242}});

    std::vector<std::string> ids;
    for (const auto& item : items) {
        ids.push_back(item.id);
    }
    // Comparing the whole vector checks the order (login apps, user units, machine-wide entries
    // and units, system units) and also that nothing else from the tree slipped in.
    EXPECT_EQ(ids, (std::vector<std::string>{
                       tree.id("loginApp", "config/autostart/editor.desktop"),
                       tree.id("loginApp", "config/autostart/tray.desktop"),
                       tree.id("userAgent", "config/systemd/user/backup.service"),
                       tree.id("userAgent", "config/systemd/user/notes.service"),
                       tree.id("globalAgent", "xdg/autostart/org.example.Sync.desktop"),
                       tree.id("globalAgent", "usr/lib/systemd/user/audio.service"),
                       tree.id("systemDaemon", "usr/lib/systemd/system/sshd.service"),
                   }));
    // Stops the test here on a wrong count, since the checks below index up to items[6].
    ASSERT_EQ(items.size(), 7u);

    const auto& editor = items[0];
    EXPECT_EQ(editor.displayName, "Editor");
    EXPECT_TRUE(editor.isEnabled);
    // The entry says just "editor"; the full path comes from the search folders, while the
    // arguments keep the command as written.
    EXPECT_EQ(editor.executablePath, (tree.root.path() / "bin/editor").string());
    EXPECT_FALSE(editor.isExecutableMissing);
    EXPECT_EQ(editor.programArguments, (std::vector<std::string>{"editor", "--minimized"}));
    EXPECT_EQ(editor.runningPID, 4242);
    EXPECT_TRUE(editor.isRunning);
    EXPECT_FALSE(editor.requiresAdminToToggle);

    EXPECT_FALSE(items[1].isEnabled); // the user's hidden copy switches the system-wide entry off

    const auto& backup = items[2];
    EXPECT_TRUE(backup.isEnabled);
    EXPECT_TRUE(backup.keepAlive);
    EXPECT_EQ(backup.displayName, "Nightly backup of the home folder");
    EXPECT_EQ(backup.executablePath, "/opt/backup/bin/backup");
    EXPECT_TRUE(backup.isExecutableMissing);
    EXPECT_FALSE(backup.isRunning);

    const auto& notes = items[3];
    EXPECT_FALSE(notes.isEnabled); // could be enabled, but nothing links it
    EXPECT_EQ(notes.displayName, "notes-daemon");

    const auto& sync = items[4];
    EXPECT_FALSE(sync.isEnabled);
    EXPECT_EQ(sync.displayName, "sync");
    EXPECT_EQ(sync.developerName, "Example");
    EXPECT_TRUE(sync.isExecutableMissing);
    // The file's place decides: entries in the user's own folders can be switched without admin
    // rights, those in the machine's folders cannot.
    EXPECT_TRUE(sync.requiresAdminToToggle);

    const auto& audio = items[5];
    EXPECT_TRUE(audio.isEnabled);
    EXPECT_EQ(audio.displayName, "Sound server");
    EXPECT_TRUE(audio.requiresAdminToToggle);

    EXPECT_TRUE(items[6].isEnabled);
    EXPECT_TRUE(items[6].requiresAdminToToggle);
    EXPECT_EQ(items[6].displayName, "Secure shell server");
}

TEST(SessionStartupScan, SystemctlStatesAndRunningUnitsThroughTheService) {
    SessionTree tree;
    auto systemctl = tree.root / "systemctl";
    // The script is not run, because runTool answers in its place; it gives the settings a
    // systemctl path that leads to an executable file.
    writeFile(systemctl, "#!/bin/sh\n");
    fs::permissions(systemctl, fs::perms::owner_all);
    tree.locations.systemctl = systemctl;

    // Each key is a complete argument list joined by spaces, so a changed option, or units asked
    // for in another order, finds no answer. Both "show" queries return the same text, from which
    // each scope has to pick its own units.
    std::map<std::string, SystemToolOutput> outputs{
        {"--user list-unit-files --type=service --no-legend --no-pager",
         {0, session("systemctl-user-unit-files.txt"), ""}},
        {"list-unit-files --type=service --no-legend --no-pager", {0, session("systemctl-system-unit-files.txt"), ""}},
        {"--user show --property=Id,MainPID --no-pager -- backup.service notes.service audio.service",
         {0, session("systemctl-show.txt"), ""}},
        {"show --property=Id,MainPID --no-pager -- sshd.service", {0, session("systemctl-show.txt"), ""}},
    };
    StartupItemsService::Settings settings;
    settings.userID = 1000;
    settings.launchctl = tree.root / "no-launchctl";
    settings.session = tree.locations;
    // Holds outputs by reference, so emptying the map later changes what the tool answers. Any
    // other tool or unknown arguments give an empty optional, which stands for a call that failed.
    settings.runTool = [&](const fs::path& tool, const std::vector<std::string>& arguments) {
        std::string key;
        for (const auto& argument : arguments) {
            key += (key.empty() ? "" : " ") + argument;
        }
        auto found = outputs.find(key);
        if (tool != systemctl || found == outputs.end()) {
            return std::optional<SystemToolOutput>();
        }
        return std::optional<SystemToolOutput>(found->second);
    };

    auto items = StartupItemsService(settings).loadAllStartupItems(false);
    std::vector<std::string> labels;
    for (const auto& item : items) {
        labels.push_back(item.label);
    }
    // Sorted: enabled first, then kind, then name; systemctl's word beats the links on disk.
    EXPECT_EQ(labels, (std::vector<std::string>{"editor.desktop", "notes.service", "audio.service", "sshd.service",
                                                "tray.desktop", "backup.service", "org.example.Sync.desktop"}));
    EXPECT_EQ(find(items, "audio.service")->runningPID, 2201);
    EXPECT_EQ(find(items, "sshd.service")->runningPID, 733);
    EXPECT_FALSE(find(items, "notes.service")->isRunning);
    // The reverse of the links: backup.service has one and is disabled here, notes.service has
    // none and sorts among the enabled.
    EXPECT_FALSE(find(items, "backup.service")->isEnabled);

    // A failing systemctl falls back to the links, and nothing runs.
    outputs.clear();
    // The map is empty now, so each call to the tool fails. The two user units swap back to what
    // the links say, and audio.service loses its process id.
    auto fallback = StartupItemsService(settings).loadAllStartupItems(false);
    EXPECT_TRUE(find(fallback, "backup.service")->isEnabled);
    EXPECT_FALSE(find(fallback, "notes.service")->isEnabled);
    EXPECT_FALSE(find(fallback, "audio.service")->isRunning);
}

TEST(SessionStartupScan, AMachineWithoutTheFoldersListsNothing) {
    TemporaryFolder root;
    SessionStartupScanner::Locations nowhere;
    nowhere.userAutostart = root / "none";
    nowhere.userUnits = root / "none";
    nowhere.globalUserUnits = {root / "none"};
    nowhere.systemUnits = {root / "none"};
    nowhere.systemctl = root / "none/systemctl";
    // Missing folders must give an empty list, not an exception.
    EXPECT_TRUE(SessionStartupScanner(nowhere, nullptr).scan({}).empty());
}

TEST(SessionStartupScan, TextsOfTheFilesAreShownAsValidUtf8) {
    TemporaryFolder root;
    SessionStartupScanner::Locations locations;
    locations.userAutostart = root / "autostart";
    locations.systemctl = root / "no-systemctl";
    // The byte E9 opens a three-byte UTF-8 sequence, but a line break or slash follows, so it is
    // invalid and becomes one U+FFFD. A hex digit right after the escape would be read as part of
    // it, so take care when changing these texts.
    writeFile(locations.userAutostart / "odd.desktop", "[Desktop Entry]\nName=Caf\xe9\nExec=/opt/caf\xe9/run --x\n");
    writeFile(locations.userAutostart / "bare.desktop", "[Desktop Entry]\nExec=/opt/tool\xff\n");

    auto items = SessionStartupScanner(locations, nullptr).scan({});
    ASSERT_EQ(items.size(), 2u);
    const auto* odd = find(items, "odd.desktop");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->displayName, "Caf\uFFFD");
    EXPECT_EQ(odd->programArguments, (std::vector<std::string>{"/opt/caf\uFFFD/run", "--x"}));
    EXPECT_EQ(odd->executablePath, "/opt/caf\uFFFD/run");
    EXPECT_TRUE(odd->isExecutableMissing);
    // Without a name, the repaired program's name stands in.
    EXPECT_EQ(find(items, "bare.desktop")->displayName, "tool\uFFFD");
}

// An entry that is there but no regular file (a pipe no one writes, a folder) is named with the reason,
// at once, instead of being passed over; an entry that starts its program through `env` and variables
// names that program.
TEST(SessionStartupScan, UnreadableEntriesAreNamedAndEnvIsLookedPast) {
    SessionTree tree;
    const auto pipe = tree.locations.userAutostart / "pipe.desktop";
    // Opening a pipe for reading normally blocks until something opens it for writing, which
    // nothing does here. A scan that opened the file before looking at its type would hang the
    // test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto folder = tree.root.path() / "xdg/autostart/folder.desktop";
    fs::create_directories(folder);
    // The quotes keep FOO="a b" one argument. Split at the space, its second half would be taken
    // for the program; kept whole, env and both variables are skipped and "editor" is searched for
    // in bin.
    writeFile(tree.locations.userAutostart / "env.desktop",
              "[Desktop Entry]\nType=Application\nExec=env LANG=C FOO=\"a b\" editor --quiet\n");

    std::vector<UnreadStartupFile> unread;
    const auto items = SessionStartupScanner(tree.locations, nullptr).scan({}, &unread);
    const std::string reason = "is not a regular file (a pipe, socket, device or folder)";
    // The user's folder is reported before the machine's, and both paths appear as they were
    // scanned.
    EXPECT_EQ(unread, (std::vector<UnreadStartupFile>{{pipe.string(), reason}, {folder.string(), reason}}));
    EXPECT_EQ(find(items, "pipe.desktop"), nullptr);
    EXPECT_EQ(find(items, "folder.desktop"), nullptr);
    const auto* started = find(items, "env.desktop");
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->executablePath, (tree.root.path() / "bin/editor").string());
    EXPECT_FALSE(started->isExecutableMissing);
    EXPECT_EQ(started->programArguments.front(), "env") << "the command itself is kept whole";
}

// A unit file that is there but cannot be read (a pipe, a folder, a link to nothing) is named with the
// reason, as an unreadable entry is, and so is an entry that links to nothing; a machine's unit that no
// link switches on would not be listed anyway, readable or not, and is not named.
TEST(SessionStartupScan, UnreadableUnitsAndBrokenLinksAreNamed) {
    SessionTree tree;
    const auto& units = tree.locations.userUnits;
    // This folder is not created, so each link into it is broken.
    const auto nowhere = tree.root.path() / "nowhere";
    const auto pipe = units / "pipe.service";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto folder = units / "folder.service";
    fs::create_directories(folder);
    const auto brokenUnit = units / "gone.service";
    fs::create_symlink(nowhere / "gone.service", brokenUnit);
    const auto brokenEntry = tree.locations.userAutostart / "gone.desktop";
    fs::create_symlink(nowhere / "gone.desktop", brokenEntry);
    // No wants link names this unit, so it must be missing from the unread list as well as from
    // the items.
    fs::create_symlink(nowhere / "off.service", tree.root.path() / "usr/lib/systemd/system/off.service");

    std::vector<UnreadStartupFile> unread;
    const auto items = SessionStartupScanner(tree.locations, nullptr).scan({}, &unread);
    const std::string notRegular = "is not a regular file (a pipe, socket, device or folder)";
    // The reason quotes the link's target, so the reader learns which file is gone, not just which
    // link is broken.
    const auto linkTo = [&](const std::string& name) {
        return "is a link to " + (nowhere / name).string() + ", which does not exist";
    };
    // Autostart entries come before units, and the units are in order of name (folder, gone,
    // pipe), not in the order they were created above.
    EXPECT_EQ(unread, (std::vector<UnreadStartupFile>{{brokenEntry.string(), linkTo("gone.desktop")},
                                                      {folder.string(), notRegular},
                                                      {brokenUnit.string(), linkTo("gone.service")},
                                                      {pipe.string(), notRegular}}));
    // A file named as unread must not also turn up as an item.
    for (const char* name : {"gone.desktop", "folder.service", "gone.service", "pipe.service", "off.service"}) {
        EXPECT_EQ(find(items, name), nullptr) << name;
    }
    EXPECT_NE(find(items, "backup.service"), nullptr) << "the readable units are listed as before";
}
