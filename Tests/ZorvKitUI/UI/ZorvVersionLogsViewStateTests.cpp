/*
 * Tests the state behind the logs list without any widget or Qt application. Entries go into the
 * logger, and the state reads them back on each reload or change of level as a limited list,
 * newest first. Copying reads the logger separately, with a higher limit and in the opposite
 * order. Releases come from a JSON Lines file in the given folder, or from a fallback list.
 */
#include "Support/LogDoubles.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/UI/ZorvVersionLogsViewState.hpp"

#include <gtest/gtest.h>

using namespace zorv;

namespace {

struct LogsFixture : ::testing::Test {
    // Declared before the logger because the logger's initializer uses its path; members are
    // destroyed in reverse, so the logger goes first.
    zorv::testing::TemporaryFolder folder;
    ZorvAppLogger logger{"LogsViewApp",
                         folder / "logs",
                         1 << 20,
                         2,
                         [] {
                             return ZorvAppVersion{"3.1", "31"};
                         },
                         {std::make_shared<zorv::testing::RecordingSystemLog>(),
                          std::make_shared<zorv::testing::RecordingFileManager>(true), nullptr}};
    ZorvVersionLogsViewState state;
};

ZorvReleaseLogRecord record(std::string app, std::string version) {
    ZorvReleaseLogRecord r;
    r.timestamp = "2026-01-02T03:04:05Z";
    r.app = std::move(app);
    r.toVersion = std::move(version);
    return r;
}

} // namespace

TEST_F(LogsFixture, ListsTheNewestEntriesOfTheLogAtTheChosenLevel) {
    for (int i = 0; i < 130; ++i) {
        logger.log(i % 2 == 0 ? ZorvLogLevel::debug : ZorvLogLevel::warn, "cat", "line " + std::to_string(i));
    }
    state.reloadAll(logger, "LogsViewApp", {}, folder.path());
    ASSERT_EQ(state.entries.size(), 120u);
    EXPECT_EQ(state.entries.front().message, "line 129");
    EXPECT_TRUE(state.releases.empty());

    state.selectLevel(ZorvLogLevel::warn, logger);
    ASSERT_EQ(state.entries.size(), 65u);
    EXPECT_EQ(state.entries.back().message, "line 1");
    state.selectLevel(ZorvLogLevel::error, logger);
    EXPECT_TRUE(state.entries.empty());
}

TEST_F(LogsFixture, CopyTakesUpTo250EntriesOldestFirstAndStaysCopied) {
    for (int i = 0; i < 260; ++i) {
        logger.info("entry " + std::to_string(i), "net");
    }
    state.reloadEntries(logger);
    const std::string text = state.copyText(logger);
    EXPECT_TRUE(state.copiedToast);
    // 250 lines are joined by 249 breaks, with none at the end. Of 260 entries the newest 250 are
    // kept, entry 10 to entry 259.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 249);
    EXPECT_NE(text.find("[INFO] [v3.1#31] [net] entry 10"), std::string::npos);
    // The line break in the search text keeps entry 90 and the like from matching.
    EXPECT_EQ(text.find("entry 9\n"), std::string::npos);
    EXPECT_LT(text.find("entry 10"), text.find("entry 259"));

    state.clear(logger);
    EXPECT_TRUE(state.entries.empty());
    EXPECT_TRUE(state.copiedToast);
    EXPECT_EQ(state.copyText(logger), "");
}

TEST_F(LogsFixture, ReleasesComeFromTheReleaseLogElseTheFallback) {
    // The app name matches regardless of case, so the first and third lines count and the second
    // does not. The later line comes first in the result.
    zorv::testing::writeFile(
        folder / "release-log.jsonl",
        "{\"app\":\"logsviewapp\",\"toVersion\":\"1.0\"}\n{\"app\":\"Other\",\"toVersion\":\"9.0\"}\n"
        "{\"app\":\"LogsViewApp\",\"toVersion\":\"1.1\"}\n");
    const std::vector<ZorvReleaseLogRecord> fallback{record("LogsViewApp", "0.9")};
    state.reloadAll(logger, "LogsViewApp", fallback, folder.path());
    ASSERT_EQ(state.releases.size(), 2u);
    EXPECT_EQ(state.releases[0].toVersion, "1.1");
    // No line names this app, so the fallback is taken whole, even though its record names another
    // app.
    state.reloadAll(logger, "Nobody", fallback, folder.path());
    EXPECT_EQ(state.releases, fallback);
}

TEST(ZorvVersionLogsView, TimeColumnAndReleaseLine) {
    // The column keeps what lies between the T and the fraction or Z; a missing date, missing
    // seconds or an empty string are all accepted.
    const std::pair<std::string, std::string> cases[] = {
        {"2026-12-14T11:28:53.123Z", "11:28:53"}, {"2026-12-14T11:28", "11:28"}, {"11:28:53.5", "11:28:53"}, {"", ""}};
    for (const auto& [timestamp, shown] : cases) {
        EXPECT_EQ(ZorvVersionLogsViewState::timeColumn(timestamp), shown);
    }
    auto r = record("A", "2.0");
    r.toBuild = 310;
    r.bumpKind = "minor";
    r.section = "Added";
    EXPECT_EQ(ZorvVersionLogsViewState::releaseLine(r), "Build 310 · minor/Added");
}
