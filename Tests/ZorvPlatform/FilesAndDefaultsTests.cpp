#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/Defaults.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/PrivateFolder.hpp"
#include "ZorvPlatform/RewrittenFile.hpp"
#include "ZorvPlatform/SessionStartupLocations.hpp"

#include <cstdlib>
#include <fstream>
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

TEST(Files, ReadsKeepEveryByteWhateverTheSizeAndRefuseWhatIsNoFile) {
    TemporaryFolder folder;
    std::string pattern;
    for (int i = 0; pattern.size() < 200000; ++i) {
        pattern += std::to_string(i) + ',';
    }
    for (const std::size_t size : {0, 1, 4095, 4096, 4097, 8193, 200000}) {
        const auto path = folder / ("file" + std::to_string(size));
        const auto text = pattern.substr(0, size);
        ASSERT_FALSE(files::writeAtomically(path, text));
        EXPECT_EQ(files::read(path), text) << size;
        EXPECT_EQ(files::readOwnedRegularFile(path), text) << size;
        for (const std::size_t limit : {1, 4096, 5000}) {
            EXPECT_EQ(files::readRegularFilePrefix(path, limit), text.substr(0, limit)) << size << " " << limit;
        }
    }
    // Kernel files report no size; they are read to their end all the same.
    const auto status = files::read("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->rfind("Name:", 0), 0u);
    EXPECT_NE(status->find("\nVmRSS:"), std::string::npos);
    EXPECT_FALSE(files::read(folder.path()).has_value());
    // A pipe in a file's place (a writer may never come) is refused at once.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(files::read(folder / "pipe").has_value());

    // What kept a file from being read, as a clause after its name.
    struct Case {
        std::filesystem::path path;
        std::string reason;
    };
    const std::string notRegular = "is not a regular file (a pipe, socket, device or folder)";
    for (const auto& c : {Case{folder / "pipe", notRegular}, Case{folder.path(), notRegular},
                          Case{"/dev/null", notRegular}, Case{folder / "missing", "does not exist"},
                          Case{folder / "file0" / "below", "cannot be read: not a directory"}}) {
        files::ReadFailure why;
        EXPECT_FALSE(files::read(c.path, why).has_value()) << c.path;
        EXPECT_EQ(why.description(), c.reason) << c.path;
    }
    files::ReadFailure none;
    EXPECT_EQ(files::read(folder / "file1", none), "0");
    EXPECT_FALSE(none.error || none.notRegularFile) << "a read that worked leaves no reason";
}

TEST(Files, PrivateFoldersGetTheAskedMode) {
    TemporaryFolder folder;
    auto target = folder / "private/inner/status.json";
    ASSERT_FALSE(files::writeAtomically(target, "{}", std::filesystem::perms::owner_all));
    struct stat info {};
    ASSERT_EQ(::stat(target.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

namespace {

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 0777) : 0u;
}

} // namespace

TEST(Files, PrivateFoldersAreOursAloneAndNewFilesInThemAre0600) {
    TemporaryFolder folder;
    // Made 0700 with its parents, and a file written into it is 0600 whatever the umask.
    const auto made = folder / "made/inner";
    ASSERT_FALSE(files::preparePrivateFolder(made));
    EXPECT_EQ(modeOf(made), 0700u);
    EXPECT_EQ(modeOf(made.parent_path()), 0700u);
    ASSERT_FALSE(files::writeAtomically(made / "status.json", "{}", std::filesystem::perms::owner_all));
    EXPECT_EQ(modeOf(made / "status.json"), 0600u);

    // An existing folder of ours with a wider mode is narrowed.
    const auto wide = folder / "wide";
    std::filesystem::create_directory(wide);
    ASSERT_EQ(::chmod(wide.c_str(), 0777), 0);
    ASSERT_FALSE(files::preparePrivateFolder(wide));
    EXPECT_EQ(modeOf(wide), 0700u);

    // A link is refused and left alone, pointing where it pointed.
    std::filesystem::create_directory(folder / "elsewhere");
    ASSERT_EQ(::chmod((folder / "elsewhere").c_str(), 0755), 0);
    std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "link");
    EXPECT_EQ(files::preparePrivateFolder(folder / "link"), std::errc::too_many_symbolic_link_levels);
    EXPECT_EQ(modeOf(folder / "elsewhere"), 0755u);

    if (::getuid() == 0) {
        // Only an administrator can hand a folder to another account; CI runs as one.
        const auto theirs = folder / "theirs";
        std::filesystem::create_directory(theirs);
        ASSERT_EQ(::chmod(theirs.c_str(), 0755), 0);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        EXPECT_EQ(files::preparePrivateFolder(theirs), std::errc::permission_denied);
        EXPECT_EQ(modeOf(theirs), 0755u);
    }
}

TEST(Files, RewrittenFilesKeepTheModeTheyHadOrWereLastGiven) {
    TemporaryFolder folder;
    const auto live = folder / "live";
    const auto file = live / "status.json";
    const auto durability = files::Durability::unsynced;

    auto first = files::rewriteInPrivateFolder(live, "status.json", "one", std::nullopt, durability);
    ASSERT_FALSE(first.error);
    EXPECT_EQ(first.mode, 0600u); // a new file
    EXPECT_EQ(modeOf(file), 0600u);

    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    auto looked = files::rewriteInPrivateFolder(live, "status.json", "two", std::nullopt, durability);
    ASSERT_FALSE(looked.error);
    EXPECT_EQ(looked.mode, 0640u); // the old file's mode, looked up
    EXPECT_EQ(modeOf(file), 0640u);

    auto known = files::rewriteInPrivateFolder(live, "status.json", "three", 0600u, durability);
    ASSERT_FALSE(known.error);
    EXPECT_EQ(modeOf(file), 0600u); // the mode this process gave it last, without a look
    EXPECT_EQ(files::read(file), "three");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "live"), {}), 1); // no temporaries

    // A link or a file in the folder's place is refused, and nothing is written where the link leads.
    const auto elsewhere = folder / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, folder / "linked");
    EXPECT_EQ(files::rewriteInPrivateFolder(folder / "linked", "status.json", "x", std::nullopt, durability).error,
              std::errc::too_many_symbolic_link_levels);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    EXPECT_EQ(files::rewriteInPrivateFolder(file, "inner", "x", std::nullopt, durability).error,
              std::errc::not_a_directory);
}

// A file in a folder of a private folder: both are made 0700 and the inner one is narrowed as the
// outer one is; a link, a file or another's folder in the inner one's place is refused, and nothing is
// written where a link leads.
TEST(Files, ARewriteInAPrivateSubfolderChecksBothFolders) {
    TemporaryFolder folder;
    const auto root = folder / "root";
    const auto durability = files::Durability::unsynced;

    const auto made = files::rewriteInPrivateSubfolder(root, "tiles", "one.json", "one", std::nullopt, durability);
    ASSERT_FALSE(made.error);
    EXPECT_EQ(made.mode, 0600u);
    EXPECT_EQ(modeOf(root), 0700u);
    EXPECT_EQ(modeOf(root / "tiles"), 0700u);
    EXPECT_EQ(files::read(root / "tiles" / "one.json"), "one");

    ASSERT_EQ(::chmod((root / "tiles").c_str(), 0755), 0);
    ASSERT_FALSE(files::rewriteInPrivateSubfolder(root, "tiles", "one.json", "two", 0600u, durability).error);
    EXPECT_EQ(modeOf(root / "tiles"), 0700u);
    EXPECT_EQ(files::read(root / "tiles" / "one.json"), "two");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "tiles"), {}), 1); // no temporaries

    const auto elsewhere = folder / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, root / "linked");
    EXPECT_EQ(files::rewriteInPrivateSubfolder(root, "linked", "one.json", "x", std::nullopt, durability).error,
              std::errc::too_many_symbolic_link_levels);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    ASSERT_FALSE(files::writeAtomically(root / "plain", "file"));
    EXPECT_EQ(files::rewriteInPrivateSubfolder(root, "plain", "one.json", "x", std::nullopt, durability).error,
              std::errc::not_a_directory);
    // A link in the outer folder's place is refused before the inner one is looked for.
    std::filesystem::create_directory(elsewhere / "tiles");
    std::filesystem::create_directory_symlink(elsewhere, folder / "linkedRoot");
    EXPECT_EQ(
        files::rewriteInPrivateSubfolder(folder / "linkedRoot", "tiles", "one.json", "x", std::nullopt, durability)
            .error,
        std::errc::too_many_symbolic_link_levels);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere / "tiles"));
    if (::geteuid() == 0) {
        const auto theirs = root / "theirs";
        std::filesystem::create_directory(theirs);
        ASSERT_EQ(::chmod(theirs.c_str(), 0755), 0);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        EXPECT_EQ(files::rewriteInPrivateSubfolder(root, "theirs", "one.json", "x", std::nullopt, durability).error,
                  std::errc::permission_denied);
        EXPECT_TRUE(std::filesystem::is_empty(theirs));
    }
}

TEST(Files, ARewriteTakesTheNameOfAFileOrLinkButLeavesAFolderThereWhole) {
    for (const auto durability : {files::Durability::unsynced, files::Durability::synced}) {
        SCOPED_TRACE(durability == files::Durability::synced ? "synced" : "unsynced");
        TemporaryFolder folder;
        const auto live = folder / "live";
        std::filesystem::create_directory(live);
        const auto entries = [&] { return std::distance(std::filesystem::directory_iterator(live), {}); };

        // A reader that opened the old file keeps reading it whole; the name shows the new one.
        const auto file = live / "status.json";
        ASSERT_FALSE(files::rewriteInPrivateFolder(live, "status.json", "old", std::nullopt, durability).error);
        std::ifstream reader(file);
        ASSERT_FALSE(files::rewriteInPrivateFolder(live, "status.json", "new", std::nullopt, durability).error);
        std::string kept;
        reader >> kept;
        EXPECT_EQ(kept, "old");
        EXPECT_EQ(files::read(file), "new");
        EXPECT_EQ(entries(), 1);

        // A link is replaced itself; what it pointed to stays as it was.
        const auto target = folder / "target.json";
        ASSERT_FALSE(files::writeAtomically(target, "theirs"));
        const auto link = live / "linked.json";
        std::filesystem::create_symlink(target, link);
        ASSERT_FALSE(files::rewriteInPrivateFolder(live, "linked.json", "ours", 0600u, durability).error);
        EXPECT_FALSE(std::filesystem::is_symlink(link));
        EXPECT_EQ(files::read(link), "ours");
        EXPECT_EQ(files::read(target), "theirs");
        EXPECT_EQ(entries(), 2);

        // A folder is not replaced: the write fails and the folder stays where it was, with what it holds.
        const auto taken = live / "taken.json";
        std::filesystem::create_directory(taken);
        ASSERT_FALSE(files::writeAtomically(taken / "inside", "kept"));
        EXPECT_TRUE(files::rewriteInPrivateFolder(live, "taken.json", "x", 0600u, durability).error);
        EXPECT_TRUE(std::filesystem::is_directory(taken));
        EXPECT_EQ(files::read(taken / "inside"), "kept");
        EXPECT_EQ(entries(), 3); // no temporary left beside them
    }
}

// Files in an opened private folder are reached through that opening: an append makes the file 0600
// or narrows it, and refuses links and pipes; a folder put in the opened one's place is not walked.
TEST(Files, AnOpenedPrivateFolderAppendsRenamesAndRemovesInTheFolderItChecked) {
    TemporaryFolder folder;
    const auto logs = folder / "logs";
    std::error_code error;
    const auto opened = files::OpenPrivateFolder::open(logs, error);
    ASSERT_TRUE(opened) << error.message();
    EXPECT_EQ(modeOf(logs), 0700u);

    ASSERT_FALSE(opened->append("log", "one\n"));
    EXPECT_EQ(modeOf(logs / "log"), 0600u);
    ASSERT_EQ(::chmod((logs / "log").c_str(), 0644), 0);
    ASSERT_FALSE(opened->append("log", "two\n"));
    EXPECT_EQ(contentsOf(logs / "log"), "one\ntwo\n");
    EXPECT_EQ(modeOf(logs / "log"), 0600u);
    EXPECT_EQ(opened->sizeOf("log"), 8u);
    EXPECT_FALSE(opened->sizeOf("missing"));

    std::filesystem::create_symlink(logs / "log", logs / "link");
    ASSERT_EQ(::mkfifo((logs / "pipe").c_str(), 0600), 0);
    EXPECT_TRUE(opened->append("link", "x\n"));
    EXPECT_TRUE(opened->append("pipe", "x\n")); // no reader: refused, never waits
    EXPECT_FALSE(opened->sizeOf("link"));
    EXPECT_EQ(contentsOf(logs / "log"), "one\ntwo\n");
    EXPECT_EQ(opened->read("log"), "one\ntwo\n");
    for (const char* refused : {"link", "pipe", "missing"}) {
        EXPECT_FALSE(opened->read(refused)) << refused; // a pipe without a writer: never waits
    }
    if (::geteuid() == 0) {
        zorv::testing::writeFile(logs / "theirs", "x");
        ASSERT_EQ(::chown((logs / "theirs").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(opened->read("theirs"));
    }

    ASSERT_FALSE(opened->rename("log", "log.1"));
    EXPECT_FALSE(opened->holds("log"));
    EXPECT_TRUE(opened->holds("log.1"));
    EXPECT_FALSE(opened->remove("log.1"));
    EXPECT_FALSE(opened->remove("log.1")) << "nothing to remove is no error";
    EXPECT_FALSE(opened->holds("log.1"));

    // The folder moved away and a link put in its place: the opening still reaches the folder checked.
    std::filesystem::rename(logs, folder / "moved");
    std::filesystem::create_directory(folder / "elsewhere");
    std::filesystem::create_directory_symlink(folder / "elsewhere", logs);
    ASSERT_FALSE(opened->append("log", "three\n"));
    EXPECT_EQ(contentsOf(folder / "moved" / "log"), "three\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder / "elsewhere"));
    EXPECT_FALSE(files::OpenPrivateFolder::open(logs, error));
    EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels);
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

// A file taken from a folder is read through the opening that was checked and then gone; what is not
// ours to take stays where it was, as it was.
TEST(Files, TakingAFileReadsOnlyOurOwnAndPutsTheRestBack) {
    TemporaryFolder folder;
    const auto inbox = folder / "inbox";
    std::filesystem::create_directory(inbox);
    ASSERT_EQ(::chmod(inbox.c_str(), 0700), 0);
    const auto entries = [&inbox] { return std::distance(std::filesystem::directory_iterator(inbox), {}); };

    zorv::testing::writeFile(inbox / "mine.json", "{\"a\":1}");
    EXPECT_EQ(files::takeOwnedRegularFile(inbox, "mine.json"), "{\"a\":1}");
    EXPECT_EQ(entries(), 0) << "taken, and no claimed copy left";
    EXPECT_FALSE(files::takeOwnedRegularFile(inbox, "mine.json"));

    zorv::testing::writeFile(folder / "elsewhere.json", "theirs");
    std::filesystem::create_symlink(folder / "elsewhere.json", inbox / "link.json");
    std::filesystem::create_directory(inbox / "folder.json");
    ASSERT_EQ(::mkfifo((inbox / "pipe.json").c_str(), 0600), 0);
    for (const char* name : {"link.json", "folder.json", "pipe.json"}) {
        SCOPED_TRACE(name);
        const auto before = std::filesystem::symlink_status(inbox / name).type();
        EXPECT_FALSE(files::takeOwnedRegularFile(inbox, name));
        EXPECT_EQ(std::filesystem::symlink_status(inbox / name).type(), before) << "put back as it was";
    }
    EXPECT_EQ(entries(), 3);
    EXPECT_EQ(contentsOf(folder / "elsewhere.json"), "theirs");

    if (::getuid() == 0) {
        zorv::testing::writeFile(inbox / "theirs.json", "{}");
        ASSERT_EQ(::chown((inbox / "theirs.json").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(files::takeOwnedRegularFile(inbox, "theirs.json"));
        EXPECT_EQ(contentsOf(inbox / "theirs.json"), "{}");
    }

    // A folder others may write in, or a link in the folder's place, is not taken from.
    zorv::testing::writeFile(inbox / "mine.json", "kept");
    ASSERT_EQ(::chmod(inbox.c_str(), 0770), 0);
    EXPECT_FALSE(files::takeOwnedRegularFile(inbox, "mine.json"));
    ASSERT_EQ(::chmod(inbox.c_str(), 0700), 0);
    std::filesystem::create_directory_symlink(inbox, folder / "linked");
    EXPECT_FALSE(files::takeOwnedRegularFile(folder / "linked", "mine.json"));
    EXPECT_EQ(contentsOf(inbox / "mine.json"), "kept");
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

    // Another program's write is seen at the next read, also one in place that keeps the file's size.
    EXPECT_EQ(first.value("k"), nlohmann::json(true));
    zorv::testing::writeFile(folder / "defaults.json", R"({"k": 1})");
    EXPECT_EQ(first.value("k"), nlohmann::json(1));
    zorv::testing::writeFile(folder / "defaults.json", R"({"k": 2})");
    EXPECT_EQ(first.value("k"), nlohmann::json(2));
    std::filesystem::remove(folder / "defaults.json");
    EXPECT_FALSE(first.value("k").has_value());
}

// A pipe in the defaults file's place is not waited on: its values read as none, and it says why.
TEST(Defaults, AFileThatIsNoRegularFileSaysWhy) {
    TemporaryFolder folder;
    Defaults defaults(folder / "defaults.json");
    EXPECT_FALSE(defaults.readFailure().has_value()) << "no file yet is no failure";
    ASSERT_EQ(::mkfifo((folder / "defaults.json").c_str(), 0600), 0);
    EXPECT_FALSE(defaults.value("k").has_value());
    const auto failure = defaults.readFailure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->notRegularFile);
    std::filesystem::remove(folder / "defaults.json");
    zorv::testing::writeFile(folder / "defaults.json", R"({"k": 1})");
    EXPECT_EQ(defaults.value("k"), nlohmann::json(1));
    EXPECT_FALSE(defaults.readFailure().has_value());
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
