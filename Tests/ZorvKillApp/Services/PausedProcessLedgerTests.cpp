/*
 * Checks the ledger that keeps stopped processes on file, with real sleeping children and real
 * SIGSTOP and SIGCONT signals. Ledgers opened on the same temporary folder meet through the file
 * in it, which lets a second ledger play the next run of the program. Process states are read as
 * letters, 'T' for stopped and 'S' for sleeping, and changes are polled with waitUntil because a
 * signal may take effect a little after it is sent. An entry pairs a pid with a start time, so
 * that a reused pid is not taken for the process that was stopped.
 */
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/PausedProcessLedger.hpp"
#include "ZorvPlatform/ProcessControl.hpp"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace zorv::testing {
namespace {

using app::PausedProcessLedger;
using Entry = PausedProcessLedger::Entry;

// Reads the whole ledger file. A file that cannot be opened gives an empty string, which decode
// turns into no entries.
std::string fileText(const std::filesystem::path& folder) {
    std::ifstream file(folder / std::string(PausedProcessLedger::fileName));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Uses the platform's own reading, so the value can be compared directly with what the ledger
// records. 0 stands for a process whose start time cannot be read.
std::uint64_t startTimeOf(std::int32_t pid) {
    return platform::makeProcessControl()->startTime(pid).value_or(0);
}

class PausedProcessLedgerTest : public ::testing::Test {
protected:
    // Waits for the child to fall asleep, so that a later state letter is not one from its
    // start-up. EXPECT is used because gtest's ASSERT macros cannot leave a function that returns
    // a value.
    std::int32_t startSleeper() {
        const std::int32_t pid = children.start("/bin/sleep", {"600"});
        EXPECT_TRUE(waitUntilAsleep(pid));
        return pid;
    }

    StartedProcesses children;
    TemporaryFolder folder;
};

TEST_F(PausedProcessLedgerTest, APauseIsOnFileUntilItsProcessIsContinued) {
    const std::int32_t pid = startSleeper();
    PausedProcessLedger ledger(folder.path());
    ASSERT_TRUE(ledger.pause(pid));
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'T'; }));
    EXPECT_EQ(PausedProcessLedger::decode(fileText(folder.path())), (std::vector<Entry>{{pid, startTimeOf(pid)}}));
    // The mode must be exactly 0600; one extra bit for the group or others fails the comparison.
    EXPECT_EQ(std::filesystem::status(folder / std::string(PausedProcessLedger::fileName)).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    ledger.resume(pid);
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'S'; }));
    EXPECT_TRUE(PausedProcessLedger::decode(fileText(folder.path())).empty());
}

TEST_F(PausedProcessLedgerTest, TheNextStartContinuesWhatAnEarlierRunLeftStopped) {
    const std::int32_t first = startSleeper();
    const std::int32_t second = startSleeper();
    {
        PausedProcessLedger crashed(folder.path());
        ASSERT_TRUE(crashed.pause(first));
        // note only records, so the test sends the stop signal itself. The entry is made with
        // start time 0 and must still lead resumeLeftovers to this process.
        ASSERT_TRUE(crashed.note(second, 0));
        ::kill(second, SIGSTOP);
        // The run ends here without continuing anything, as a crash would.
    }
    ASSERT_TRUE(waitUntil([&] { return processStateLetter(first) == 'T' && processStateLetter(second) == 'T'; }));

    PausedProcessLedger next(folder.path());
    const auto resumed = next.resumeLeftovers();
    EXPECT_EQ(resumed.size(), 2u);
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(first) == 'S' && processStateLetter(second) == 'S'; }));
    EXPECT_TRUE(PausedProcessLedger::decode(fileText(folder.path())).empty());
    EXPECT_TRUE(next.entries().empty());
}

TEST_F(PausedProcessLedgerTest, AnIdThatNowNamesAnotherProcessIsLeftAlone) {
    const std::int32_t pid = startSleeper();
    ::kill(pid, SIGSTOP);
    ASSERT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'T'; }));
    // The record names the id with a start time of another process: the id was handed out anew.
    writeFile(folder / std::string(PausedProcessLedger::fileName),
              PausedProcessLedger::encode({{pid, startTimeOf(pid) + 1}}));
    PausedProcessLedger ledger(folder.path());
    // A start time that is off by one is enough to make the record name a different process.
    EXPECT_TRUE(ledger.resumeLeftovers().empty());
    EXPECT_EQ(processStateLetter(pid), 'T');

    // note accepts the mismatched start time, so it falls to resumeAll to notice the difference
    // before it signals.
    ASSERT_TRUE(ledger.note(pid, startTimeOf(pid) + 1));
    ledger.resumeAll();
    EXPECT_EQ(processStateLetter(pid), 'T');
    ::kill(pid, SIGCONT);
}

// A resume for an id the ledger does not hold (an auto-freeze wake-up or a focus restore after the
// user continued the process by hand) reaches the process only as the caller knew it: without a start
// time, or with another process's, the stopped process under that id is left alone.
TEST_F(PausedProcessLedgerTest, AResumeOffTheRecordChecksTheStartTime) {
    const std::int32_t pid = startSleeper();
    ASSERT_EQ(::kill(pid, SIGSTOP), 0); // stopped by someone else, so not on the record
    ASSERT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'T'; }));
    PausedProcessLedger ledger(folder.path());
    for (const std::uint64_t startTime : {std::uint64_t{0}, startTimeOf(pid) + 1}) {
        ledger.resume(pid, startTime);
        // A SIGCONT sent by mistake might show only after a moment, so the state is not read at
        // once.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(processStateLetter(pid), 'T') << startTime;
    }
    ledger.resume(pid, startTimeOf(pid));
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'S'; }));
    EXPECT_TRUE(ledger.entries().empty());
}

TEST_F(PausedProcessLedgerTest, AProcessThatIsNotThereIsNeitherPausedNorRecorded) {
    PausedProcessLedger ledger(folder.path());
    const std::int32_t missing = 999'999'999; // above any pid_max
    EXPECT_FALSE(ledger.pause(missing));
    EXPECT_FALSE(ledger.note(missing, 0));
    EXPECT_TRUE(ledger.entries().empty());
    // A refused pause or note does not even leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / std::string(PausedProcessLedger::fileName)));
}

TEST(PausedProcessLedgerFile, EntriesThatCannotBeReadAreSkipped) {
    // Each text is paired with the entries decode must keep. 4294967297 is 2^32 + 1 and would turn
    // into pid 1 if cut to 32 bits, so it has to be dropped before any narrowing. The bare 7 is
    // skipped without costing the valid entry for 300, and text that is not JSON gives an empty
    // list, not an exception.
    const std::vector<std::pair<std::string, std::vector<Entry>>> cases = {
        {R"({"paused":[{"pid":120,"startTime":77}]})", {{120, 77}}},
        {R"({"paused":[{"pid":1,"startTime":77},{"pid":0,"startTime":5},{"pid":-4,"startTime":5}]})", {}},
        {R"({"paused":[{"pid":"120","startTime":77},{"pid":120},{"startTime":77},{"pid":121,"startTime":-1}]})", {}},
        {R"({"paused":[{"pid":4294967297,"startTime":1},{"pid":300,"startTime":9}, 7]})", {{300, 9}}},
        {R"({"paused":{}})", {}},
        {"not json", {}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(PausedProcessLedger::decode(text), expected) << text;
    }
    // The round trip must keep the order too, since vectors compare element by element.
    const std::vector<Entry> entries = {{12, 3400}, {99, 1}};
    EXPECT_EQ(PausedProcessLedger::decode(PausedProcessLedger::encode(entries)), entries);
}

} // namespace
} // namespace zorv::testing
