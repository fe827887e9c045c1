#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/Defaults.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/SessionStartupLocations.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zorv::platform;
using zorv::testing::TemporaryFolder;

TEST(Paths, FollowTheEnvironmentSoTestsStayIsolated) {
    auto home = zorv::testing::isolatedHome();
    EXPECT_EQ(paths::home(), home);
    EXPECT_EQ(paths::applicationSupport(), home / ".local/share");
    EXPECT_EQ(paths::caches(), home / ".cache");
    EXPECT_EQ(paths::configuration(), home / ".config");

    // State: the variable when it is absolute, else below the home folder.
    std::string saved = std::getenv("XDG_STATE_HOME");
    ::setenv("XDG_STATE_HOME", "/elsewhere/state", 1);
    EXPECT_EQ(paths::state(), "/elsewhere/state");
    ::setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(paths::state(), home / ".local/state");
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
}

TEST(Files, AtomicWriteCreatesFoldersReplacesContentAndLeavesNoTemporaries) {
    TemporaryFolder folder;
    auto target = folder / "a/b/state.json";
    ASSERT_FALSE(files::writeAtomically(target, "first"));
    ASSERT_FALSE(files::writeAtomically(target, "second"));
    EXPECT_EQ(files::read(target), "second");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(files::read(folder / "missing").has_value());
}

TEST(Files, PrivateFoldersGetTheAskedMode) {
    TemporaryFolder folder;
    auto target = folder / "private/inner/status.json";
    ASSERT_FALSE(files::writeAtomically(target, "{}", std::filesystem::perms::owner_all));
    struct stat info {};
    ASSERT_EQ(::stat(target.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(Files, WriteIntoAnUnwritablePlaceReportsAnError) {
    TemporaryFolder folder;
    zorv::testing::writeFile(folder / "file", "x");
    EXPECT_TRUE(files::writeAtomically(folder / "file/child.json", "{}")); // parent is a file
}

TEST(Files, OwnedRegularFileReadsRefuseLinksFoldersPipesAndOtherOwners) {
    TemporaryFolder folder;
    zorv::testing::writeFile(folder / "mine.json", "{\"a\":1}");
    EXPECT_TRUE(files::isOwnedRegularFile(folder / "mine.json"));
    EXPECT_EQ(files::readOwnedRegularFile(folder / "mine.json"), "{\"a\":1}");

    std::filesystem::create_symlink(folder / "mine.json", folder / "link.json");
    std::filesystem::create_directory(folder / "folder.json");
    ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);
    for (const char* name : {"link.json", "folder.json", "pipe.json", "missing.json"}) {
        EXPECT_FALSE(files::isOwnedRegularFile(folder / name)) << name;
        EXPECT_FALSE(files::readOwnedRegularFile(folder / name)) << name;
    }

    if (::getuid() == 0) {
        // Only an administrator can hand a file to another account; CI runs as one.
        zorv::testing::writeFile(folder / "theirs.json", "{}");
        ASSERT_EQ(::chown((folder / "theirs.json").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(files::isOwnedRegularFile(folder / "theirs.json"));
        EXPECT_FALSE(files::readOwnedRegularFile(folder / "theirs.json"));
    }
}

TEST(Defaults, StoresValuesAcrossInstancesAndSurvivesADamagedFile) {
    TemporaryFolder folder;
    Defaults first(folder / "defaults.json");
    first.set("com.vantorel.preferredLanguage", "tr");
    first.set("count", 3);
    Defaults second(folder / "defaults.json");
    EXPECT_EQ(second.string("com.vantorel.preferredLanguage"), "tr");
    EXPECT_EQ(second.string("count"), std::nullopt); // not a text
    second.remove("count");
    EXPECT_FALSE(first.value("count").has_value());

    zorv::testing::writeFile(folder / "defaults.json", "{not json");
    EXPECT_FALSE(second.value("com.vantorel.preferredLanguage").has_value());
    second.set("k", true);
    EXPECT_EQ(first.value("k"), nlohmann::json(true));
}

TEST(Defaults, StandardStoreLivesUnderTheSettingsFolder) {
    EXPECT_EQ(Defaults::standard().file(), paths::configuration() / "vantorel" / "defaults.json");
}

TEST(SessionStartupLocations, FromTheXdgVariablesAndPath) {
    std::string savedDirs = std::getenv("XDG_CONFIG_DIRS");
    std::string savedPath = std::getenv("PATH");
    ::setenv("XDG_CONFIG_DIRS", "/first/xdg::relative:/second/xdg", 1);
    ::setenv("PATH", "/opt/bin:bin", 1);
    auto locations = sessionStartupLocations();
    ::setenv("XDG_CONFIG_DIRS", savedDirs.c_str(), 1);
    ::setenv("PATH", savedPath.c_str(), 1);

    EXPECT_EQ(locations.userAutostart, paths::configuration() / "autostart");
    EXPECT_EQ(locations.userUnits, paths::configuration() / "systemd/user");
    EXPECT_EQ(locations.globalAutostart,
              (std::vector<std::filesystem::path>{"/first/xdg/autostart", "/second/xdg/autostart"}));
    EXPECT_EQ(locations.executableSearchPath, std::vector<std::filesystem::path>{"/opt/bin"});
    EXPECT_EQ(locations.systemUnits.front(), "/etc/systemd/system");
    EXPECT_EQ(locations.globalUserUnits.front(), "/etc/systemd/user");

    ::unsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(sessionStartupLocations().globalAutostart, std::vector<std::filesystem::path>{"/etc/xdg/autostart"});
    ::setenv("XDG_CONFIG_DIRS", savedDirs.c_str(), 1);
}
