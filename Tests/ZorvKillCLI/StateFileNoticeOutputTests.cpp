/*
 * Runs the tool against a state.json that is partly unreadable, a FIFO, cut short or impossible to
 * lock, and checks the exit status, both output streams, the target process and what is left on
 * disk. The tests share one state folder, so they begin by deleting it; they then set up the
 * trouble, start a sleeper under a name of its own and pass that name to the tool. Where the guard
 * rules cannot be known, an act has to be refused; where just the log cannot be saved, the act has
 * to stand with a warning.
 */
#include "Support/FinishesInTime.hpp"
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ToolRun.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zorv;
using zorv::testing::runTool;
namespace fs = std::filesystem;

namespace {

// Whether another open file holds an exclusive lock on `file`, as flock(1) takes it.
bool lockIsHeld(const fs::path& file) {
    // Opened without O_CREAT, so asking about a lock file that is not there yet answers false
    // instead of making it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A flock lock belongs to the open file, so this fresh descriptor competes with the holder. If
    // the attempt succeeds, the probe itself owns the lock until the close below gives it back.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// A copy of sleep under a name no other process has, so the tool can only find the test's own child.
class NamedSleeper {
public:
    NamedSleeper() {
        // The kernel keeps at most 15 characters of a task name, so the process ID is cut to five
        // digits: 1234567 gives "zvn34567s0". The counter tells apart the sleepers of one test
        // program.
        name_ = "zvn" + std::to_string(::getpid() % 100000) + "s" + std::to_string(counter_++);
        const auto program = folder_.path() / name_;
        // The kernel takes the task name from the file that is executed, so a renamed copy is
        // enough to rename the process.
        fs::copy_file("/bin/sleep", program);
        pid_ = processes_.startInOwnSession(program.string(), {"300"});
        // The tests later read the letter 'S' as "not stopped", so the child has to be asleep
        // before the tool runs. A fatal assertion cannot be used in a constructor.
        EXPECT_TRUE(zorv::testing::waitUntilAsleep(pid_));
    }
    const std::string& name() const { return name_; }
    std::int32_t pid() const { return pid_; }
    bool isRunning() const { return !zorv::testing::hasEnded(pid_); }

private:
    static inline int counter_ = 0;
    // Members are destroyed in reverse order: processes_ goes first, while the folder holding its
    // program still exists.
    zorv::testing::TemporaryFolder folder_;
    std::string name_;
    zorv::testing::StartedProcesses processes_;
    std::int32_t pid_ = 0;
};

// Looked up in the test process; the tests rely on the tool it starts arriving at the same folder.
fs::path stateFolder() {
    return platform::paths::applicationSupport() / "ZorvKill";
}

// Finds the copy the tool sets aside before it repairs a state file. Iterating throws when the
// state folder is missing, so call it once the folder exists; with several copies, whichever the
// directory yields first is returned.
std::optional<fs::path> asideFile() {
    for (const auto& entry : fs::directory_iterator(stateFolder())) {
        if (entry.path().filename().string().starts_with("state.json.unreadable-")) {
            return entry.path();
        }
    }
    return std::nullopt;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(ZorvKillStateFileNotices, AnUnknownActionInOneLogEntryKeepsTheGuardRulesInForce) {
    fs::remove_all(stateFolder());
    NamedSleeper sleeper;
    // The rule names the running sleeper and is well formed; just the action "vaporize" in the log
    // entry is unknown. One bad entry must not cost the user the rule.
    const std::string text = R"({"guardedRules":[{"id":"2F1A3B4C-5D6E-4F70-8192-A3B4C5D6E7F8",)"
                             R"("displayName":"Guarded","executableName":")" +
                             sleeper.name() +
                             R"("}],"logs":[{"id":"0D1E2F30-4152-4637-8899-AABBCCDDEEFF",)"
                             R"("timestamp":"2026-01-02T03:04:05Z","processName":"x","pid":42,)"
                             R"("action":"vaporize","affectedCount":1,"succeeded":true,"detail":"x"}]})";
    zorv::testing::writeFile(stateFolder() / "state.json", text);

    auto pause = runTool({"pause", sleeper.name(), "--json"});
    EXPECT_EQ(pause.exitCode, 1) << "the guard rule refuses the pause";
    // A pause that went through would show 'T' here.
    EXPECT_EQ(zorv::testing::processStateLetter(sleeper.pid()), 'S');
    EXPECT_TRUE(contains(pause.stderr, "zorvkill: warning: records of the state file")) << pause.stderr;
    // The first and the last match at the same position mean a single occurrence. Two failed
    // searches would be equal as well, which the check before this one rules out.
    EXPECT_EQ(pause.stderr.find("records of the state file"), pause.stderr.rfind("records of the state file"))
        << "told once however many stores read it: " << pause.stderr;
    EXPECT_TRUE(contains(pause.stderr, "logs[0]")) << pause.stderr;
    EXPECT_TRUE(contains(pause.stderr, "it was kept as")) << pause.stderr;
    ASSERT_TRUE(json::parse(pause.stdout).has_value()) << "standard output stays one JSON document";

    auto aside = asideFile();
    ASSERT_TRUE(aside.has_value());
    // The copy has to match the original byte for byte, so that the dropped entry can still be
    // recovered by hand.
    EXPECT_EQ(platform::files::read(*aside), text);
    auto state = KillHistoryAndGuardStore().snapshot();
    ASSERT_EQ(state.guardedRules.size(), 1u);
    EXPECT_EQ(state.guardedRules[0].executableName, sleeper.name());
    EXPECT_EQ(state.logs.size(), 1u) << "the refusal is logged; the unreadable entry is left out";

    // The next run reads the repaired file whole and has nothing to say.
    auto again = runTool({"pause", sleeper.name()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_FALSE(contains(again.stderr, "warning")) << again.stderr;
}

TEST(ZorvKillStateFileNotices, AFifoStateFileDoesNotHangTheToolAndStaysInPlace) {
    fs::remove_all(stateFolder());
    fs::create_directories(stateFolder());
    // Opening a FIFO for reading blocks until a writer comes, and none ever does here, so a plain
    // open in the tool would hang.
    ASSERT_EQ(::mkfifo((stateFolder() / "state.json").c_str(), 0600), 0);
    NamedSleeper sleeper;
    ASSERT_TRUE(zorv::testing::finishesInTime(
        [&] {
            // The body leaves through _exit, which runs no destructors, so the sleeper remains for
            // the checks that follow. Its findings can get out just as an exit status, hence the
            // single 0 or 1.
            auto pause = runTool({"pause", sleeper.name()});
            const bool told = contains(pause.stderr, "is not a regular file") && contains(pause.stderr, "Refused: ");
            ::_exit(pause.exitCode == 1 && told ? 0 : 1);
        },
        std::chrono::seconds(30)));
    // That something did not happen cannot be polled for, so a wrongly sent stop signal gets a
    // moment to show in the state letter.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(zorv::testing::processStateLetter(sleeper.pid()), 'S') << "the guard list could not be read";
    EXPECT_FALSE(asideFile().has_value());
    // Looks at the directory entry without opening it, since a read would block here too.
    EXPECT_EQ(fs::symlink_status(stateFolder() / "state.json").type(), fs::file_type::fifo);
}

TEST(ZorvKillStateFileNotices, ATruncatedStateFileKeepsTheGuardedProcessAliveRunAfterRun) {
    fs::remove_all(stateFolder());
    NamedSleeper sleeper;
    const auto file = stateFolder() / "state.json";
    // The text ends right after the executable name, with the object, list and document still
    // open. Unlike one bad log entry, this leaves no rule that can be relied on, so the tool has
    // to refuse.
    const std::string text = R"({"guardedRules":[{"id":"2F1A3B4C-5D6E-4F70-8192-A3B4C5D6E7F8",)"
                             R"("displayName":"Guarded","executableName":")" +
                             sleeper.name() + R"(")";
    zorv::testing::writeFile(file, text);
    // The second run shows that the first refusal did not move the file aside or replace it with
    // an empty one, which would have let this kill through.
    for (int run = 0; run < 2; ++run) {
        auto kill = runTool({"kill", sleeper.name()});
        EXPECT_EQ(kill.exitCode, 1) << run;
        EXPECT_EQ(kill.stdout, "") << run;
        EXPECT_TRUE(kill.stderr.starts_with("Refused: the guard list in " + file.string() + " cannot be read"))
            << kill.stderr;
        EXPECT_TRUE(contains(kill.stderr, "Fix the file, or remove it")) << kill.stderr;
        EXPECT_TRUE(sleeper.isRunning()) << run;
        EXPECT_EQ(platform::files::read(file), text) << "the file stays as the user left it";
    }
    auto json = runTool({"kill", sleeper.name(), "--json"});
    EXPECT_EQ(json.exitCode, 1);
    // The variable named json does not hide the type: a name before :: is looked up among
    // namespaces and types alone.
    EXPECT_EQ((*json::parse(json.stdout))["ok"], false);
    EXPECT_FALSE(asideFile().has_value());

    // Reading goes on as ever.
    auto frozen = runTool({"frozen", "--json"});
    // Listing frozen processes changes nothing, so an unreadable guard list is no reason to refuse
    // it.
    EXPECT_EQ(frozen.exitCode, 0);
    EXPECT_EQ((*json::parse(frozen.stdout))["ok"], true);
    EXPECT_TRUE(sleeper.isRunning());

    // Removed, as the error says: the kill goes ahead.
    fs::remove(file);
    auto mended = runTool({"kill", sleeper.name()});
    EXPECT_EQ(mended.exitCode, 0) << mended.stderr;
    // The signal is sent before the tool returns, but the process may take a little longer to
    // disappear, so its end is polled.
    EXPECT_TRUE(zorv::testing::waitUntil([&] { return !sleeper.isRunning(); }));
}

TEST(ZorvKillStateFileNotices, AnActionWhoseLogCannotBeSavedKeepsItsStatusAndSaysSo) {
    fs::remove_all(stateFolder());
    fs::create_directories(stateFolder());
    zorv::testing::TemporaryFolder outside;
    // The link points at a file that does not exist. An open that creates and follows links would
    // make "planted" outside the state folder, which the last check of this test looks for.
    fs::create_symlink(outside / "planted", stateFolder() / "state.json.lock");
    NamedSleeper sleeper;
    auto pause = runTool({"pause", sleeper.name()});
    // The exit status tells of the pause, which worked; the lost log entry is reported on standard
    // error alone.
    EXPECT_EQ(pause.exitCode, 0) << pause.stderr;
    EXPECT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::processStateLetter(sleeper.pid()) == 'T'; }));
    EXPECT_TRUE(contains(pause.stderr, "zorvkill: warning: the state file ")) << pause.stderr;
    EXPECT_TRUE(contains(pause.stderr, "was not updated: its lock file ")) << pause.stderr;
    EXPECT_FALSE(fs::exists(stateFolder() / "state.json"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "planted")));
}

TEST(ZorvKillStateFileNotices, AnotherProgramHoldingTheLockDelaysTheReportOnlyBriefly) {
    fs::remove_all(stateFolder());
    fs::create_directories(stateFolder());
    NamedSleeper sleeper;
    // Another program of the same user holds the lock far longer than the tool waits.
    zorv::testing::StartedProcesses holders;
    const auto lock = stateFolder() / "state.json.lock";
    // flock keeps the lock for as long as the sleep it starts, 60 seconds.
    holders.start("/usr/bin/flock", {"-x", lock.string(), "/bin/sleep", "60"});
    // Once it holds the lock, not merely made its file.
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return lockIsHeld(lock); }));

    const auto started = std::chrono::steady_clock::now();
    auto pause = runTool({"pause", sleeper.name()});
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(pause.exitCode, 0) << "the act stands: " << pause.stderr;
    // Well below the holder's 60 seconds, so passing means that the tool gave up waiting, not that
    // the lock came free.
    EXPECT_LT(took, std::chrono::seconds(15));
    EXPECT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::processStateLetter(sleeper.pid()) == 'T'; }));
    EXPECT_TRUE(contains(pause.stdout, "Suspended " + sleeper.name())) << pause.stdout;
    EXPECT_TRUE(contains(pause.stderr, "zorvkill: warning: the state file ")) << pause.stderr;
    EXPECT_TRUE(contains(pause.stderr, "is held by another program")) << pause.stderr;
    EXPECT_FALSE(fs::exists(stateFolder() / "state.json")) << "nothing was written without the lock";
}
