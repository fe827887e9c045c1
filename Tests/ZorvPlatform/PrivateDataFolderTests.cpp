/*
 * Checks on a real file system how a data folder private to the user is opened, read and written,
 * and how lock files and report files are opened. PrivateDataFolder::openForWriting gives a folder
 * object or a problem; reads, replacements, renames and sweeps then work on names inside that
 * folder, and FileLock::acquire takes the same object or a plain path. The tests plant links,
 * pipes and folders where a regular file is expected. Checks that need a foreign owner run only as
 * root, since chown to another account takes that.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/FileLock.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/PrivateDataFolder.hpp"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace zorv::platform;
using zorv::testing::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

// lstat does not follow a link, so a link would report its own mode. A failed lookup gives 0,
// which equals none of the modes expected in these tests, so a missing path fails the comparison.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The set makes the order of the directory irrelevant. Hidden names are included, so a leftover
// temporary file shows up in a comparison.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

} // namespace

TEST(PrivateDataFolder, OpensOnlyAPlainFolderOfTheUserAndMakesItPrivateForWriting) {
    TemporaryFolder folder;
    auto data = folder / "share/ZorvKill";
    // This has to run before the first openForWriting, which creates both "share" and the folder
    // in it.
    EXPECT_EQ(PrivateDataFolder::openForReading(data).problem, PrivateDataFolder::Problem::missing);
    EXPECT_FALSE(fs::exists(folder / "share")) << "reading creates nothing";

    auto opening = PrivateDataFolder::openForWriting(data);
    ASSERT_TRUE(opening.folder.has_value());
    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_EQ(modeOf(folder / "share"), 0700u);

    // chmod is not subject to the umask, so the mode is exactly 0777 here. Opening for reading
    // must leave it, and opening for writing must bring it back to 0700.
    ASSERT_EQ(::chmod(data.c_str(), 0777), 0);
    ASSERT_TRUE(PrivateDataFolder::openForReading(data).folder.has_value());
    EXPECT_EQ(modeOf(data), 0777u) << "reading changes nothing";
    ASSERT_TRUE(PrivateDataFolder::openForWriting(data).folder.has_value());
    EXPECT_EQ(modeOf(data), 0700u);

    // The link leads to a folder that was just opened successfully, so its refusal can only come
    // from its being a link.
    fs::create_symlink(data, folder / "link");
    zorv::testing::writeFile(folder / "file", "x");
    for (const char* name : {"link", "file"}) {
        EXPECT_EQ(PrivateDataFolder::openForReading(folder / name).problem, PrivateDataFolder::Problem::notAFolder)
            << name;
        EXPECT_EQ(PrivateDataFolder::openForWriting(folder / name).problem, PrivateDataFolder::Problem::notAFolder)
            << name;
    }
    // The parent is a regular file here, so nothing can be created below it; the problem is
    // notAFolder, not missing.
    EXPECT_EQ(PrivateDataFolder::openForWriting(folder / "file/inner").problem, PrivateDataFolder::Problem::notAFolder);

    if (::geteuid() == 0) {
        // Only an administrator can hand a folder to another account; CI runs as one.
        fs::create_directory(folder / "theirs");
        // chown takes a bare number, so no account with this id has to exist.
        ASSERT_EQ(::chown((folder / "theirs").c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod((folder / "theirs").c_str(), 0777), 0);
        // The folder is open to everybody, so the refusal rests on its owner and not on its
        // permissions. The mode check after it shows that a refused folder is not made private
        // either.
        EXPECT_EQ(PrivateDataFolder::openForWriting(folder / "theirs").problem,
                  PrivateDataFolder::Problem::ownedByAnotherUser);
        EXPECT_EQ(modeOf(folder / "theirs"), 0777u);
    }
}

TEST(PrivateDataFolder, ReadsOnlyRegularFilesOfTheUserUpToTheCap) {
    TemporaryFolder folder;
    auto opening = PrivateDataFolder::openForWriting(folder / "data");
    ASSERT_TRUE(opening.folder.has_value());
    // The reference points into opening, which has to outlive it.
    const auto& data = *opening.folder;
    // replace returns an error that tests false on success, hence the ASSERT_FALSE.
    ASSERT_FALSE(data.replace("mine.json", "0123456789"));
    fs::create_symlink(folder / "data/mine.json", folder / "data/link.json");
    fs::create_directory(folder / "data/folder.json");
    // Opening a pipe for reading normally waits for a writer. None ever comes here, so a read that
    // opened it plainly would hang the test.
    ASSERT_EQ(::mkfifo((folder / "data/pipe.json").c_str(), 0600), 0);

    using Status = PrivateDataFolder::ReadStatus;
    struct Case {
        const char* name;
        std::size_t cap;
        Status status;
    };
    // The cap is inclusive: the file holds 10 bytes, so a cap of 10 reads it and a cap of 9 gives
    // tooLarge.
    const Case cases[] = {
        {"mine.json", 10, Status::ok},
        {"mine.json", 9, Status::tooLarge},
        {"link.json", 100, Status::notARegularFile},
        {"folder.json", 100, Status::notARegularFile},
        {"pipe.json", 100, Status::notARegularFile},
        {"missing.json", 100, Status::missing},
    };
    for (const auto& c : cases) {
        auto reading = data.read(c.name, c.cap);
        EXPECT_EQ(reading.status, c.status) << c.name << " " << c.cap;
        // A file over the cap yields no contents at all, not its first bytes.
        EXPECT_EQ(reading.contents, c.status == Status::ok ? "0123456789" : "") << c.name;
    }
    // contains asks whether the name is there, not whether read would accept it: the same link was
    // refused above.
    EXPECT_TRUE(data.contains("link.json"));
    EXPECT_FALSE(data.contains("missing.json"));

    if (::geteuid() == 0) {
        // The file is made the ordinary way and then given away, so only its owner can be the
        // reason for the refusal.
        ASSERT_FALSE(data.replace("theirs.json", "{}"));
        ASSERT_EQ(::chown((folder / "data/theirs.json").c_str(), 65534, 65534), 0);
        EXPECT_EQ(data.read("theirs.json", 100).status, Status::ownedByAnotherUser);
    }
}

TEST(PrivateDataFolder, ReplacesPrivatelyRenamesWithoutReplacingAndSweepsOnlyItsTemporaries) {
    TemporaryFolder folder;
    auto opening = PrivateDataFolder::openForWriting(folder / "data");
    ASSERT_TRUE(opening.folder.has_value());
    const auto& data = *opening.folder;
    const auto previousMask = ::umask(0);
    EXPECT_FALSE(data.replace("state.json", "first"));
    ::umask(previousMask);
    EXPECT_FALSE(data.replace("state.json", "second"));
    EXPECT_EQ(files::read(folder / "data/state.json"), "second");
    EXPECT_EQ(modeOf(folder / "data/state.json"), 0600u) << "private whatever the umask";
    // One name in the folder shows that two replacements left no temporary file behind.
    EXPECT_EQ(namesIn(folder / "data"), std::set<std::string>{"state.json"});

    // A link in the file's place is replaced, never written through.
    zorv::testing::writeFile(folder / "outside", "keep");
    fs::create_symlink(folder / "outside", folder / "data/linked.json");
    EXPECT_FALSE(data.replace("linked.json", "new"));
    EXPECT_EQ(files::read(folder / "outside"), "keep");
    // symlink_status does not follow links, so "regular" means that the link itself is gone and
    // not that its target is a file.
    EXPECT_EQ(fs::symlink_status(folder / "data/linked.json").type(), fs::file_type::regular);

    // linked.json exists, so the rename fails and state.json keeps its name. The next rename
    // depends on that: it moves the same file to a free name, with "second" still in it.
    EXPECT_EQ(data.renameWithoutReplacing("state.json", "linked.json"), std::errc::file_exists);
    EXPECT_FALSE(data.renameWithoutReplacing("state.json", "aside.json"));
    EXPECT_EQ(files::read(folder / "data/aside.json"), "second");

    zorv::testing::writeFile(folder / "data/.aside.json.tmp-1-2-3", "left by a killed writer");
    zorv::testing::writeFile(folder / "data/.aside.json.Ab12Cd", "left by an earlier version");
    zorv::testing::writeFile(folder / "data/.other.json.tmp-1", "another file's");
    fs::create_symlink(folder / "outside", folder / "data/.aside.json.link");
    // Two of the four planted names go: regular files that start with ".aside.json.". The
    // temporary of other.json belongs to another file, the link matches the prefix but is no
    // regular file, and aside.json itself is not a temporary.
    data.removeTemporaryFiles("aside.json");
    EXPECT_EQ(namesIn(folder / "data"),
              (std::set<std::string>{"aside.json", "linked.json", ".other.json.tmp-1", ".aside.json.link"}));
    EXPECT_EQ(files::read(folder / "outside"), "keep");
}

TEST(FileLock, RefusesALinkOrPipeInTheLockFilesPlace) {
    TemporaryFolder folder;
    auto opening = PrivateDataFolder::openForWriting(folder / "data");
    ASSERT_TRUE(opening.folder.has_value());
    std::string problem;
    {
        auto lock = FileLock::acquire(*opening.folder, "made.lock", problem);
        ASSERT_TRUE(lock.has_value()) << problem;
        EXPECT_EQ(modeOf(folder / "data/made.lock"), 0600u);
    }
    // The target does not exist, so an open that followed the link and created files would make
    // it. The last check of this test looks for exactly that.
    fs::create_symlink(folder / "target", folder / "data/link.lock");
    ASSERT_EQ(::mkfifo((folder / "data/pipe.lock").c_str(), 0600), 0);
    EXPECT_FALSE(FileLock::acquire(*opening.folder, "link.lock", problem).has_value());
    EXPECT_EQ(problem, "is a symbolic link");
    EXPECT_FALSE(FileLock::acquire(*opening.folder, "pipe.lock", problem).has_value());
    EXPECT_EQ(problem, "is not a regular file of this user");
    // The overload that takes a path has no problem text to give, but must refuse the same two
    // names.
    EXPECT_FALSE(FileLock::acquire(folder / "data/link.lock").has_value());
    EXPECT_FALSE(FileLock::acquire(folder / "data/pipe.lock").has_value());
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "target")));
}

TEST(Files, ReportReadsStopAtTheCapAndRefuseLinksAndPipes) {
    TemporaryFolder folder;
    zorv::testing::writeFile(folder / "report.ips", "0123456789");
    fs::create_symlink(folder / "report.ips", folder / "link.ips");
    ASSERT_EQ(::mkfifo((folder / "pipe.ips").c_str(), 0600), 0);
    // Here the cap cuts: 4 of the 10 bytes come back as a success, where PrivateDataFolder::read
    // would report tooLarge.
    EXPECT_EQ(files::readRegularFilePrefix(folder / "report.ips", 4), "0123");
    EXPECT_EQ(files::readRegularFilePrefix(folder / "report.ips", 100), "0123456789");
    for (const char* name : {"link.ips", "pipe.ips", "missing.ips"}) {
        EXPECT_FALSE(files::readRegularFilePrefix(folder / name, 100).has_value()) << name;
    }
    EXPECT_FALSE(files::readRegularFilePrefix(folder.path(), 100).has_value());
}
