/*
 * Checks three live status records that travel as JSON: how strictly they decode, what they write
 * back, which figures they derive, and when they count as fresh. Fixture text goes through
 * decode(), or is parsed first, altered at one key and handed to json::decode, so a refusal can be
 * tied to that key. Decoding keeps stored numbers as they are, while the range limits on progress
 * apply where a value is built through make(). The freshness table sends the same rows through the
 * three records, which must share one rule for age and sender.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Support/ExitedProcess.hpp"
#include "ZorvKit/System/ZorvKillLiveStatus.hpp"
#include "ZorvKit/System/ZorvPulseLiveStatus.hpp"
#include "ZorvKit/System/ZorvRAMLiveStatus.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zorv;
using zorv::testing::fixture;

namespace {

using Json = nlohmann::json;

// The parse result is dereferenced unchecked, so pass only literals that hold a valid timestamp
// with its zone.
Date at(std::string_view text) {
    return *iso8601::parse(text);
}

// Parses the fixture anew on every call, so a caller may alter its document without affecting the
// next case.
Json ramFixture() {
    return *json::parse(fixture("live-status/zorvram-live.json"));
}

// The test process is certain to be alive while it runs, which leaves the timestamp as the
// deciding factor in rows that use it.
std::int32_t ownPID() {
    return static_cast<std::int32_t>(::getpid());
}

} // namespace

TEST(ZorvRAMLiveStatus, ReadsTheFixtureAsStoredWithoutClampingTheProgress) {
    auto status = ZorvRAMLiveStatus::decode(fixture("live-status/zorvram-live.json"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->timestamp, at("2026-03-02T09:15:30Z"));
    EXPECT_EQ(status->senderPID, 812);
    EXPECT_EQ(status->swapTotalBytes, 4294967296);
    EXPECT_EQ(status->pressureLevel, "warning");
    EXPECT_EQ(status->diskPoolNames, std::vector<std::string>{"Pool-A"});
    EXPECT_EQ(status->frozenPIDs, (std::vector<std::int32_t>{901, 902}));
    ASSERT_TRUE(status->offloadProgress);
    EXPECT_EQ(status->offloadProgress->totalSteps, 0);
    // Both 0 steps and 1.7 lie outside what make() would allow; a reader must still see what the
    // sender stored.
    EXPECT_EQ(status->offloadProgress->fractionCompleted, 1.7);
    EXPECT_EQ(status->offloadProgress->frozenAppNames, (std::vector<std::string>{"Safari", "Mail"}));

    // The out-of-range progress has to survive writing as well, or the two records would differ
    // here.
    auto again = ZorvRAMLiveStatus::decode(*status->encoded());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *status);
}

TEST(ZorvRAMLiveStatus, EveryKeyButTheProgressIsRequiredWithItsType) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        bool reads;
        // Checked only for rows that decode; in the refused rows the value has no effect.
        bool hasProgress;
    };
    // An absent or null progress is accepted, but a damaged one refuses the whole record instead
    // of being dropped. The swap total row keeps plausible digits so that just the type is wrong.
    // The sender 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits, so it must
    // be refused rather than narrowed.
    const std::vector<Case> cases{
        {"progress left out", [](Json& j) { j.erase("offloadProgress"); }, true, false},
        {"progress null", [](Json& j) { j["offloadProgress"] = nullptr; }, true, false},
        {"health score left out", [](Json& j) { j.erase("healthScore"); }, false, false},
        {"health score null", [](Json& j) { j["healthScore"] = nullptr; }, false, false},
        {"swap total as text", [](Json& j) { j["swapTotalBytes"] = "4294967296"; }, false, false},
        {"encrypted flag as number", [](Json& j) { j["swapEncrypted"] = 1; }, false, false},
        {"fractional byte count", [](Json& j) { j["compressedBytes"] = 2.5; }, false, false},
        {"sender beyond 32 bits", [](Json& j) { j["senderPID"] = 4294967296LL; }, false, false},
        {"date without zone", [](Json& j) { j["timestamp"] = "2026-03-02T09:15:30"; }, false, false},
        {"name list holding a number", [](Json& j) { j["ramDiskNames"] = Json::array({1}); }, false, false},
        {"progress missing a key", [](Json& j) { j["offloadProgress"].erase("livePressure"); }, false, false},
        {"progress of the wrong type", [](Json& j) { j["offloadProgress"] = "running"; }, false, false},
    };
    for (const auto& c : cases) {
        auto document = ramFixture();
        c.change(document);
        auto status = json::decode<ZorvRAMLiveStatus>(document);
        EXPECT_EQ(status.has_value(), c.reads) << c.what;
        if (status) {
            EXPECT_EQ(status->offloadProgress.has_value(), c.hasProgress) << c.what;
        }
    }
}

TEST(ZorvRAMLiveStatus, VirtualDiskFiguresCountRAMDisksOnlyAsExpansion) {
    auto status = *ZorvRAMLiveStatus::decode(fixture("live-status/zorvram-live.json"));
    EXPECT_EQ(status.totalVirtualPoolCapacityBytes(), 28000000000);
    EXPECT_EQ(status.totalVirtualDiskActualBytes(), 4500000000);

    // One RAM disk of 2,000,000,000 bytes, with the other fields at their defaults, counts as
    // expansion yet adds nothing to the pool capacity.
    ZorvRAMLiveStatus onlyRAMDisk;
    onlyRAMDisk.mountedRAMDiskCount = 1;
    onlyRAMDisk.ramDiskTotalBytes = 2000000000;
    EXPECT_TRUE(onlyRAMDisk.hasVirtualDiskExpansion());
    EXPECT_EQ(onlyRAMDisk.totalVirtualPoolCapacityBytes(), 0);
    EXPECT_FALSE(ZorvRAMLiveStatus{}.hasVirtualDiskExpansion());
}

TEST(ZorvRAMOffloadLiveProgress, BuildingHoldsStepsAndFractionInRange) {
    struct Case {
        std::int64_t steps;
        double fraction;
        std::int64_t expectedSteps;
        double expectedFraction;
    };
    // Steps are raised to at least 1 and the fraction is held between 0 and 1, so {-4, -0.3}
    // becomes {1, 0}. Not-a-number needs its own handling because its comparisons are false and an
    // ordinary clamp can let it through; it becomes 0, while infinity becomes 1.
    const std::vector<Case> cases{
        {0, 1.7, 1, 1}, {-4, -0.3, 1, 0}, {5, 0.4, 5, 0.4}, {1, NAN, 1, 0}, {3, INFINITY, 3, 1},
    };
    for (const auto& c : cases) {
        ZorvRAMOffloadLiveProgress fields;
        fields.totalSteps = c.steps;
        fields.fractionCompleted = c.fraction;
        auto built = ZorvRAMOffloadLiveProgress::make(fields);
        EXPECT_EQ(built.totalSteps, c.expectedSteps) << c.steps;
        EXPECT_EQ(built.fractionCompleted, c.expectedFraction) << c.fraction;
    }
}

TEST(ZorvPulseLiveStatus, HeadlineTemperaturePrefersCPUThenChipThenGPU) {
    auto status = ZorvPulseLiveStatus::decode(fixture("live-status/zorvpulse-live.json"));
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->cpuTempCelsius);
    EXPECT_EQ(status->fanMaxRPM, 1850);
    EXPECT_EQ(status->headlineTempCelsius(), 41.5); // the GPU reading is there too

    // Work on copies, so that each change starts from the fixture's readings: no CPU value, 41.5
    // for the chip and 38.0 for the GPU.
    auto withCPU = *status;
    withCPU.cpuTempCelsius = 55.0;
    EXPECT_EQ(withCPU.headlineTempCelsius(), 55.0);
    auto onlyGPU = *status;
    onlyGPU.socTempCelsius.reset();
    EXPECT_EQ(onlyGPU.headlineTempCelsius(), 38.0);
    onlyGPU.gpuTempCelsius.reset();
    // With no reading left the answer is empty, not a temperature of zero.
    EXPECT_FALSE(onlyGPU.headlineTempCelsius());

    auto document = *json::parse(fixture("live-status/zorvpulse-live.json"));
    document.erase("thermalState");
    EXPECT_FALSE(json::decode<ZorvPulseLiveStatus>(document));
}

TEST(ZorvKillLiveStatus, AnAbsentProfileNameIsLeftOutNotWrittenAsNull) {
    auto status = ZorvKillLiveStatus::decode(fixture("live-status/zorvkill-live.json"));
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->activeFocusProfileName);
    EXPECT_EQ(status->unresponsiveAppNames, std::vector<std::string>{"Preview"});
    EXPECT_EQ(status->listeningPortCount, 9);

    // Parsed as a plain document, because the question is whether the key was written at all.
    auto written = *json::parse(*status->encoded());
    EXPECT_FALSE(written.contains("activeFocusProfileName"));
    EXPECT_EQ(written["timestamp"], "2026-03-02T09:15:28Z");

    status->activeFocusProfileName = "Deep Work";
    auto withProfile = ZorvKillLiveStatus::decode(*status->encoded());
    ASSERT_TRUE(withProfile);
    EXPECT_EQ(*withProfile, *status);

    auto document = *json::parse(fixture("live-status/zorvkill-live.json"));
    document["activeFocusProfileName"] = 3;
    EXPECT_FALSE(json::decode<ZorvKillLiveStatus>(document)) << "a present optional key must have its type";
}

// A record is fresh when its stamp lies within maxAge of now, before or after, with the limit
// itself included, and its sender is a running process.
TEST(LiveStatusFreshness, AgeInEitherDirectionAndALiveSender) {
    const auto now = at("2026-03-02T09:15:30Z");
    const auto gone = zorv::testing::exitedProcessID();
    struct Case {
        const char* what;
        double offsetSeconds; // stamp relative to now
        std::int32_t sender;
        double maxAge;
        bool fresh;
    };
    // With a limit of 18, offsets of -18 and 18 pass while -18.5 and 18.5 fail. Senders 0 and -1
    // need an explicit refusal: POSIX kill() takes them as groups of processes, so a bare probe
    // could report them alive. A limit of -1 fails even at distance 0, and a limit that is not a
    // number has to fail too.
    const std::vector<Case> cases{
        {"exactly the age before", -18, ownPID(), 18, true},
        {"half a second too old", -18.5, ownPID(), 18, false},
        {"ten seconds ahead", 10, ownPID(), 18, true},
        {"the age ahead", 18, ownPID(), 18, true},
        {"too far ahead", 18.5, ownPID(), 18, false},
        {"sender zero", 0, 0, 18, false},
        {"negative sender", 0, -1, 18, false},
        {"sender exited", 0, gone, 18, false},
        // Process 1 belongs to another user unless the tests run as root: either way it exists.
        {"sender of another user", 0, 1, 18, true},
        {"negative age", 0, ownPID(), -1, false},
        {"age not a number", 0, ownPID(), NAN, false},
    };
    for (const auto& c : cases) {
        ZorvPulseLiveStatus pulse;
        // The offset is a floating-point duration, which does not convert implicitly to the
        // clock's ticks; the cast keeps the half seconds that the 18.5 rows depend on.
        pulse.timestamp = now + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                    std::chrono::duration<double>(c.offsetSeconds));
        pulse.senderPID = c.sender;
        EXPECT_EQ(pulse.isFresh(now, c.maxAge), c.fresh) << c.what;

        ZorvKillLiveStatus kill;
        kill.timestamp = pulse.timestamp;
        kill.senderPID = c.sender;
        ZorvRAMLiveStatus ram;
        ram.timestamp = pulse.timestamp;
        ram.senderPID = c.sender;
        EXPECT_EQ(kill.isFresh(now, c.maxAge), c.fresh) << c.what;
        EXPECT_EQ(ram.isFresh(now, c.maxAge), c.fresh) << c.what;
    }
}
