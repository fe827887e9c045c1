/*
 * Checks the detector that finds hung apps, runaway CPU use and recent crash reports, and the rule
 * that turns such findings into one health state. Fake probes supply the answers, while reports
 * come from temporary folders and are aged against a clock the test moves by hand. Findings depend
 * on what the same detector saw in earlier calls, so the calls inside a test form a sequence and
 * cannot be reordered. The case tables that probe or sample therefore build a new detector per
 * case. Name extraction and health classification are static and work from their arguments.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/SnapshotDoubles.hpp"
#include "ZorvKillCore/Services/UnresponsiveDetectorService.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <condition_variable>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zorv;
using zorv::testing::FakeProbe;
using zorv::testing::TemporaryFolder;
using Set = std::set<int32_t>;

namespace {

// The caller keeps its own pointer to the shared probe, so it can change the answers between
// passes after the detector is built. The empty list leaves the detector without report folders.
UnresponsiveDetectorService detectorWith(std::shared_ptr<FakeProbe> probe) {
    return UnresponsiveDetectorService(std::move(probe), {});
}

} // namespace

// Follows the time-out count of 500 through one detector, where each expectation relies on the
// count left by the pass before. 501 is not in the hung set and must stay out of the results.
TEST(UnresponsiveDetectorService, AnAppIsUnresponsiveAfterTwoTimeOutsInARow) {
    auto probe = std::make_shared<FakeProbe>();
    auto detector = detectorWith(probe);
    const std::vector<int32_t> apps = {500, 501};

    probe->hung = {500};
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1), (UnresponsiveProbeResult{{}, true}));
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1), (UnresponsiveProbeResult{{500}, true}));
    // The count does not start over once an app is reported: a third time-out in a row still gives
    // 500.
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1).unresponsivePIDs, Set{500});

    probe->hung = {}; // one answer sets the count back
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1).unresponsivePIDs, Set{});
    probe->hung = {500};
    // This is time-out number one after the answer. Were the count not set back, 500 would be
    // reported here already.
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1).unresponsivePIDs, Set{});

    // Left out of one run (here: stopped), an app starts from nothing.
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {500}, 1).unresponsivePIDs, Set{});
    // The count stood at one before the run that left 500 out. If that run had kept it, this
    // time-out would be the second and the set would hold 500.
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1).unresponsivePIDs, Set{});
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1).unresponsivePIDs, Set{500});

    // An empty probe list changes no count.
    EXPECT_EQ(detector.probeUnresponsiveGUIApps({}, {}, 1), (UnresponsiveProbeResult{{}, true}));
    // 500 is reported at once because its count survived the empty run. Had that run cleared it,
    // this would be a first time-out and the set would be empty.
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1).unresponsivePIDs, Set{500});

    // Losing the display forgets every count: two new time-outs are needed afterwards.
    probe->available = false;
    // The false flag tells a caller that nothing could be asked, which an empty set alone would
    // not show, since a pass with no hung app is empty too.
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1), (UnresponsiveProbeResult{{}, false}));
    probe->available = true;
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1).unresponsivePIDs, Set{});
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1).unresponsivePIDs, Set{500});
}

// With a probe that takes the whole list in one call, the two-in-a-row rule and the time limit
// must give the same findings as asking app by app.
TEST(UnresponsiveDetectorService, AProbeThatAsksAppsTogetherIsAskedOnceAPassAndJudgedAlike) {
    auto probe = std::make_shared<FakeProbe>();
    probe->asksTogether = true;
    auto detector = detectorWith(probe);
    const std::vector<int32_t> apps = {500, 501, 502};
    probe->hung = {500, 502};
    probe->hungElapsed = 0.28;
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1).unresponsivePIDs, Set{});
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1).unresponsivePIDs, (Set{500, 502}));
    // Two passes over three apps make two calls; asking app by app would have needed six.
    EXPECT_EQ(probe->togetherCalls, 2);
    EXPECT_EQ(probe->takeProbed(), (Set{500, 501, 502}));
    // A failure well before the time-out is no time-out, asked together as one by one.
    probe->hungElapsed = 0.05;
    // Both apps were reported in the pass before, yet one quick failure clears them: 0.05 is far
    // under the limit of about 0.21, so it breaks the row just as an answer does.
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1).unresponsivePIDs, Set{});
    EXPECT_EQ(probe->togetherCalls, 3);
}

TEST(UnresponsiveDetectorService, LowIdentifiersOwnAndStoppedProcessesAreNeverProbed) {
    auto probe = std::make_shared<FakeProbe>();
    auto detector = detectorWith(probe);
    detector.probeUnresponsiveGUIApps({0, 1, 2, 77, 600, 601}, {601}, 77);
    // 0 and 1 are too low, 77 is passed as the caller's own id and 601 as stopped. 2 is the lowest
    // id that is still probed.
    EXPECT_EQ(probe->takeProbed(), (Set{2, 600}));
    // When filtering leaves nobody to ask, the result is still marked available, unlike the result
    // after losing the display.
    EXPECT_EQ(detector.probeUnresponsiveGUIApps({0, 1, 77}, {}, 77), (UnresponsiveProbeResult{{}, true}));
    // Taking the probed ids also empties the record, otherwise 2 and 600 from the first pass would
    // still be in it.
    EXPECT_TRUE(probe->takeProbed().empty());
}

// A time-out needs both the cannotComplete answer and an elapsed time of about three quarters of
// the limit. The first two cases sit just either side of that boundary; the last one waits the
// full 0.28 but has the wrong answer.
TEST(UnresponsiveDetectorService, OnlyAFailureNearTheTimeOutCountsAsATimeOut) {
    struct Case {
        platform::ProbeAnswer answer;
        double elapsed;
        bool counts;
    };
    // 0.75 of the single-precision 0.28 is 0.21000000089406967.
    for (const Case& c :
         {Case{platform::ProbeAnswer::cannotComplete, 0.2100000009, true},
          Case{platform::ProbeAnswer::cannotComplete, 0.21, false},
          Case{platform::ProbeAnswer::cannotComplete, 0.05, false}, Case{platform::ProbeAnswer::failed, 0.28, false}}) {
        // A new probe and detector per case keep the count of one case from leaking into the next.
        auto probe = std::make_shared<FakeProbe>();
        probe->hung = {700};
        probe->hungAnswer = c.answer;
        probe->hungElapsed = c.elapsed;
        auto detector = detectorWith(probe);
        // The result is dropped because one time-out is never enough to report; this pass only
        // brings the count to one, so that the next pass decides.
        detector.probeUnresponsiveGUIApps({700}, {}, 1);
        EXPECT_EQ(detector.probeUnresponsiveGUIApps({700}, {}, 1).unresponsivePIDs.contains(700), c.counts)
            << c.elapsed;
    }
}

TEST(UnresponsiveDetectorService, AllAppsAreProbedAtOnce) {
    // Each probe of a run times out only once all six probes of its run have started; probes made
    // one after another would wait in vain and count as answered.
    class GatheringProbe : public platform::AppResponsivenessProbe {
    public:
        bool isAvailable() override { return true; }
        platform::ProbeResult probe(int32_t, float) override {
            std::unique_lock lock(mutex_);
            // Integer division groups arrivals by run: arrivals 0 to 5 wait for a total of 6,
            // arrivals 6 to 11 for a total of 12. The total is never set back, so the second run
            // cannot be satisfied by the first run's arrivals.
            const int target = (arrived_++ / 6 + 1) * 6;
            changed_.notify_all();
            // Waiting releases the mutex, which lets the other probes arrive. The sixth finds the
            // condition already true and its notification wakes the rest. The two-second limit
            // turns probing one by one into a failed expectation instead of a hang.
            bool gathered = changed_.wait_for(lock, std::chrono::seconds(2), [&] { return arrived_ >= target; });
            return {gathered ? platform::ProbeAnswer::cannotComplete : platform::ProbeAnswer::answered, 0.28};
        }

    private:
        std::mutex mutex_; // guards arrived_
        std::condition_variable changed_;
        int arrived_ = 0;
    };
    UnresponsiveDetectorService detector(std::make_shared<GatheringProbe>(), {});
    const std::vector<int32_t> apps = {801, 802, 803, 804, 805, 806};
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1).unresponsivePIDs, Set{});
    // All six ids appear only if both runs gathered in full, as a single answered probe would set
    // that app's count back.
    EXPECT_EQ(detector.probeUnresponsiveGUIApps(apps, {}, 1).unresponsivePIDs, Set(apps.begin(), apps.end()));
}

TEST(UnresponsiveDetectorService, TheThreadsThatAskAppsAreKeptFromPassToPass) {
    // The kernel's thread ids are not handed out again soon, so threads made anew for each pass would
    // show twelve ids here; the calling thread and three kept workers show four at most.
    class ThreadRecordingProbe : public platform::AppResponsivenessProbe {
    public:
        bool isAvailable() override { return true; }
        platform::ProbeResult probe(int32_t, float) override {
            std::lock_guard lock(mutex_);
            // A set keeps one entry per thread however many probes that thread runs, so its size
            // is the number of distinct threads over all passes.
            threads_.insert(::gettid());
            return {platform::ProbeAnswer::answered, 0.01};
        }
        std::set<pid_t> threads() {
            // Returns a copy made under the lock, so the caller never reads the set while a worker
            // may be inserting.
            std::lock_guard lock(mutex_);
            return threads_;
        }

    private:
        std::mutex mutex_; // guards threads_
        std::set<pid_t> threads_;
    };
    auto probe = std::make_shared<ThreadRecordingProbe>();
    UnresponsiveDetectorService detector(probe, {});
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(detector.probeUnresponsiveGUIApps({901, 902, 903, 904}, {}, 1), (UnresponsiveProbeResult{{}, true}));
    }
    // The exact number depends on scheduling, since one thread may serve several quick probes.
    // Only the bounds are fixed.
    EXPECT_GE(probe->threads().size(), 1U);
    EXPECT_LE(probe->threads().size(), 4U);
}

TEST(UnresponsiveDetectorService, SustainedHighCPUNeedsTwoSamplesInARow) {
    auto detector = detectorWith(std::make_shared<FakeProbe>());
    EXPECT_EQ(detector.updateSustainedHighCPU({{1, 95}, {2, 99}, {3, 10}}, 95), Set{});
    // 1 has its second high sample, as exactly 95 counts. 2 falls back to zero at 94.9, and 3 is
    // high for the first time.
    EXPECT_EQ(detector.updateSustainedHighCPU({{1, 95}, {2, 94.9}, {3, 100}}, 95), Set{1}); // at the threshold
    EXPECT_EQ(detector.updateSustainedHighCPU({{1, 300}, {2, 99}, {3, 99}}, 95), (Set{1, 3}));
    // 1 leaves the samples and comes back: it counts from 0 again.
    EXPECT_EQ(detector.updateSustainedHighCPU({{2, 99}, {3, 99}}, 95), (Set{2, 3}));
    // 1 is high again but only for the first time since its absence, while 2 has been high in
    // every sample since its drop to 94.9.
    EXPECT_EQ(detector.updateSustainedHighCPU({{1, 99}, {2, 99}}, 95), Set{2});
    // An empty sample list forgets all counts, so the 99 that follows is a first sample. This is
    // the opposite of an empty probe list, which leaves the time-out counts alone.
    EXPECT_EQ(detector.updateSustainedHighCPU({}, 95), Set{});
    EXPECT_EQ(detector.updateSustainedHighCPU({{2, 99}}, 95), Set{});
}

// Entering the runaway state takes two samples at or above 95. Leaving it takes one sample below
// nine tenths of that, 85.5, or five in a row under 95.
TEST(UnresponsiveDetectorService, RunawayCPUIsHeldUntilTheShareIsClearlyBelowTheThreshold) {
    struct Case {
        const char* name;
        std::vector<double> shares;        // one sample per pass, threshold 95
        std::vector<bool> sustainedAtEach; // the finding after each pass
    };
    // In the fourth case the fifth 94 falls on pass 7, where the finding ends. In the fifth case
    // the 95 on pass 7 interrupts after four calm samples, so five more are needed and the finding
    // lasts until pass 12.
    const std::vector<Case> cases = {
        {"flapping at the threshold stays runaway",
         {96, 99, 94, 97, 93, 98, 94, 96, 90, 99},
         {false, true, true, true, true, true, true, true, true, true}},
        {"far below in one sample is calm at once", {99, 99, 85, 96, 99}, {false, true, false, false, true}},
        {"above nine tenths is held, below it is calm", {99, 99, 86, 85}, {false, true, true, false}},
        {"five samples in a row under the threshold are calm",
         {99, 99, 94, 94, 94, 94, 94, 94},
         {false, true, true, true, true, true, false, false}},
        {"a high sample starts the count of calm samples again",
         {99, 99, 94, 94, 94, 94, 95, 94, 94, 94, 94, 94},
         {false, true, true, true, true, true, true, true, true, true, true, false}},
        {"never two high samples in a row is never runaway", {99, 94, 99, 94, 99}, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        auto detector = detectorWith(std::make_shared<FakeProbe>());
        ASSERT_EQ(c.shares.size(), c.sustainedAtEach.size()) << c.name;
        for (size_t pass = 0; pass < c.shares.size(); ++pass) {
            // The id and the third value, 1000, stay the same through all passes, so the samples
            // count as one process.
            const auto sustained = detector.updateSustainedHighCPU({{7, c.shares[pass], 1000}}, 95);
            EXPECT_EQ(sustained.contains(7), c.sustainedAtEach[pass]) << c.name << ", pass " << pass + 1;
        }
    }

    // A reused process id is another process: it does not inherit the runaway finding.
    auto detector = detectorWith(std::make_shared<FakeProbe>());
    detector.updateSustainedHighCPU({{7, 99, 1000}}, 95);
    EXPECT_EQ(detector.updateSustainedHighCPU({{7, 99, 1000}}, 95), Set{7});
    // For the same process 93 would be held, being above 85.5. The third value changed from 1000
    // to 2000, so the finding is dropped and two new high samples are needed.
    EXPECT_EQ(detector.updateSustainedHighCPU({{7, 93, 2000}}, 95), Set{});
    EXPECT_EQ(detector.updateSustainedHighCPU({{7, 99, 2000}}, 95), Set{});
    EXPECT_EQ(detector.updateSustainedHighCPU({{7, 99, 2000}}, 95), Set{7});
}

TEST(UnresponsiveDetectorService, ReportFileNamesGiveTheProcessName) {
    // The last extension goes first, then the name is cut before the date or, without one, at the
    // first "-", and outer spaces are trimmed. A leading dot does not start an extension, so
    // ".hidden" stays whole, and a name that begins with the date gives an empty prefix.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Editor-2024-05-01-101010.ips", "Editor"},
        {"Web Worker_2024-05-01-101010_host.diag", "Web Worker"},
        {"My-App_2024-05-01-101010.crash", "My-App"}, // the date wins over the first "-"
        {"tool-crash.spin", "tool"},
        {"daemon.hang", "daemon"},
        {" spaced .crash", "spaced"},
        {"-2024-05-01.ips", ""},
        {".hidden", ".hidden"},
        {"a.b.c", "a.b"},
    };
    for (const auto& [file, prefix] : cases) {
        EXPECT_EQ(UnresponsiveDetectorService::extractProcessPrefix(file), prefix) << file;
    }
}

TEST(UnresponsiveDetectorService, RecentReportsByLowerCasedNameWithAnEightSecondCache) {
    TemporaryFolder user;
    TemporaryFolder system;
    const auto now = std::chrono::system_clock::now();
    // Moves a file's time into the past using the file clock, because last_write_time takes times
    // of that clock and not of the system clock.
    auto age = [&](const std::filesystem::path& path, std::chrono::seconds seconds) {
        auto fileNow = std::chrono::file_clock::now();
        std::filesystem::last_write_time(path, fileNow - seconds);
    };
    // Three names should survive a 900-second window. Extensions match in any case, and both
    // editor files share one lower-cased key. Left out are the .txt file, the hidden file, the one
    // with no name before its date, the one in a subfolder and the one 2000 seconds old.
    zorv::testing::writeFile(user / "Editor-2024-05-01-101010.ips", "");
    zorv::testing::writeFile(user / "editor-2024-05-02-101010.CRASH", "");
    zorv::testing::writeFile(user / "Shouty.IPS", "");
    zorv::testing::writeFile(user / "notes-2024-05-01.txt", "");
    zorv::testing::writeFile(user / ".Hidden.crash", "");
    zorv::testing::writeFile(user / "-2024-05-01.crash", "");
    zorv::testing::writeFile(user / "Nested/Inner.crash", "");
    zorv::testing::writeFile(user / "Old.crash", "");
    age(user / "Old.crash", std::chrono::seconds(2000));
    zorv::testing::writeFile(system / "kerneld.panic.diag", "");

    Date clock = now;
    // The clock is captured by reference, so assigning to it later moves the detector's time
    // without sleeping. The missing folder must be passed over without losing the reports of the
    // folder after it.
    UnresponsiveDetectorService detector(std::make_shared<FakeProbe>(), {user.path(), user / "missing", system.path()},
                                         [&] { return clock; });
    auto reports = detector.recentDiagnosticReports(900);
    // Asserted before the lookups below, because operator[] would add an absent key and so alter
    // the map that is compared again later.
    ASSERT_EQ(reports.size(), 3u);
    auto editor = reports["editor"];
    // Directory listings come in no fixed order. Sorting puts "Editor" before "editor", as upper
    // case letters compare lower, and works on a copy, so the map keeps the order it was returned
    // with.
    std::sort(editor.begin(), editor.end());
    EXPECT_EQ(editor, (std::vector<std::string>{(user / "Editor-2024-05-01-101010.ips").string(),
                                                (user / "editor-2024-05-02-101010.CRASH").string()}));
    EXPECT_EQ(reports["shouty"], std::vector<std::string>{(user / "Shouty.IPS").string()});
    EXPECT_EQ(reports["kerneld.panic"], std::vector<std::string>{(system / "kerneld.panic.diag").string()});

    // Within 8 seconds the same map comes back, whatever the window.
    zorv::testing::writeFile(user / "Newcomer.hang", "");
    clock = now + std::chrono::seconds(7);
    EXPECT_EQ(detector.recentDiagnosticReports(1), reports);
    clock = now + std::chrono::seconds(9);
    // At 9 seconds the folders are read again, which brings in the new file. The window of 3000
    // now also admits the report aged by 2000 seconds.
    auto fresh = detector.recentDiagnosticReports(3000);
    EXPECT_TRUE(fresh.contains("newcomer"));
    EXPECT_TRUE(fresh.contains("old"));
}

TEST(UnresponsiveDetectorService, HealthRuleTakesTheFirstMatchingRow) {
    struct Case {
        const char* state;
        double cpu;
        bool notResponding, recentReport, sustained;
        ProcessHealthState expected;
        std::optional<std::string> reason;
    };
    // Rows with several findings fix the order: not responding beats zombie, zombie and
    // uninterruptible beat a recent report, and a report beats sustained load. Sustained load in
    // turn beats stopped, as the "T" row shows. Only the first letter of the state counts, so "Z+"
    // is a zombie. The CPU share merely fills in the text, rounded: 99.5 without the sustained
    // flag is healthy.
    const std::vector<Case> cases = {
        {"Z", 0, true, false, false, ProcessHealthState::notResponding, "Application event loop is not responding"},
        {"Z+", 0, false, true, true, ProcessHealthState::zombie, "Zombie (defunct) process waiting to be reaped"},
        {"U", 0, false, true, false, ProcessHealthState::uninterruptible, "Stuck in uninterruptible I/O wait"},
        {"TX", 0, false, false, false, ProcessHealthState::stopped, "Process is suspended (SIGSTOP)"},
        {"R", 99.5, false, true, true, ProcessHealthState::recentCrashOrHang, "Recent hang or crash report detected"},
        {"R", 99.5, false, false, true, ProcessHealthState::highLoad, "Sustained runaway CPU usage (100%)"},
        {"T", 99.5, false, false, true, ProcessHealthState::highLoad, "Sustained runaway CPU usage (100%)"},
        {"R", 250.4, false, false, true, ProcessHealthState::highLoad, "Sustained runaway CPU usage (250%)"},
        // Below the threshold now, but the detector holds it until it is clearly below.
        {"R", 90.2, false, false, true, ProcessHealthState::highLoad, "Sustained runaway CPU usage (90%)"},
        {"R", 99.5, false, false, false, ProcessHealthState::healthy, std::nullopt},
        {"Ss", 0, false, false, false, ProcessHealthState::healthy, std::nullopt},
    };
    for (const auto& c : cases) {
        auto result =
            UnresponsiveDetectorService::classifyHealth(c.state, c.cpu, c.notResponding, c.recentReport, c.sustained);
        EXPECT_EQ(result, (HealthClassification{c.expected, c.reason})) << c.state << " " << c.cpu;
    }
    ZorvLanguage::setCurrent(ZorvLanguage::tr);
    auto turkish = UnresponsiveDetectorService::classifyHealth("R", 99.5, false, false, true);
    // The language is shared by the whole process, so it is set back for later tests. The reason
    // was already built as text and stays Turkish.
    ZorvLanguage::setCurrent(ZorvLanguage::en);
    EXPECT_EQ(turkish.reason, "Sürekli aşırı CPU kullanımı (%100)");
}
