/*
 * Checks how the hourly usage history becomes JSON text and comes back, and how the store treats
 * its file on disk. One group of tests passes text or buckets straight to the static encodeHistory
 * and decodeHistory: it takes a valid payload, changes it in one place and decodes it against the
 * fixed hour hourNow. Another group builds a store on a path in a temporary folder with a fixed
 * clock, then compares the loaded buckets with the bytes, file type and permissions on disk.
 * Throughout, a missing or mistyped field empties the whole result, hours that are too old are
 * dropped singly, and loading leaves the file alone.
 */
#include "Support/FinishesInTime.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sys/stat.h>

using namespace zorv;
using json::Json;

namespace {

constexpr std::int64_t hourNow = 1'767'225'600; // 2026-01-01T00:00:00Z, a whole hour

Date at(double secondsSince1970) {
    return dateFromSecondsSince1970(secondsSince1970);
}

// Gives each figure a different kind of value, so that a field left out or swapped in the file
// breaks the equality checks. The key is passed in because the same string must also be the key in
// the bucket's apps map.
AppHourlyUsageBucket app(std::string key, std::optional<std::string> bundle) {
    AppHourlyUsageBucket a;
    a.appKey = std::move(key);
    a.displayName = "Editor";
    a.bundleIdentifier = std::move(bundle);
    a.primaryPath = "/opt/Editor.app";
    a.cpuCoreSeconds = 1.25;
    a.sumCPUPercent = 37.5;
    a.peakCPUPercent = 20;
    a.sumMemoryBytes = 3e8;
    a.memoryByteSeconds = 6e8;
    a.peakMemoryBytes = 150'000'000;
    a.diskReadBytes = 4096;
    a.diskWriteBytes = 512;
    a.energyWakeups = 18'446'744'073'709'551'615ULL; // the whole unsigned range survives the file
    a.sampleCount = 2;
    a.activeSeconds = 4;
    a.maxProcessCount = 3;
    a.lastSeenEpoch = static_cast<double>(hourNow) + 12.5;
    return a;
}

// The cpu argument lets a test tell two buckets apart by content as well as by hour. The apps map
// starts empty, and tests that need apps add them.
SystemHourlyUsageBucket bucket(std::int64_t hour, double cpu = 10) {
    SystemHourlyUsageBucket b;
    b.hourStartEpoch = hour;
    b.sumSystemCPUPercent = cpu;
    b.peakSystemCPUPercent = 7.5;
    b.sumSystemMemoryBytes = 8e9;
    b.peakSystemMemoryBytes = 4'000'000'000;
    b.totalDiskReadBytes = 10;
    b.totalDiskWriteBytes = 20;
    b.totalEnergyWakeups = 30;
    b.sampleCount = 2;
    b.observedSeconds = 4;
    return b;
}

// A valid file with one bucket of the current hour and one app, as JSON to bend in the tests.
Json validFile() {
    auto b = bucket(hourNow);
    b.apps["app:/opt/editor.app"] = app("app:/opt/editor.app", "org.example.editor");
    return Json(PersistedUsageHistoryPayload{1, {b}});
}

std::string text(const Json& value) {
    return value.dump();
}

} // namespace

TEST(UsageHistoryFile, WritesCompactSortedBucketsAndReadsThemBack) {
    std::map<std::int64_t, SystemHourlyUsageBucket> buckets;
    auto newer = bucket(hourNow, 1);
    newer.apps["proc:helper"] = app("proc:helper", std::nullopt);
    newer.apps["bundle:org.example"] = app("bundle:org.example", "org.example");
    // The newer hour goes in first on purpose: the map sorts by hour, so the file must list the
    // older bucket first whatever the order of insertion.
    buckets[hourNow] = newer;
    buckets[hourNow - 7200] = bucket(hourNow - 7200, 2);

    auto encoded = ResourceUsageHistoryStore::encodeHistory(buckets);
    ASSERT_TRUE(encoded.has_value());
    // None of the sample names or paths holds a blank, so a space or newline could only come from
    // indented or padded JSON.
    EXPECT_EQ(encoded->find_first_of(" \n"), std::string::npos);

    auto file = json::parse(*encoded);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ((*file)["version"], 1);
    ASSERT_EQ((*file)["buckets"].size(), 2u);
    EXPECT_EQ((*file)["buckets"][0]["hourStartEpoch"], hourNow - 7200);
    EXPECT_EQ((*file)["buckets"][1]["hourStartEpoch"], hourNow);
    const auto& apps = (*file)["buckets"][1]["apps"];
    // An absent bundle identifier leaves its key out of the object; it is not written as null.
    EXPECT_FALSE(apps["proc:helper"].contains("bundleIdentifier"));
    EXPECT_EQ(apps["bundle:org.example"]["bundleIdentifier"], "org.example");
    // Read back as unsigned 64-bit: this value is above the signed range, and a double would round
    // it to 2^64.
    EXPECT_EQ(apps["proc:helper"]["energyWakeups"].get<std::uint64_t>(), 18'446'744'073'709'551'615ULL);

    // Comparing whole maps covers both buckets and their apps at once. Both hours lie within 24
    // hours of hourNow, so the window removes nothing here.
    EXPECT_EQ(ResourceUsageHistoryStore::decodeHistory(*encoded, hourNow), buckets);

    EXPECT_EQ(ResourceUsageHistoryStore::encodeHistory({}), R"({"buckets":[],"version":1})");
}

// The file's text is written straight from the buckets; it is, byte for byte, what the kit's encoder
// makes of the same history as a JSON value, whatever the names and figures hold.
TEST(UsageHistoryFile, TheTextIsWhatTheHistorysJsonValueEncodesTo) {
    // bend changes the first app and its bucket before the app is stored in the bucket, so a
    // change to the app needs no lookup.
    struct Case {
        const char* what;
        std::function<void(AppHourlyUsageBucket&, SystemHourlyUsageBucket&)> bend;
    };
    const Case cases[] = {
        {"as made", [](AppHourlyUsageBucket&, SystemHourlyUsageBucket&) {}},
        {"names to escape and repair",
         [](AppHourlyUsageBucket& a, SystemHourlyUsageBucket&) {
             // Mixes what JSON must escape (tab, quotes, backslash, control byte 1) with a valid
             // two-byte character and with 0xFF, a byte that never occurs in UTF-8.
             a.displayName = "Tab\there \"quoted\" \\ \x01 caf\xC3\xA9 \xFF end";
             // The last byte opens a two-byte character that never comes, so the repair also has
             // to work at the very end of a string.
             a.primaryPath = "/opt/\xE2\x82\xAC/\xC3";
             a.bundleIdentifier = "";
         }},
        {"fractions, negatives and large figures",
         [](AppHourlyUsageBucket& a, SystemHourlyUsageBucket& b) {
             // The sum is 0.30000000000000004 as a double and needs 17 digits, so a writer that
             // rounds to fewer would differ from the encoder.
             a.cpuCoreSeconds = 0.1 + 0.2;
             // Negative zero compares equal to zero, so a sign lost on the way shows up in the
             // text but not in a comparison of numbers.
             a.sumCPUPercent = -0.0;
             a.peakCPUPercent = 1e-300;
             a.sumMemoryBytes = 1.7976931348623157e308;
             a.memoryByteSeconds = 1e17;
             // This is the double just below the 1e17 used above, as neighbours are 16 apart at
             // this size. The pair tests large whole numbers on which a short notation and a full
             // one can differ.
             a.activeSeconds = 99999999999999984.0;
             a.lastSeenEpoch = -12.75;
             // The lowest signed value has no positive counterpart, so a writer that negates first
             // and then prints the digits would overflow.
             a.peakMemoryBytes = std::numeric_limits<std::int64_t>::min();
             a.diskReadBytes = std::numeric_limits<std::int64_t>::max();
             b.sumSystemCPUPercent = 123456.789;
             b.observedSeconds = 2.0 / 3.0;
             b.totalEnergyWakeups = 0;
         }},
        {"no apps", [](AppHourlyUsageBucket&, SystemHourlyUsageBucket& b) { b.apps.clear(); }},
    };
    for (const auto& c : cases) {
        auto b = bucket(hourNow);
        auto first = app("app:/opt/editor.app", "org.example.editor");
        // The literal is split because a hex escape takes in every hex digit that follows. Written
        // in one piece, the d would join the escape and make a value too large for a char.
        auto second = app("proc:\xC3\xA9"
                          "diteur",
                          std::nullopt);
        c.bend(first, b);
        // The apps are added after bend has run, so without this check the case that clears the
        // map would get both of them back.
        if (std::string(c.what) != "no apps") {
            b.apps[first.appKey] = first;
            b.apps[second.appKey] = second;
        }
        std::map<std::int64_t, SystemHourlyUsageBucket> buckets{{hourNow, b}, {hourNow - 3600, bucket(hourNow - 3600)}};
        // The reference text takes the long way through a Json value. Its list has to be in rising
        // order of hours, since the store writes in map order: hourNow - 3600 first, then hourNow.
        const auto expected = json::encode(Json(PersistedUsageHistoryPayload{1, {buckets[hourNow - 3600], b}}));
        ASSERT_TRUE(expected.has_value()) << c.what;
        EXPECT_EQ(ResourceUsageHistoryStore::encodeHistory(buckets), expected) << c.what;
    }
    // A figure the file cannot hold leaves no text at all, as before.
    auto broken = bucket(hourNow);
    auto withNaN = app("app:/x", std::nullopt);
    // JSON has no notation for NaN. One such figure, deep inside one app, is enough to make
    // encodeHistory return nothing for the whole history.
    withNaN.memoryByteSeconds = std::numeric_limits<double>::quiet_NaN();
    broken.apps[withNaN.appKey] = withNaN;
    EXPECT_FALSE(ResourceUsageHistoryStore::encodeHistory({{hourNow, broken}}).has_value());
    // Clearing the apps removes the NaN, so the infinity set next is the sole reason for the
    // second refusal and the bucket's own figures are tested separately.
    broken.apps.clear();
    broken.observedSeconds = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(ResourceUsageHistoryStore::encodeHistory({{hourNow, broken}}).has_value());
}

TEST(UsageHistoryFile, AnyFaultMakesTheWholeFileEmpty) {
    // loads tells whether the bent file still gives its one bucket. The first three cases are
    // tolerated deviations, the others faults.
    struct Case {
        const char* what;
        std::function<void(Json&)> bend;
        bool loads;
    };
    // The return type is spelled out because a lambda would otherwise deduce a plain value, and
    // the cases would bend a copy instead of the file.
    auto firstApp = [](Json& f) -> Json& { return f["buckets"][0]["apps"]["app:/opt/editor.app"]; };
    const std::vector<Case> cases = {
        {"version 7", [](Json& f) { f["version"] = 7; }, true},
        {"no bundle identifier", [&](Json& f) { firstApp(f).erase("bundleIdentifier"); }, true},
        {"whole float in an integer field", [&](Json& f) { firstApp(f)["sampleCount"] = 2.0; }, true},
        {"no version", [](Json& f) { f.erase("version"); }, false},
        {"version not an integer", [](Json& f) { f["version"] = "1"; }, false},
        {"app without sampleCount", [&](Json& f) { firstApp(f).erase("sampleCount"); }, false},
        {"fraction in an integer field", [&](Json& f) { firstApp(f)["peakMemoryBytes"] = 2.5; }, false},
        {"negative wake-ups", [](Json& f) { f["buckets"][0]["totalEnergyWakeups"] = -1; }, false},
        {"text for a number", [](Json& f) { f["buckets"][0]["observedSeconds"] = "4"; }, false},
        {"bucket without apps", [](Json& f) { f["buckets"][0].erase("apps"); }, false},
        {"apps as a list", [](Json& f) { f["buckets"][0]["apps"] = Json::array(); }, false},
        {"buckets not a list", [](Json& f) { f["buckets"] = Json::object(); }, false},
    };
    for (const auto& c : cases) {
        // A fresh file for each case keeps one fault from carrying over into the next.
        Json file = validFile();
        c.bend(file);
        auto loaded = ResourceUsageHistoryStore::decodeHistory(text(file), hourNow);
        EXPECT_EQ(loaded.size(), c.loads ? 1u : 0u) << c.what;
        // EXPECT_EQ does not stop the test, so the emptiness check keeps begin() from being
        // dereferenced after a failed load.
        if (c.loads && !loaded.empty()) {
            EXPECT_EQ(loaded.begin()->second.apps.size(), 1u) << c.what;
        }
    }

    Json withoutBundle = validFile();
    withoutBundle["buckets"][0]["apps"]["app:/opt/editor.app"].erase("bundleIdentifier");
    auto loaded = ResourceUsageHistoryStore::decodeHistory(text(withoutBundle), hourNow);
    EXPECT_EQ(loaded.at(hourNow).apps.at("app:/opt/editor.app").bundleIdentifier, std::nullopt);

    // A figure too large for a double must not come back as infinity: it would block every later write.
    std::string huge = text(validFile());
    auto at = huge.find("\"observedSeconds\":4");
    // Must stop the test here: replace throws when it is given npos as the position.
    ASSERT_NE(at, std::string::npos);
    huge.replace(at, 19, "\"observedSeconds\":1e400");
    EXPECT_TRUE(ResourceUsageHistoryStore::decodeHistory(huge, hourNow).empty());

    // Covers text cut short as well as well-formed JSON of the wrong kind: null and [] parse, but
    // neither is an object. The last one is a payload without its closing brace.
    for (const char* broken : {"", "{", "null", "[]", "{\"version\":1,\"buckets\":[]"}) {
        EXPECT_TRUE(ResourceUsageHistoryStore::decodeHistory(broken, hourNow).empty()) << broken;
    }
}

TEST(UsageHistoryFile, KeepsTheCurrentHourAndTheTwentyFourBeforeIt) {
    Json file = validFile();
    auto& buckets = file["buckets"];
    // Copies the bucket before the list is emptied. buckets is a reference into file, so the
    // assignment below also empties the list that gets encoded.
    auto proto = buckets[0];
    buckets = Json::array();
    // The limits in hours are 25 back, 24 back and 1 ahead. 90,000 s is one hour too old, 86,400 s
    // is just inside, and the hour ahead is kept because the window has no upper limit here.
    for (std::int64_t hour : {hourNow - 90'000, hourNow - 86'400, hourNow + 3600}) {
        proto["hourStartEpoch"] = hour;
        buckets.push_back(proto);
    }
    // Two buckets of one hour: the later one in the file wins.
    proto["hourStartEpoch"] = hourNow;
    proto["sampleCount"] = 5;
    buckets.push_back(proto);
    proto["sampleCount"] = 9;
    buckets.push_back(proto);

    auto loaded = ResourceUsageHistoryStore::decodeHistory(text(file), hourNow);
    std::vector<std::int64_t> hours;
    for (const auto& [hour, b] : loaded) {
        hours.push_back(hour);
    }
    // The map yields its hours in rising order, so the list can be compared directly. hourNow
    // appears once although the file has it twice.
    EXPECT_EQ(hours, (std::vector<std::int64_t>{hourNow - 86'400, hourNow, hourNow + 3600}));
    EXPECT_EQ(loaded.at(hourNow).sampleCount, 9);
}

TEST(UsageHistoryFile, StoreLoadsItsFileAgainstTheWallClockAndNeverWritesOnItsOwn) {
    zorv::testing::TemporaryFolder folder;
    const auto path = folder / "ZorvKill" / "usage-history-24h.json";
    Json file = validFile();
    file["buckets"].push_back(file["buckets"][0]);
    file["buckets"][1]["hourStartEpoch"] = hourNow - 25 * 3600;
    // Kept as text so that the file can be compared byte for byte later, which would also reveal a
    // harmless-looking rewrite of the same content.
    const std::string original = text(file);
    zorv::testing::writeFile(path, original);

    {
        // 40 minutes into the hour: the bucket 25 hours back is out of the window.
        ResourceUsageHistoryStore store(path, [] { return at(hourNow + 2400.9); });
        auto loaded = store.bucketsByHour();
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded.begin()->first, hourNow);
        EXPECT_EQ(store.storageURL(), path);
    }
    // The store has left its scope by now, so a write from its destructor would show as well. The
    // bucket dropped from memory must still be in the file.
    EXPECT_EQ(platform::files::read(path), original) << "loading and releasing leave the file as it was";

    const auto missing = folder / "elsewhere" / "usage-history-24h.json";
    {
        ResourceUsageHistoryStore store(missing, [] { return at(hourNow); });
        EXPECT_TRUE(store.bucketsByHour().empty());
    }
    // Loading from a path that does not exist gives an empty history and must not create the
    // folder either.
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

TEST(UsageHistoryFile, DefaultLocationIsTheAppFolderUnderApplicationSupport) {
    EXPECT_EQ(ResourceUsageHistoryStore::defaultStorageURL(),
              platform::paths::applicationSupport() / "ZorvKill" / "usage-history-24h.json");
    // A store made without arguments has to settle on the same path as the static function.
    ResourceUsageHistoryStore store;
    EXPECT_EQ(store.storageURL(), ResourceUsageHistoryStore::defaultStorageURL());
}

TEST(UsageHistoryFile, OnlyARegularFileOfTheUserIsReadAndTheFlushWritesAPrivateOne) {
    namespace fs = std::filesystem;
    using zorv::testing::TemporaryFolder;
    // plant puts something that is not a regular file where the history belongs. For the link,
    // outside holds a valid history, so following it would load a bucket and be noticed.
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& outside)> plant;
    };
    const Case cases[] = {
        {"link", [](const fs::path& file, const fs::path& outside) { fs::create_symlink(outside, file); }},
        {"FIFO", [](const fs::path& file, const fs::path&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto path = folder / "ZorvKill" / "usage-history-24h.json";
        const auto outside = folder / "outside.json";
        zorv::testing::writeFile(outside, text(validFile()));
        fs::create_directories(path.parent_path());
        c.plant(path, outside);
        // Opening a FIFO for reading normally blocks until a writer appears, hence the time limit.
        // The block answers through its exit status, 0 for an empty history, and _exit skips
        // destructors, so the store's own has no part in the result.
        ASSERT_TRUE(zorv::testing::finishesInTime([&] {
            ResourceUsageHistoryStore store(path, [] { return at(hourNow); });
            ::_exit(store.bucketsByHour().empty() ? 0 : 1);
        })) << c.name
            << ": nothing read, nothing waited on";

        ResourceUsageHistoryStore store(path, [] { return at(hourNow); });
        // Clearing writes an empty history at once, which forces the store to deal with the
        // planted entry at its path.
        store.clearHistory();
        // The write has to replace the link itself. Writing through it would overwrite the file it
        // points to.
        EXPECT_EQ(platform::files::read(outside), text(validFile())) << c.name;
        // symlink_status does not follow links; status would report the target of a surviving link
        // as a regular file.
        EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular) << c.name;
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write) << c.name;
        // The folder was there before the store, made by create_directories, so its permissions
        // are checked even though the store did not create it.
        EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms::owner_all) << c.name;
    }

    // Names with ill-formed UTF-8 are repaired, not a reason to lose the history.
    TemporaryFolder folder;
    const auto path = folder / "usage-history-24h.json";
    Json file = validFile();
    std::string withBadName = text(file);
    const auto name = withBadName.find("\"Editor\"");
    ASSERT_NE(name, std::string::npos);
    // The bad byte goes into the finished text, so the decoder meets it raw and no encoder has had
    // a chance to repair it. The 8 characters replaced are the name with its two quotes.
    withBadName.replace(name, 8, "\"Edit\xFF\"");
    zorv::testing::writeFile(path, withBadName);
    auto loaded = ResourceUsageHistoryStore(path, [] { return at(hourNow); }).bucketsByHour();
    ASSERT_EQ(loaded.size(), 1u);
    // The three bytes are U+FFFD, the replacement character: one bad byte becomes one of them and
    // the rest of the name stays.
    EXPECT_EQ(loaded.at(hourNow).apps.begin()->second.displayName, "Edit\xEF\xBF\xBD");
}
