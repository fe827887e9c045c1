/*
 * Checks how the live status records are read from JSON, built through make() and written back,
 * and ends with the rectangle geometry. The focus and task records read leniently, filling in
 * defaults for missing fields and bounding numbers, while the mixer, music and tile records refuse
 * documents that lack required keys and keep out-of-range values as stored. For those three,
 * bounding belongs to make() or to a computed value such as progress(). Most tests take a readable
 * document from a helper, change one thing and decode it, so the helpers must stay readable as
 * they are.
 */
#include "ZorvKit/System/ZorvFocusLiveStatus.hpp"
#include "ZorvKit/System/ZorvLiveActivityTile.hpp"
#include "ZorvKit/System/ZorvMixerLiveStatus.hpp"
#include "ZorvKit/System/ZorvMusicLiveStatus.hpp"
#include "ZorvKit/System/ZorvTaskLiveStatus.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace zorv;

namespace {

using Json = nlohmann::json;

// Must stay the same instant as the timestamp text in minimal(), because the defaults test
// compares a whole decoded record with one that carries this value.
const Date stamp = *iso8601::parse("2026-03-02T09:15:30Z");

// The two keys every lenient record needs, plus `extra`.
Json minimal(Json extra = Json::object()) {
    Json document{{"timestamp", "2026-03-02T09:15:30Z"}, {"senderPID", 77}};
    // On a clash the value from "extra" wins, so a caller can also override the two base keys.
    document.update(extra);
    return document;
}

// The three channels differ in their flags: a plays unmuted, b plays while muted, and c is muted
// and not playing. The expected counts in the mixer test follow from this mix.
Json mixerDocument() {
    auto channel = [](const char* id, bool playing, bool muted) {
        return Json{{"id", id},         {"bundleID", std::string("org.example.") + id},
                    {"appName", id},    {"isPlayingAudio", playing},
                    {"isMuted", muted}, {"volume", 1.5},
                    {"rmsLevel", 0.25}};
    };
    // The braces around the channels give a JSON array, not an object, because the elements are
    // objects and not pairs of key and value.
    return {{"timestamp", "2026-03-02T09:15:30Z"},
            {"senderPID", 77},
            {"masterVolume", 0.8},
            {"outputDeviceName", "Speakers"},
            {"channels", {channel("a", true, false), channel("b", true, true), channel("c", false, true)}}};
}

// The elapsed 300 seconds exceed the duration of 200, which lets the test tell a stored value from
// a bounded one.
Json musicDocument() {
    return {{"timestamp", "2026-03-02T09:15:30Z"},
            {"senderPID", 77},
            {"title", "Song"},
            {"artist", "Band"},
            {"album", "Record"},
            {"qualityBadge", "Hi-Res"},
            {"isPlaying", true},
            {"elapsedSeconds", 300},
            {"durationSeconds", 200},
            {"volume", 0.5}};
}

// Progress is 1.4, above the 1.0 that make() allows, so finding 1.4 after decoding shows that
// reading left it alone.
Json tileDocument() {
    return {{"app", "ZorvRAM"},    {"timestamp", "2026-03-02T09:15:30Z"},
            {"senderPID", 77},     {"titleEN", "Memory"},
            {"titleTR", "Bellek"}, {"primaryMetric", "62%"},
            {"progress", 1.4},     {"symbolName", "memorychip.fill"},
            {"tone", "warning"},   {"priority", 3}};
}

} // namespace

TEST(ZorvFocusLiveStatus, LenientReadingFillsDefaultsAndBoundsWhatItReads) {
    auto bare = json::decode<ZorvFocusLiveStatus>(minimal());
    ASSERT_TRUE(bare);
    // A default-constructed record with only the two required fields set must equal the decoded
    // one, so the member defaults and the reader's fallbacks have to agree.
    ZorvFocusLiveStatus expected;
    expected.timestamp = stamp;
    expected.senderPID = 77;
    EXPECT_EQ(*bare, expected);
    // The literals fix the defaults themselves; the comparison above would still pass if the
    // record and its reader changed together.
    EXPECT_EQ(bare->sessionModeRaw, "pomodoro25");
    EXPECT_EQ(bare->remainingSeconds, 1500);
    EXPECT_EQ(bare->totalSeconds, 1500);
    EXPECT_FALSE(bare->activeTaskID);
    EXPECT_EQ(bare->progress(), 0);

    struct Case {
        const char* what;
        Json extra;
        std::int64_t remaining, total, score;
        double progress;
    };
    // In the first case a total of 0 is raised to 1 while the remaining 300 stays, so more time is
    // left than the interval holds and progress stops at 0 instead of going negative. In the
    // second, -20 remaining becomes 0, which makes progress 1. With 750 of 1500 left, half has
    // elapsed, giving 0.5.
    const std::vector<Case> cases{
        {"interval of no length", {{"totalSeconds", 0}, {"remainingSeconds", 300}}, 300, 1, 0, 0},
        {"time past the end", {{"remainingSeconds", -20}}, 0, 1500, 0, 1},
        {"half done", {{"remainingSeconds", 750}, {"totalSeconds", 1500}}, 750, 1500, 0, 0.5},
        {"score above 100", {{"focusScorePercent", 140}}, 1500, 1500, 100, 0},
        {"score below 0", {{"focusScorePercent", -3}}, 1500, 1500, 0, 0},
        {"null counts as missing", {{"remainingSeconds", nullptr}}, 1500, 1500, 0, 0},
    };
    for (const auto& c : cases) {
        auto status = json::decode<ZorvFocusLiveStatus>(minimal(c.extra));
        ASSERT_TRUE(status) << c.what;
        EXPECT_EQ(status->remainingSeconds, c.remaining) << c.what;
        EXPECT_EQ(status->totalSeconds, c.total) << c.what;
        EXPECT_EQ(status->focusScorePercent, c.score) << c.what;
        EXPECT_DOUBLE_EQ(status->progress(), c.progress) << c.what;
    }

    auto counts = *json::decode<ZorvFocusLiveStatus>(minimal({{"lockedAppsCount", -2},
                                                              {"completedSessionsToday", -1},
                                                              {"todayProductiveSeconds", -9.5},
                                                              {"activeTaskTitle", "Write"}}));
    EXPECT_EQ(counts.lockedAppsCount, 0);
    EXPECT_EQ(counts.completedSessionsToday, 0);
    EXPECT_EQ(counts.todayProductiveSeconds, 0);
    EXPECT_EQ(counts.activeTaskTitle, "Write");

    // Leniency covers missing and null fields, not values of the wrong type.
    EXPECT_FALSE(json::decode<ZorvFocusLiveStatus>(minimal({{"isRunning", "yes"}}))) << "wrong type still fails";
    // The senderPID is absent here, and it has no default even in a lenient record.
    EXPECT_FALSE(json::decode<ZorvFocusLiveStatus>(Json{{"timestamp", "2026-03-02T09:15:30Z"}}));

    auto built = ZorvFocusLiveStatus::make(counts);
    // JSON has no NaN, so it is set in memory. NaN compares false with every number, so a bound
    // written with plain comparisons may let it through; make() must turn it into 0.
    built.todayProductiveSeconds = NAN;
    EXPECT_EQ(ZorvFocusLiveStatus::make(built).todayProductiveSeconds, 0);
}

TEST(ZorvTaskLiveStatus, LenientReadingWithBoundsAndWholeFrames) {
    auto bare = json::decode<ZorvTaskLiveStatus>(minimal());
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->openTodayCount, 0);
    EXPECT_EQ(bare->dailyCapacityMinutes, 360);
    EXPECT_EQ(bare->nextBestTaskMinutes, 25);
    EXPECT_FALSE(bare->nextBestTaskID);
    EXPECT_FALSE(bare->miniPanelFrame);
    EXPECT_FALSE(bare->isFocusDockedInside);

    // Each value lies below its lower limit and is raised to it: 10 to 30 minutes of capacity, 2
    // to 5 minutes for the next task, and -1 to 0 overdue.
    auto bounded = json::decode<ZorvTaskLiveStatus>(
        minimal({{"dailyCapacityMinutes", 10}, {"nextBestTaskMinutes", 2}, {"overdueCount", -1}}));
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->dailyCapacityMinutes, 30);
    EXPECT_EQ(bounded->nextBestTaskMinutes, 5);
    EXPECT_EQ(bounded->overdueCount, 0);

    // A read frame is kept as stored, a negative width included; a built one is not.
    auto framed = json::decode<ZorvTaskLiveStatus>(
        minimal({{"studioWindowFrame", {{"x", 10}, {"y", 20}, {"width", -5}, {"height", 300}}}}));
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->studioWindowFrame, (ZorvScreenRect{10, 20, -5, 300}));
    // The width of -5 becomes 0 while x stays 10. The rectangle is clamped, not flipped to start
    // at x 5.
    EXPECT_EQ(ZorvScreenRect::make(framed->studioWindowFrame->nsRect()), (ZorvScreenRect{10, 20, 0, 300}));

    auto again = ZorvTaskLiveStatus::decode(*framed->encoded());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *framed);

    // The frame may be missing as a whole, but a partial one is neither completed nor ignored: it
    // fails the entire record.
    EXPECT_FALSE(json::decode<ZorvTaskLiveStatus>(minimal({{"miniPanelFrame", {{"x", 1}, {"y", 2}, {"width", 3}}}})))
        << "a frame without its height";
}

TEST(ZorvMixerLiveStatus, StrictReadingAndChannelCounts) {
    auto mixer = json::decode<ZorvMixerLiveStatus>(mixerDocument());
    ASSERT_TRUE(mixer);
    // Channel b plays but is muted, so only a counts as actively playing. The muted count takes b
    // and c, whether they play or not.
    EXPECT_EQ(mixer->activePlayingCount(), 1);
    EXPECT_EQ(mixer->mutedCount(), 2);
    EXPECT_EQ(mixer->channels[0].volume, 1.5);

    auto written = *json::parse(*mixer->encoded());
    EXPECT_EQ(written["channels"][0]["rmsLevel"].dump(), "0.25");
    auto level = mixer->channels[0];
    // 0.25 is exact in binary and would hide a widening to double. 0.1f is not: widened, it would
    // be written as 0.10000000149011612.
    level.rmsLevel = 0.1f;
    EXPECT_EQ(Json(level)["rmsLevel"].dump(), "0.1") << "a 32-bit level keeps its own short digits";

    for (const char* key : {"outputDeviceName", "masterVolume", "channels"}) {
        // A fresh document on each pass keeps the earlier removals out, so exactly one key is
        // missing.
        auto document = mixerDocument();
        document.erase(key);
        EXPECT_FALSE(json::decode<ZorvMixerLiveStatus>(document)) << key;
    }
    auto document = mixerDocument();
    // One incomplete channel rejects the whole record; it is not skipped.
    document["channels"][1].erase("rmsLevel");
    EXPECT_FALSE(json::decode<ZorvMixerLiveStatus>(document));
    document = mixerDocument();
    // The number fits a double, but the largest finite 32-bit float is about 3.4e38.
    document["channels"][1]["rmsLevel"] = 1e300;
    EXPECT_FALSE(json::decode<ZorvMixerLiveStatus>(document)) << "beyond what a 32-bit level holds";

    // The upper limits differ: the master volume stops at 1, while a single channel may go up to
    // 2. That is why the 1.5 in the mixer document is an ordinary channel volume.
    auto built = ZorvMixerLiveStatus::make({stamp, 77, 1.3, "Speakers", {}});
    EXPECT_EQ(built.masterVolume, 1);
    auto channel = ZorvMixerAudioAppItem::make({"a", "b", "c", true, false, 2.5, -0.5f});
    EXPECT_EQ(channel.volume, 2);
    EXPECT_EQ(channel.rmsLevel, 0);
}

TEST(ZorvMusicLiveStatus, StrictReadingAndProgress) {
    auto music = json::decode<ZorvMusicLiveStatus>(musicDocument());
    ASSERT_TRUE(music);
    EXPECT_EQ(music->elapsedSeconds, 300) << "reading takes the stored values";
    // 300 of 200 seconds would be 1.5, so the cap is applied when progress is computed, not when
    // the record is read.
    EXPECT_EQ(music->progress(), 1);

    music->elapsedSeconds = 50;
    EXPECT_EQ(music->progress(), 0.25);
    // A duration of zero must give 0 instead of a division by zero.
    music->durationSeconds = 0;
    EXPECT_EQ(music->progress(), 0);

    auto document = musicDocument();
    document.erase("qualityBadge");
    EXPECT_FALSE(json::decode<ZorvMusicLiveStatus>(document));

    auto built = ZorvMusicLiveStatus::make({stamp, 77, "t", "a", "b", "q", false, -4, -1, 1.7});
    EXPECT_EQ(built.elapsedSeconds, 0);
    EXPECT_EQ(built.durationSeconds, 0);
    EXPECT_EQ(built.volume, 1);
}

TEST(ZorvLiveActivityTile, BuildingFillsTheSymbolAndBoundsProgressReadingDoesNeither) {
    using Tone = ZorvLiveActivityTile::Tone;
    // No symbol is passed, so make() supplies the one for this app, and progress drops from 1.4 to
    // 1.0.
    auto built = ZorvLiveActivityTile::make(ZorvSuiteApp::zorvKill, stamp, 77, "Processes", "Süreçler", "412",
                                            std::nullopt, 1.4, std::nullopt, Tone::active, 1);
    EXPECT_EQ(built.symbolName, "xmark.octagon.fill");
    EXPECT_EQ(built.progress, 1.0);
    EXPECT_EQ(built.id(), "ZorvKill");

    auto noProgress = ZorvLiveActivityTile::make(ZorvSuiteApp::zorvKill, stamp, 77, "P", "S", "1", "2", std::nullopt,
                                                 "custom.symbol", Tone::danger, 1);
    // An absent progress stays absent: it is not turned into 0, and the key is left out of the
    // written JSON. The symbol given by the caller is kept.
    EXPECT_FALSE(noProgress.progress);
    EXPECT_EQ(noProgress.symbolName, "custom.symbol");
    auto written = *json::parse(*noProgress.encoded());
    EXPECT_FALSE(written.contains("progress"));
    EXPECT_EQ(written["tone"], "danger");
    EXPECT_EQ(ZorvLiveActivityTile::decode(*noProgress.encoded()), noProgress);

    auto read = json::decode<ZorvLiveActivityTile>(tileDocument());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->progress, 1.4);
    EXPECT_EQ(read->tone, Tone::warning);
    EXPECT_EQ(read->app, ZorvSuiteApp::zorvRAM);

    struct Case {
        const char* what;
        const char* key;
        Json value; // null: the key is removed
    };
    // A missing symbol name makes the tile unreadable, although make() can fill one in; the
    // fallback applies only when building.
    const std::vector<Case> unreadable{
        {"no symbol name", "symbolName", nullptr},
        {"unknown tone", "tone", "info"},
        {"tone in other letter case", "tone", "Warning"},
        {"app in lower case", "app", "zorvram"},
        {"no priority", "priority", nullptr},
    };
    for (const auto& c : unreadable) {
        auto document = tileDocument();
        if (c.value.is_null()) {
            document.erase(c.key);
        } else {
            document[c.key] = c.value;
        }
        EXPECT_FALSE(json::decode<ZorvLiveActivityTile>(document)) << c.what;
    }

    auto live = *read;
    // The test's own process is certain to be running, so its PID stands for a live sender. The
    // tile is then 5 seconds old against a limit of 18.
    live.senderPID = static_cast<std::int32_t>(::getpid());
    EXPECT_TRUE(live.isFresh(stamp + std::chrono::seconds(5), 18));
    live.senderPID = 0;
    // The age is zero here, so the refusal comes from the PID of 0 alone.
    EXPECT_FALSE(live.isFresh(stamp, 18));
}

TEST(ZorvRect, ContainmentAndIntersectionFollowTheStandardizedRectangle) {
    // The near edges belong to the box and the far ones do not, so x runs from 0 up to but not
    // including 100, and y likewise up to 50.
    const ZorvRect box{0, 0, 100, 50};
    EXPECT_TRUE(box.contains(0, 0));
    EXPECT_FALSE(box.contains(100, 10)) << "the far edge lies outside";
    EXPECT_FALSE(box.contains(10, 50));
    // Starting at (100, 50) and reaching back by its size, this covers the same area as the box,
    // with (50, 25) in the middle.
    EXPECT_TRUE((ZorvRect{100, 50, -100, -50}).contains(50, 25)) << "a negative size reaches back";
    // The point lies on the edge of a rectangle without width, which contains nothing.
    EXPECT_FALSE((ZorvRect{0, 0, 0, 10}).contains(0, 5));

    // The overlap runs from 50 to 100 across and from 25 to 50 down, hence a size of 50 by 25.
    EXPECT_EQ(box.intersection({50, 25, 100, 100}), (ZorvRect{50, 25, 50, 25}));
    EXPECT_FALSE(box.intersection({200, 0, 10, 10}));
    // Rectangles that only share an edge still give a result, but an empty one, unlike separate
    // rectangles, which give none. A caller looking for real overlap must check isEmpty() as well.
    auto touching = box.intersection({100, 0, 10, 10});
    ASSERT_TRUE(touching);
    EXPECT_TRUE(touching->isEmpty());
}
