/*
 * Checks a bus that keeps the latest status and live tile of several apps as JSON files under one
 * folder and tells other processes about changes through announcements. Most tests build a Board,
 * publish records or write files by hand, then read them back through the bus or look at the file
 * system. Readers get the current time as an argument, so the tests share one fixed stamp and move
 * records around it. Announcements go to a recorder, which also lets a test deliver one and watch
 * it reach an observer through the main loop.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Support/ExitedProcess.hpp"
#include "ZorvKit/Support/MainLoopSpinning.hpp"
#include "ZorvKit/Support/RecordingAnnouncements.hpp"
#include "ZorvKit/System/ZorvSuiteTelemetryBus.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zorv;
using zorv::testing::fixture;
using zorv::testing::RecordingAnnouncements;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;

namespace {

using Tone = ZorvLiveActivityTile::Tone;
namespace fs = std::filesystem;

// Whole seconds, as the files carry them, so a record reads back equal.
const Date now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());

// Used as the sender of good records: it is certainly alive while the test runs, and readers
// refuse a sender that has exited.
std::int32_t ownPID() {
    return static_cast<std::int32_t>(::getpid());
}

// Takes the fixture's content but replaces its date and sender, as a stored date would age and a
// stored process would be gone. With the default arguments two calls give equal records, which the
// read-back and the unchanged-file checks need. The fixture has to decode, as the result is
// dereferenced at once.
ZorvKillLiveStatus killStatus(Date stamp = now, std::int32_t sender = ownPID()) {
    auto status = *ZorvKillLiveStatus::decode(fixture("live-status/zorvkill-live.json"));
    status.timestamp = stamp;
    status.senderPID = sender;
    return status;
}

// Tiles differ just in app, priority and date, the three things the reading order depends on.
ZorvLiveActivityTile tile(ZorvSuiteApp app, std::int64_t priority, Date stamp) {
    return ZorvLiveActivityTile::make(app, stamp, ownPID(), "Title", "Başlık", "1", std::nullopt, 0.5, std::nullopt,
                                      Tone::neutral, priority);
}

// The members are built in this order: root needs the folder, and the bus needs root and the
// announcements. They go in reverse, so the bus is gone before the folder is. Nothing here creates
// root itself; that is left to the first publish or to the test.
struct Board {
    TemporaryFolder folder;
    RecordingAnnouncements announcements;
    fs::path root = folder / "Vantorel/SuiteTelemetry";
    ZorvSuiteTelemetryBus bus{root, announcements};
};

// Keeps the read, write and execute bits of owner, group and others and drops the set-ID and
// sticky bits, so the result can be compared with plain permission values.
fs::perms modeOf(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::all;
}

} // namespace

// The second check holds only if nothing else has made this folder before, so other tests must
// keep to temporary roots.
TEST(ZorvSuiteTelemetryBus, TheDefaultRootLiesInApplicationSupport) {
    RecordingAnnouncements announcements;
    ZorvSuiteTelemetryBus bus(std::nullopt, announcements);
    EXPECT_EQ(bus.baseDirectory(), platform::paths::applicationSupport() / "Vantorel" / "SuiteTelemetry");
    EXPECT_FALSE(fs::exists(bus.baseDirectory())) << "creating a bus creates no folder";
}

// Publishes one record for each of the seven apps and reads it back. The last argument of five
// publishers decides whether the update is announced; the kill and pulse publishers take no such
// argument.
TEST(ZorvSuiteTelemetryBus, EachAppPublishesToItsOwnFileAndReadsBack) {
    Board board;
    const auto ram = [] {
        auto status = *ZorvRAMLiveStatus::decode(fixture("live-status/zorvram-live.json"));
        status.timestamp = now;
        status.senderPID = ownPID();
        // The nested progress record has a date of its own, which is not changed by setting the
        // status date. The dereference needs a fixture that contains this part.
        status.offloadProgress->timestamp = now;
        return status;
    }();
    auto pulse = *ZorvPulseLiveStatus::decode(fixture("live-status/zorvpulse-live.json"));
    pulse.timestamp = now;
    pulse.senderPID = ownPID();
    const auto mixer = ZorvMixerLiveStatus::make({now, ownPID(), 0.5, "Speakers", {}});
    const auto music = ZorvMusicLiveStatus::make({now, ownPID(), "t", "a", "b", "q", true, 1, 2, 0.5});
    auto focus = ZorvFocusLiveStatus::make({});
    focus.timestamp = now;
    focus.senderPID = ownPID();
    auto task = ZorvTaskLiveStatus::make({});
    task.timestamp = now;
    task.senderPID = ownPID();
    task.miniPanelFrame = ZorvScreenRect::make(1, 2, 3, 4);

    board.bus.publishKillStatus(killStatus());
    board.bus.publishPulseStatus(pulse);
    // Has to stand before the next publishers, because the recorder keeps adding up and RAM is the
    // first to announce.
    EXPECT_TRUE(board.announcements.postedNames().empty()) << "the kill and sensor publishers never announce";
    board.bus.publishRAMStatus(ram, true);
    board.bus.publishMixerStatus(mixer, false);
    board.bus.publishMusicStatus(music, true);
    board.bus.publishFocusStatus(focus, false);
    board.bus.publishTaskStatus(task, true);
    // RAM, music and task passed true, mixer and focus passed false, which makes three posts of
    // the same name.
    EXPECT_EQ(board.announcements.postedNames(),
              std::vector<std::string>(3, ZorvSuiteTelemetryBus::telemetryUpdatedNotification));

    // Neither folder existed before the first publish, so these modes are the ones the bus gave
    // them: full access for the owner and none for group or others.
    EXPECT_EQ(modeOf(board.root), fs::perms::owner_all);
    EXPECT_EQ(modeOf(board.folder / "Vantorel"), fs::perms::owner_all);
    for (const char* name : {"zorvkill-live.json", "zorvpulse-live.json", "zorvram-live.json", "zorvmixer-live.json",
                             "zorvmusic-live.json", "zorvfocus-live.json", "zorvtask-live.json"}) {
        EXPECT_TRUE(fs::is_regular_file(board.root / name)) << name;
    }
    EXPECT_EQ(board.bus.readKillStatus(now, 18), killStatus());
    EXPECT_EQ(board.bus.readPulseStatus(now, 18), pulse);
    EXPECT_EQ(board.bus.readRAMStatus(now, 18), ram);
    EXPECT_EQ(board.bus.readMixerStatus(now, 18), mixer);
    EXPECT_EQ(board.bus.readMusicStatus(now, 18), music);
    EXPECT_EQ(board.bus.readFocusStatus(now, 18), focus);
    EXPECT_EQ(board.bus.readTaskStatus(now, 18), task);
}

// Writes the file by hand instead of publishing it, so that a case can hold what a publisher would
// not produce. A refused file gives an empty result, not an exception.
TEST(ZorvSuiteTelemetryBus, ReadersAcceptOnlyReadableFreshFilesOfTheirOwnRecord) {
    const auto gone = zorv::testing::exitedProcessID();
    struct Case {
        const char* what;
        std::function<void(const fs::path& file, const fs::path& root)> write;
        bool reads;
    };
    // The closure holds its own copy of the status, so it can run later from the table, and
    // encodes it just when the case is written.
    auto record = [](ZorvKillLiveStatus status) {
        return [status](const fs::path& file, const fs::path&) { writeFile(file, *status.encoded()); };
    };
    // With a limit of 18 seconds, 10 passes and 19 fails on both sides of now, so a date in the
    // future is measured by its distance too. The exited and zero senders carry a fresh date,
    // which leaves the process ID as the sole reason for refusing them.
    const std::vector<Case> cases{
        {"ten seconds old", record(killStatus(now - std::chrono::seconds(10))), true},
        {"ten seconds ahead", record(killStatus(now + std::chrono::seconds(10))), true},
        {"nineteen seconds old", record(killStatus(now - std::chrono::seconds(19))), false},
        {"nineteen seconds ahead", record(killStatus(now + std::chrono::seconds(19))), false},
        {"sender exited", record(killStatus(now, gone)), false},
        {"sender zero", record(killStatus(now, 0)), false},
        {"no file", [](const fs::path&, const fs::path&) {}, false},
        {"damaged", [](const fs::path& file, const fs::path&) { writeFile(file, "{\"timestamp\":"); }, false},
        {"another record",
         [](const fs::path& file, const fs::path&) { writeFile(file, fixture("live-status/zorvpulse-live.json")); },
         false},
        {"date with a fraction",
         [](const fs::path& file, const fs::path&) {
             auto text = *killStatus().encoded();
             // Finds the first string ending in Z and puts the fraction before that letter, so a
             // time such as 12:00:05Z becomes 12:00:05.5Z. If there were no such string, insert
             // would throw instead of letting the case pass with an unchanged file.
             auto at = text.find("Z\"");
             writeFile(file, text.insert(at, ".5"));
         },
         false},
        {"link to a good record",
         [](const fs::path& file, const fs::path& root) {
             // The target is a record the reader would accept under the proper name, so the
             // refusal comes from the link and not from the content.
             writeFile(root / "elsewhere.json", *killStatus().encoded());
             fs::create_symlink(root / "elsewhere.json", file);
         },
         false},
    };
    for (const auto& c : cases) {
        Board board;
        // No publisher has run on this board, so the folder has to be made before a case can put a
        // file or link in it.
        fs::create_directories(board.root);
        c.write(board.root / "zorvkill-live.json", board.root);
        EXPECT_EQ(board.bus.readKillStatus(now, 18).has_value(), c.reads) << c.what;
    }
}

// Status and tile differ when writing fails: a status is still announced, a tile is not. The first
// RAM publish passes false, so the single post counted below belongs to the failed one.
TEST(ZorvSuiteTelemetryBus, ARecordThatCannotBeEncodedLeavesTheOldFile) {
    Board board;
    board.bus.publishKillStatus(killStatus());
    auto ram = *ZorvRAMLiveStatus::decode(fixture("live-status/zorvram-live.json"));
    ram.senderPID = ownPID();
    ram.timestamp = now;
    board.bus.publishRAMStatus(ram, false);
    const auto before = *platform::files::read(board.root / "zorvram-live.json");

    // JSON has no way to write NaN, so this one field makes the whole record impossible to encode.
    ram.usedPercent = NAN;
    board.bus.publishRAMStatus(ram, true);
    EXPECT_EQ(*platform::files::read(board.root / "zorvram-live.json"), before);
    EXPECT_EQ(board.announcements.postedNames().size(), 1u) << "the announcement goes out all the same";

    auto brokenTile = tile(ZorvSuiteApp::zorvRAM, 1, now);
    brokenTile.progress = NAN;
    board.bus.publishLiveTile(brokenTile, true);
    EXPECT_FALSE(fs::exists(board.root / "LiveTiles/zorvram.json"));
    EXPECT_EQ(board.announcements.postedNames().size(), 1u) << "an unwritable tile is not announced";

    // Nor is one whose folder is a link: nothing is written where it leads.
    const auto elsewhere = board.folder / "elsewhere";
    fs::create_directory(elsewhere);
    // The link can be made only because the refused tile left no LiveTiles folder behind; with one
    // in place this call would throw.
    fs::create_directory_symlink(elsewhere, board.root / "LiveTiles");
    // This tile encodes without trouble, unlike the one above, so the link alone stops it. The
    // count stays at one even though announcing was asked for.
    board.bus.publishLiveTile(tile(ZorvSuiteApp::zorvRAM, 1, now), true);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(board.announcements.postedNames().size(), 1u);
}

TEST(ZorvSuiteTelemetryBus, ALiveFileIsReplacedOnlyWhenItsTextChanged) {
    // Every write renames a new file over the old one, so an unchanged inode means nothing was written.
    auto inodeOf = [](const fs::path& path) {
        // An ASSERT cannot be used in a lambda that returns a value, so a failed stat runs on; the
        // zeroed struct then yields inode 0 rather than a random number.
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return status.st_ino;
    };
    Board board;
    const auto statusFile = board.root / "zorvkill-live.json";
    const auto tileFile = board.root / "LiveTiles/zorvkill.json";
    board.bus.publishKillStatus(killStatus());
    board.bus.publishLiveTile(tile(ZorvSuiteApp::zorvKill, 1, now), false);
    const auto statusInode = inodeOf(statusFile);
    const auto tileInode = inodeOf(tileFile);

    board.bus.publishKillStatus(killStatus());
    board.bus.publishLiveTile(tile(ZorvSuiteApp::zorvKill, 1, now), false);
    EXPECT_EQ(inodeOf(statusFile), statusInode);
    EXPECT_EQ(inodeOf(tileFile), tileInode);

    // The date is the only difference from the records before, and it is enough to change the text
    // and cause a new write.
    const Date later = now + std::chrono::seconds(2);
    board.bus.publishKillStatus(killStatus(later));
    board.bus.publishLiveTile(tile(ZorvSuiteApp::zorvKill, 1, later), false);
    // Until the rename the new file exists beside the old one, so it cannot have been given the
    // same inode.
    EXPECT_NE(inodeOf(statusFile), statusInode);
    EXPECT_NE(inodeOf(tileFile), tileInode);
    EXPECT_EQ(board.bus.readKillStatus(later, 18), killStatus(later));
    EXPECT_EQ(modeOf(statusFile), fs::perms::owner_read | fs::perms::owner_write);
}

// Expected order: ZorvRAM with priority 5, though it is the oldest accepted tile, then ZorvPulse
// with 3. Three tiles share priority 1: ZorvKill is newest and leads, while ZorvClean and ZorvNet
// have the same date and fall back to their names. ZorvNet is published before ZorvClean, so the
// order of writing cannot produce this result by chance.
TEST(ZorvSuiteTelemetryBus, TilesComeFreshAndInPriorityThenTimeThenNameOrder) {
    Board board;
    EXPECT_TRUE(board.bus.readLiveTiles(now, 18).empty()) << "no folder yet";

    const auto earlier = now - std::chrono::seconds(5);
    board.bus.publishLiveTile(tile(ZorvSuiteApp::zorvNet, 1, earlier), false);
    board.bus.publishLiveTile(tile(ZorvSuiteApp::zorvRAM, 5, now - std::chrono::seconds(9)), true);
    board.bus.publishLiveTile(tile(ZorvSuiteApp::zorvKill, 1, now), false);
    board.bus.publishLiveTile(tile(ZorvSuiteApp::zorvClean, 1, earlier), false);
    board.bus.publishLiveTile(tile(ZorvSuiteApp::zorvWake, 9, now - std::chrono::seconds(30)), false); // stale
    EXPECT_EQ(board.announcements.postedNames().size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(board.root / "LiveTiles/zorvram.json"));
    EXPECT_EQ(modeOf(board.root / "LiveTiles"), fs::perms::owner_all);

    const auto tiles = board.root / "LiveTiles";
    writeFile(tiles / "PULSE.JSON", *tile(ZorvSuiteApp::zorvPulse, 3, now).encoded()); // any name, any case
    // This tile and the next are fresh and have priority 7, so either would head the list if
    // hidden files or other extensions were read. The damaged file after them must be skipped
    // without losing the rest.
    writeFile(tiles / ".hidden.json", *tile(ZorvSuiteApp::zorvTor, 7, now).encoded());
    writeFile(tiles / "zorvtask.txt", *tile(ZorvSuiteApp::zorvTask, 7, now).encoded());
    writeFile(tiles / "broken.json", "not json");

    std::vector<std::string> order;
    for (const auto& read : board.bus.readLiveTiles(now, 18)) {
        order.push_back(read.id());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"ZorvRAM", "ZorvPulse", "ZorvKill", "ZorvClean", "ZorvNet"}));

    board.bus.clearLiveTile(ZorvSuiteApp::zorvRAM);
    board.bus.clearLiveTile(ZorvSuiteApp::zorvDB); // no tile: nothing happens
    EXPECT_FALSE(fs::exists(tiles / "zorvram.json"));
    EXPECT_EQ(board.bus.readLiveTiles(now, 18).size(), 4u);
}

TEST(ZorvSuiteTelemetryBus, ClearingTouchesOnlyTheSevenPublishingApps) {
    Board board;
    board.bus.publishKillStatus(killStatus());
    // The name follows the pattern of the real status files, so a clear that merely built the path
    // from the app would delete it.
    writeFile(board.root / "zorvnet-live.json", "{}");
    board.bus.clearStatus(ZorvSuiteApp::zorvNet);
    board.bus.clearStatus(ZorvSuiteApp::zorvKill);
    board.bus.clearStatus(ZorvSuiteApp::zorvMusic); // no file
    EXPECT_TRUE(fs::exists(board.root / "zorvnet-live.json"));
    EXPECT_FALSE(fs::exists(board.root / "zorvkill-live.json"));
}

// A delivery just queues the callback; it runs when the main loop turns. That is why the count is
// still zero after two deliveries and reaches two, not one, once the loop spins.
TEST(ZorvSuiteTelemetryBus, ObserversRunOnTheMainLoopAfterEachDelivery) {
    Board board;
    int updates = 0;
    auto observation = board.bus.observeTelemetryUpdates([&] { ++updates; });
    board.announcements.deliver(ZorvSuiteTelemetryBus::telemetryUpdatedNotification);
    board.announcements.deliver(ZorvSuiteTelemetryBus::telemetryUpdatedNotification);
    EXPECT_EQ(updates, 0) << "never inside the delivery";
    EXPECT_TRUE(zorv::testing::spinMainLoopUntil([&] { return updates == 2; }));

    std::vector<std::optional<std::string>> targets;
    auto hover = board.bus.observeFocusDockHover([&](std::optional<std::string> target) { targets.push_back(target); });
    // Just the exact texts "mini" and "studio" come through as targets. "none" and "Mini" reach
    // the observer as no target, so unknown text still causes a call and letter case matters.
    for (const char* object : {"mini", "studio", "none", "Mini", ""}) {
        board.announcements.deliver(ZorvSuiteTelemetryBus::focusDockHoverNotification, object);
    }
    ASSERT_TRUE(zorv::testing::spinMainLoopUntil([&] { return targets.size() == 5; }));
    EXPECT_EQ(targets,
              (std::vector<std::optional<std::string>>{"mini", "studio", std::nullopt, std::nullopt, std::nullopt}));

    // The way out mirrors the way in: no target is posted as the text "none", which the observer
    // above turns back into an empty value.
    board.bus.postFocusDockHoverTarget(std::nullopt);
    board.bus.postFocusDockHoverTarget("studio");
    EXPECT_EQ(board.announcements.postedObjectTexts(), (std::vector<std::string>{"none", "studio"}));
    EXPECT_EQ(board.announcements.postedNames().back(), ZorvSuiteTelemetryBus::focusDockHoverNotification);
}

// A target qualifies if it holds the centre of the dragged frame or if the overlap reaches 22 % of
// the dragged area. The mini target is asked first, so it wins when both qualify.
TEST(ZorvSuiteTelemetryBus, DockDropTargetByCentreOrShareOfArea) {
    const ZorvRect dragged{0, 0, 100, 100};
    struct Case {
        const char* what;
        ZorvRect dragged;
        std::optional<ZorvRect> mini, studio;
        std::optional<std::string> expected;
    };
    // The dragged frame has its centre at 50,50 and an area of 10000. A target starting at x 78
    // overlaps 22 by 100, or 2200, which is just enough; one starting at 79 gives 2100 and fails.
    // Near edges count as inside and far edges do not. In the far-edge case the overlap is 10 by
    // 50, or 500: 5 % of the dragged area but a third of the target, so the share is not taken
    // from the target.
    const std::vector<Case> cases{
        {"no targets", dragged, std::nullopt, std::nullopt, std::nullopt},
        {"a dragged frame one point wide", {40, 0, 1, 100}, ZorvRect{0, 0, 500, 500}, std::nullopt, std::nullopt},
        {"a target one point high", dragged, ZorvRect{0, 50, 500, 1}, std::nullopt, std::nullopt},
        {"centre inside a small target", dragged, ZorvRect{45, 45, 10, 10}, std::nullopt, "mini"},
        {"exactly 22 %", dragged, ZorvRect{78, 0, 100, 100}, std::nullopt, "mini"},
        {"21 %", dragged, ZorvRect{79, 0, 100, 100}, std::nullopt, std::nullopt},
        {"centre on the near edge", dragged, std::nullopt, ZorvRect{50, 50, 10, 10}, "studio"},
        {"centre on the far edge", dragged, std::nullopt, ZorvRect{40, -100, 10, 150}, std::nullopt},
        {"both qualify", dragged, ZorvRect{0, 0, 100, 100}, ZorvRect{0, 0, 100, 100}, "mini"},
        {"only the studio qualifies", dragged, ZorvRect{300, 300, 10, 10}, ZorvRect{50, 0, 100, 100}, "studio"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvSuiteTelemetryBus::detectDockDropTarget(c.dragged, c.mini, c.studio), c.expected) << c.what;
    }
}

// Zero and negative numbers need their own refusal: to the POSIX kill call they mean groups of
// processes, not a single one, so asking the system could wrongly answer yes.
TEST(ZorvSuiteTelemetryBus, ProcessProbe) {
    EXPECT_TRUE(ZorvSuiteTelemetryBus::isPIDAlive(ownPID()));
    EXPECT_TRUE(ZorvSuiteTelemetryBus::isPIDAlive(1)) << "another user's process exists too";
    EXPECT_FALSE(ZorvSuiteTelemetryBus::isPIDAlive(0));
    EXPECT_FALSE(ZorvSuiteTelemetryBus::isPIDAlive(-1));
    EXPECT_FALSE(ZorvSuiteTelemetryBus::isPIDAlive(zorv::testing::exitedProcessID()));
}
