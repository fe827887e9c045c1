#include "Support/LogDoubles.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Utilities/ZorvAppLogger.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace zorv;
using zorv::testing::RecordingFileManager;
using zorv::testing::RecordingSystemLog;
using zorv::testing::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

struct LoggerFixture {
    std::shared_ptr<RecordingSystemLog> systemLog = std::make_shared<RecordingSystemLog>();
    std::shared_ptr<RecordingFileManager> fileManager = std::make_shared<RecordingFileManager>(true);
    std::vector<fs::path> openedFolders;

    ZorvAppLogger make(const std::string& appName, std::optional<fs::path> directory, std::uint64_t maxFileBytes = 4096,
                       int maxRotatedFiles = 5) {
        return ZorvAppLogger(
            appName, std::move(directory), maxFileBytes, maxRotatedFiles,
            [] {
                return ZorvAppVersion{"2.4.1", "241"};
            },
            {systemLog, fileManager, [this](const fs::path& folder) { openedFolders.push_back(folder); }});
    }
};

std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> result;
    std::istringstream stream(platform::files::read(file).value_or(""));
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

std::string entryLine(const std::string& level, const std::string& message) {
    return R"({"build":"7","category":"test","id":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0","level":")" + level +
           R"(","message":")" + message + R"(","timestamp":"2026-12-13T05:41:18.123Z","version":"1.2"})";
}

} // namespace

TEST(ZorvAppLogger, ClampsLimitsAndNamesFilesFromTheAppName) {
    LoggerFixture fixture;
    auto logger = fixture.make("Focus Tools", std::nullopt, 1000, 0);
    EXPECT_EQ(logger.maxFileBytes(), 4096u);
    EXPECT_EQ(logger.maxRotatedFiles(), 1);
    EXPECT_EQ(fixture.make("x", std::nullopt, 4097, -3).maxRotatedFiles(), 1);
    const auto folder = platform::paths::applicationSupport() / "Vantorel" / "Focus Tools" / "logs";
    EXPECT_EQ(logger.logDirectoryURL(), folder);
    EXPECT_EQ(logger.currentLogFileURL(), folder / "focus-tools.log");
    EXPECT_FALSE(fs::exists(folder)); // nothing is made until the first entry

    logger.info("ready", "Lifecycle");
    ASSERT_EQ(fixture.systemLog->lines().size(), 1u);
    EXPECT_EQ(fixture.systemLog->lines()[0].subsystem, "com.vantorel.focus-tools");
    EXPECT_EQ(lines(folder / "focus-tools.log").size(), 1u);
    logger.clear();
}

TEST(ZorvAppLogger, WritesOneSortedCompactJsonLinePerEntryAndMirrorsIt) {
    TemporaryFolder folder;
    LoggerFixture fixture;
    auto logger = fixture.make("ZorvKill", folder.path());
    logger.debug("path /tmp/x", "Scan");
    logger.info("started", "Lifecycle");
    logger.warn("slow", "Poll");
    logger.error("token=abc123", "Net");

    auto written = lines(folder / "zorvkill.log");
    ASSERT_EQ(written.size(), 4u);
    auto first = json::parse(written[0]);
    ASSERT_TRUE(first);
    std::vector<std::string> keys;
    for (auto& [key, value] : first->items()) {
        EXPECT_TRUE(value.is_string()) << key;
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"build", "category", "id", "level", "message", "timestamp", "version"}));
    EXPECT_NE(written[0].find(R"("message":"path \/tmp\/x")"), std::string::npos) << written[0];
    EXPECT_EQ(written[1].find(' '), std::string::npos) << written[1]; // compact
    EXPECT_EQ((*first)["level"], "debug");
    EXPECT_EQ((*first)["version"], "2.4.1");
    EXPECT_EQ((*first)["build"], "241");
    auto id = (*first)["id"].get<std::string>();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(ZorvUUID::parse(id).value().string(), id);
    auto timestamp = (*first)["timestamp"].get<std::string>();
    EXPECT_TRUE(iso8601::parseWithFraction(timestamp).has_value()) << timestamp;
    EXPECT_EQ(timestamp.size(), 24u);
    EXPECT_EQ(timestamp.back(), 'Z');
    EXPECT_NE(written[3].find(R"("message":"token=[REDACTED]")"), std::string::npos) << written[3];

    using Type = platform::SystemLog::Type;
    auto mirrored = fixture.systemLog->lines();
    ASSERT_EQ(mirrored.size(), 4u);
    const Type expectedTypes[] = {Type::debug, Type::info, Type::error, Type::error};
    for (size_t index = 0; index < 4; ++index) {
        EXPECT_EQ(mirrored[index].type, expectedTypes[index]);
        EXPECT_EQ(mirrored[index].category, "runtime");
    }
    EXPECT_EQ(mirrored[1].message, "[Lifecycle] started");
    EXPECT_EQ(mirrored[3].message, "[Net] token=[REDACTED]"); // masked before the mirror too
}

TEST(ZorvAppLogger, TheLogIsPrivateToTheUser) {
    TemporaryFolder folder;
    const auto logs = folder / "logs";
    std::filesystem::create_directory(logs);
    std::filesystem::permissions(logs, std::filesystem::perms::all); // an older, wider folder of ours
    LoggerFixture fixture;
    auto logger = fixture.make("ZorvKill", logs);
    logger.info("first", "Lifecycle");
    std::filesystem::permissions(logs / "zorvkill.log",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    logger.info("second", "Lifecycle");
    EXPECT_EQ(std::filesystem::status(logs).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(logs / "zorvkill.log").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(lines(logs / "zorvkill.log").size(), 2u);
}

TEST(ZorvAppLogger, MasksSecretsBeforeWriting) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"Authorization: Bearer abc.DEF_12-3", "Authorization: Bearer [REDACTED]"},
        {"header bearer\t  abcdefgh", "header bearer\t  [REDACTED]"},
        {"the bearer abc1234 of news", "the bearer abc1234 of news"}, // 7 characters stay
        {"Authorization: Bearer abc1234", "Authorization: Bearer [REDACTED]"},
        {"Authorization: Basic dXNlcjpwYXNz\nnext line", "Authorization: Basic [REDACTED]\nnext line"},
        {R"({"authorization": "Digest username=\"u\", response=\"x\"", "a": 1})",
         R"({"authorization": "Digest [REDACTED]", "a": 1})"},
        {"authorization=s3cr3tvalue; path=/", "authorization=[REDACTED]; path=/"},
        {"GET https://bob:hunter2@example.com/x and ftp://anon@host/",
         "GET https://bob:[REDACTED]@example.com/x and ftp://anon@host/"},
        {"passwd=abc PWD: 'x y' db_pwd=z", "passwd=[REDACTED] PWD: '[REDACTED]' db_pwd=[REDACTED]"},
        {"gh ghp_0123456789abcdefghijABCDEFGHIJ0123 and github_pat_11ABCDEFG0123456789_abc",
         "gh [REDACTED_KEY] and [REDACTED_KEY]"},
        {"slack xoxb-1234-5678-abcdef and xoxp-12345678901 aws AKIAIOSFODNN7EXAMPLE",
         "slack [REDACTED_KEY] and [REDACTED_KEY] aws [REDACTED_KEY]"},
        {"jwt eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U done",
         "jwt [REDACTED_KEY] done"},
        {"eyJ alone and ghp_short stay", "eyJ alone and ghp_short stay"},
        {"user=bob password = hunter2, mode=fast", "user=bob password = [REDACTED], mode=fast"},
        {"API_KEY:xyz; Api-Key=q apikey=r", "API_KEY:[REDACTED]; Api-Key=[REDACTED] apikey=[REDACTED]"},
        {"access_token=abc&x=1 client_secret: s3cr3t", "access_token=[REDACTED] client_secret: [REDACTED]"},
        {"password=", "password="},
        {R"({"password": "correct horse", "user": "bob"})", R"({"password": "[REDACTED]", "user": "bob"})"},
        {R"(token='a\'b c' next)", R"(token='[REDACTED]' next)"},
        {"key sk-abcdefghij0123 used", "key [REDACTED_KEY] used"},
        {"key sk-proj_abc-DEF-ghi-- end", "key [REDACTED_KEY]-- end"},
        {"short sk-abcdefghi and ask-abcdefghijkl", "short sk-abcdefghi and ask-abcdefghijkl"},
        {"google AIzaSyA1234567890abcdef!", "google [REDACTED_KEY]!"},
        {"google AIzaSyA123456789", "google AIzaSyA123456789"},
        {"using api_key=sk-abcdefghij0123", "using api_key=[REDACTED]"},
        {"nothing secret here: just text", "nothing secret here: just text"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(ZorvAppLogger::redactSecrets(item.input), item.expected) << item.input;
    }
}

TEST(ZorvAppLogger, ReadsTheCurrentFileNewestFirstWithLevelFilterAndLimit) {
    TemporaryFolder folder;
    LoggerFixture fixture;
    auto logger = fixture.make("ZorvKill", folder.path());
    EXPECT_TRUE(logger.recentEntries(10).empty()); // no file yet
    zorv::testing::writeFile(
        folder / "zorvkill.log",
        entryLine("info", "one") + "\n" + "{\"broken\n\n" + entryLine("debug", "two") + "\n" +
            entryLine("loud", "unknown level") + "\n" +
            R"({"build":"7","category":"c","id":"i","level":"warn","message":"no version","timestamp":"t"})" + "\n" +
            entryLine("warn", "a\\/b") + "\n" +
            R"({"build":"7","category":"test","extra":1,"id":"i","level":"error","message":"four","timestamp":"t","version":"1.2"})" +
            "\n");
    auto all = logger.recentEntries(10);
    std::vector<std::string> messages;
    for (const auto& entry : all) {
        messages.push_back(entry.message);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"four", "a/b", "two", "one"}));
    EXPECT_EQ(all[3], (ZorvLogEntry{"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "2026-12-13T05:41:18.123Z",
                                    ZorvLogLevel::info, "test", "one", "1.2", "7"}));

    auto warnings = logger.recentEntries(10, ZorvLogLevel::warn);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].level, ZorvLogLevel::error);
    EXPECT_EQ(warnings[1].level, ZorvLogLevel::warn);
    EXPECT_EQ(logger.recentEntries(2).size(), 2u);
    EXPECT_EQ(logger.recentEntries(2)[1].message, "a/b");

    EXPECT_EQ(logger.exportPlainText(2, ZorvLogLevel::info),
              "[2026-12-13T05:41:18.123Z] [WARN] [v1.2#7] [test] a/b\n[t] [ERROR] [v1.2#7] [test] four");
    EXPECT_EQ(logger.exportPlainText(5, ZorvLogLevel::error).find('\n'), std::string::npos);
    logger.clear();
    EXPECT_EQ(logger.exportPlainText(5), "");
}

// What stands in the log's place and is no file of the user's own shows nothing, and a pipe there is
// not waited on.
TEST(ZorvAppLogger, ALinkOrAPipeInTheLogsPlaceShowsNoEntries) {
    TemporaryFolder folder;
    LoggerFixture fixture;
    auto logger = fixture.make("ZorvKill", folder.path());
    zorv::testing::writeFile(folder / "elsewhere.log", entryLine("info", "not the log") + "\n");
    std::filesystem::create_symlink(folder / "elsewhere.log", folder / "zorvkill.log");
    EXPECT_TRUE(logger.recentEntries(10).empty());
    std::filesystem::remove(folder / "zorvkill.log");
    ASSERT_EQ(::mkfifo((folder / "zorvkill.log").c_str(), 0600), 0);
    EXPECT_TRUE(logger.recentEntries(10).empty());
    EXPECT_EQ(logger.exportPlainText(10), "");
}

TEST(ZorvAppLogger, RotatesThroughTheNumberedFilesAndReadsOnlyTheCurrentOne) {
    TemporaryFolder folder;
    LoggerFixture fixture;
    auto logger = fixture.make("ZorvKill", folder.path(), 4096, 5);
    const auto base = folder / "zorvkill.log";
    zorv::testing::writeFile(base, entryLine("info", "old current") + "\n" + std::string(4096, 'x') + "\n");
    for (int number = 1; number <= 5; ++number) {
        zorv::testing::writeFile(folder / ("zorvkill.log." + std::to_string(number)), "file " + std::to_string(number));
    }

    logger.info("fresh", "Rotation");

    EXPECT_EQ(platform::files::read(folder / "zorvkill.log.5"), "file 4");
    EXPECT_EQ(platform::files::read(folder / "zorvkill.log.4"), "file 3");
    EXPECT_EQ(platform::files::read(folder / "zorvkill.log.3"), "file 2");
    EXPECT_EQ(platform::files::read(folder / "zorvkill.log.2"), "file 1");
    EXPECT_EQ(lines(folder / "zorvkill.log.1").front(), entryLine("info", "old current"));
    auto entries = logger.recentEntries(10);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "fresh");
    EXPECT_FALSE(fs::exists(folder / "zorvkill.log.6"));

    // A file below the limit is appended to, however many lines it has.
    logger.info("second", "Rotation");
    EXPECT_EQ(logger.recentEntries(10).size(), 2u);

    logger.clear();
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(ZorvAppLogger, TwoLoggersOnOneFileLoseNoLineAcrossRotations) {
    TemporaryFolder folder;
    LoggerFixture fixture;
    // Enough rotated files to keep everything written, so every line can be counted afterwards.
    auto first = fixture.make("ZorvKill", folder.path(), 4096, 400);
    auto second = fixture.make("ZorvKill", folder.path() / "." / "", 4096, 400);
    constexpr int perLogger = 600;
    auto write = [](ZorvAppLogger& logger, const std::string& who) {
        for (int index = 0; index < perLogger; ++index) {
            logger.info(who + "-" + std::to_string(index), "Race");
        }
    };
    std::thread one(write, std::ref(first), "a");
    std::thread two(write, std::ref(second), "b");
    one.join();
    two.join();

    std::set<std::string> messages;
    size_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        for (const auto& line : lines(entry.path())) {
            auto decoded = json::decode<ZorvLogEntry>(std::string_view(line));
            ASSERT_TRUE(decoded) << line;
            messages.insert(decoded->message);
            ++total;
        }
    }
    EXPECT_EQ(total, 2u * perLogger);
    EXPECT_EQ(messages.size(), 2u * perLogger);
}

TEST(ZorvAppLogger, AFailedWriteLeavesOneLineOnStandardErrorAndNeverThrows) {
    TemporaryFolder folder;
    LoggerFixture fixture;
    zorv::testing::writeFile(folder / "blocked", "a file where the folder should be");
    auto logger = fixture.make("Zorv Kill", folder / "blocked" / "logs");
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(logger.error("lost", "Disk"));
    auto output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(output.rfind("[ZorvAppLogger:Zorv Kill] write failed: ", 0), 0u) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
    EXPECT_EQ(fixture.systemLog->lines().size(), 1u); // the mirror still got it
    EXPECT_TRUE(logger.recentEntries(5).empty());
}

TEST(ZorvAppLogger, SharedLoggerIsOnePerAppName) {
    auto first = ZorvAppLogger::shared("Shared Test App");
    auto again = ZorvAppLogger::shared("Shared Test App", [] { return ZorvAppVersion{"9", "9"}; });
    EXPECT_EQ(first, again);
    EXPECT_NE(first, ZorvAppLogger::shared("Other Test App"));
    EXPECT_EQ(first->maxFileBytes(), 2097152u);
    EXPECT_EQ(first->maxRotatedFiles(), 5);
    EXPECT_EQ(first->currentLogFileURL().filename(), "shared-test-app.log");
}

TEST(ZorvAppLogger, RevealSelectsTheFileOrOpensTheFolder) {
    TemporaryFolder folder;
    LoggerFixture fixture;
    auto logger = fixture.make("ZorvKill", folder / "logs");

    logger.revealInFinder(); // no file yet: the folder is made and opened
    EXPECT_TRUE(fs::is_directory(folder / "logs"));
    EXPECT_TRUE(fixture.fileManager->shown.empty());
    EXPECT_EQ(fixture.openedFolders, (std::vector<fs::path>{folder / "logs"}));

    logger.info("x", "Reveal");
    logger.revealInFinder();
    EXPECT_EQ(fixture.fileManager->shown, (std::vector<std::vector<fs::path>>{{folder / "logs/zorvkill.log"}}));
    EXPECT_EQ(fixture.openedFolders.size(), 1u);

    LoggerFixture unanswered;
    unanswered.fileManager = std::make_shared<RecordingFileManager>(false);
    auto other = unanswered.make("ZorvKill", folder / "logs");
    other.revealInFinder();
    EXPECT_EQ(unanswered.fileManager->shown.size(), 1u);
    EXPECT_EQ(unanswered.openedFolders, (std::vector<fs::path>{folder / "logs"}));
}
