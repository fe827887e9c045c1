/*
 * Tests the release log reader, which turns a file with one JSON object per line into records, and
 * the text, id and date helpers of those records. Lines that hold no record are skipped, and an
 * absent file gives an empty list. Since lists come newest first, the tests index records by
 * position and take back() as the oldest entry.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvReleaseLog.hpp"

#include <gtest/gtest.h>

using zorv::ZorvLanguage;
using zorv::ZorvReleaseLogReader;
using zorv::ZorvReleaseLogRecord;

namespace {

// One string per record, so a single comparison checks which records were kept and in what order.
std::vector<std::string> summaries(const std::vector<ZorvReleaseLogRecord>& records) {
    std::vector<std::string> out;
    for (const auto& record : records) {
        out.push_back(record.summary);
    }
    return out;
}

} // namespace

TEST(ZorvReleaseLogReader, SkipsBrokenLinesAndReturnsNewestFirst) {
    const auto path = zorv::testing::fixturePath("ReleaseLog/release-log.jsonl");
    auto all = ZorvReleaseLogReader::load(path);
    EXPECT_EQ(summaries(all), (std::vector<std::string>{"", "Fixes", "", "Other app", "First release"}));

    // Filtering ignores letter case on both sides.
    auto ours = ZorvReleaseLogReader::load(path, "ZORVKILL");
    ASSERT_EQ(summaries(ours), (std::vector<std::string>{"", "Fixes", "First release"}));
    EXPECT_EQ(ours[2].id(), "2026-01-05T09:00:00Z-ZorvKill-1.0.0-100");
    EXPECT_EQ(ours[2].gitCommit, "a1b2c3d");

    // Missing and null keys take the defaults.
    const ZorvReleaseLogRecord& defaults = all[2];
    // Equality alone would hold for any set of defaults, so the lines below pin the actual values.
    EXPECT_EQ(defaults, ZorvReleaseLogRecord{});
    EXPECT_EQ(defaults.fromVersion, "0.0.0");
    EXPECT_EQ(defaults.toVersion, "1.0.0");
    EXPECT_EQ(defaults.fromBuild, 0);
    EXPECT_EQ(defaults.toBuild, 100);
    EXPECT_EQ(defaults.bumpKind, "patch");
    EXPECT_EQ(defaults.section, "Changed");
    EXPECT_EQ(all[0].bumpKind, "patch");
    EXPECT_EQ(all[0].app, "ZorvKill");
}

TEST(ZorvReleaseLogReader, MissingOrEmptyLogsGiveNothing) {
    zorv::testing::TemporaryFolder folder;
    zorv::testing::writeFile(folder / "empty.jsonl", "");
    EXPECT_TRUE(ZorvReleaseLogReader::load(folder / "empty.jsonl").empty());
    EXPECT_TRUE(ZorvReleaseLogReader::load(folder / "absent.jsonl").empty());
    EXPECT_TRUE(ZorvReleaseLogReader::load(folder.path()).empty());
    EXPECT_TRUE(ZorvReleaseLogReader::loadBundled("ZorvKill", folder.path()).empty());
    // [1] and "text" are valid JSON but not objects, so they are dropped just like the line that
    // is not JSON.
    EXPECT_TRUE(ZorvReleaseLogReader::parse("\n\nnot json\n[1]\n\"text\"\n").empty());
}

TEST(ZorvReleaseLogReader, TheBundledLogDescribesTheFirstVersion) {
    auto records = ZorvReleaseLogReader::loadBundled("ZorvKill", ZORV_SOURCE_RESOURCE_DIR);
    ASSERT_FALSE(records.empty());
    const auto& first = records.back();
    EXPECT_EQ(first.toVersion, "1.0.0");
    EXPECT_EQ(first.toBuild, 100);
    EXPECT_FALSE(first.summary.empty());
    // A differing text shows that a localized entry was used; falling back to the plain summary
    // would make the two equal.
    EXPECT_NE(first.localizedSummary(ZorvLanguage::tr), first.summary);
    EXPECT_EQ(first.localizedDetails(ZorvLanguage::tr).size(), first.details.size());
}

TEST(ZorvReleaseLogRecord, LocalizedTextsFallBackThroughParentAndEnglish) {
    auto records = ZorvReleaseLogReader::load(zorv::testing::fixturePath("ReleaseLog/release-log.jsonl"), "ZorvKill");
    ASSERT_EQ(records.size(), 3u);
    const auto& fixes = records[1];
    const auto& first = records[2];

    struct Case {
        const ZorvReleaseLogRecord* record;
        ZorvLanguage language;
        std::string summary;
        std::vector<std::string> details;
    };
    // Both Portuguese variants reach one shared text. When neither the language nor its parent has
    // a usable entry, the English entry comes before the plain summary: fixes gives "Fixes
    // (English entry)", while first has no English entry and gives its own fields.
    const std::vector<Case> cases = {
        {&first, ZorvLanguage::ptBR, "Primeira versão", {"Lista de processos"}},
        {&first, ZorvLanguage::ptPT, "Primeira versão", {"Lista de processos"}},
        {&first, ZorvLanguage::de, "First release", {"Process list"}}, // an empty list does not count
        {&first, ZorvLanguage::tr, "First release", {"Process list"}}, // empty Turkish, no English entry
        {&fixes, ZorvLanguage::tr, "Fixes (English entry)", {"English line"}},
        {&fixes, ZorvLanguage::zhHant, "Fixes (English entry)", {"English line"}},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(entry.record->localizedSummary(entry.language), entry.summary) << entry.language.code();
        EXPECT_EQ(entry.record->localizedDetails(entry.language), entry.details) << entry.language.code();
    }
}

TEST(ZorvReleaseLogRecord, WritesEveryKeyAndCutsTheDate) {
    // Values are given by position, so a field added or moved in the record shifts the rest. The
    // thirteen of them match the thirteen keys counted below.
    ZorvReleaseLogRecord record{
        "2026-03-01T12:00:00Z", "ZorvKill",      "1.0.0", "1.1.0", 101, 110, "minor", "Added", "New", {"a"},
        {{"tr", "Yeni"}},       {{"tr", {"b"}}}, "abc"};
    auto encoded = nlohmann::json(record);
    EXPECT_EQ(encoded.size(), 13u);
    EXPECT_TRUE(encoded.contains("summary_i18n"));
    EXPECT_TRUE(encoded.contains("details_i18n"));
    EXPECT_EQ(zorv::json::decode<ZorvReleaseLogRecord>(encoded), record);

    EXPECT_EQ(record.shortDate(), "2026-03-01");
    // Shorter than the ten characters of a full date, so the cut has nothing to remove and the
    // text comes back whole.
    record.timestamp = "2026-03";
    EXPECT_EQ(record.shortDate(), "2026-03");
}
