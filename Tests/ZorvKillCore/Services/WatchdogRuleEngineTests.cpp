/*
 * Runs the watchdog rule engine over hand-made process lists at chosen times and checks which
 * processes fire, and when. The engine remembers between calls how long a condition has held and
 * when it last fired, so most tests are a sequence of passes on one Watch object, with times given
 * as seconds after a fixed start. Others use a fresh engine per case, so that no wait or cool-down
 * carries over, and look at thresholds, filters, event order or the summary texts.
 */
#include "ZorvKillCore/Services/WatchdogRuleEngine.hpp"
#include "ZorvPlatform/Defaults.hpp"

#include <gtest/gtest.h>
#include <limits>

using namespace zorv;

namespace {

const Date start = dateFromSecondsSince1970(1'800'000'000);

Date at(double seconds) {
    // The offset is a fractional number of seconds and has to be cast explicitly to the clock's
    // integer ticks; the cast cuts off anything smaller than one tick.
    return start + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds));
}

ProcessEntry process(std::int32_t pid, std::string name) {
    ProcessEntry entry;
    entry.pid = pid;
    entry.name = std::move(name);
    entry.executablePath = "/usr/bin/" + entry.name;
    return entry;
}

ProcessEntry hung(std::int32_t pid, std::string name = "Editor") {
    // Same process as from process(), but marked as not responding, the state the notResponding
    // rules look for.
    auto entry = process(pid, std::move(name));
    entry.healthState = ProcessHealthState::notResponding;
    return entry;
}

// The random id makes each rule distinct even when all its settings match another's. Callers that
// change a rule later edit it in place, which keeps the id.
WatchdogRule rule(WatchdogConditionKind condition, double threshold, std::int64_t duration,
                  std::optional<std::string> filter = std::nullopt) {
    return WatchdogRule{
        ZorvUUID::random(), "Rule", true, condition, threshold, duration, WatchdogResponseAction::notifyOnly,
        std::move(filter)};
}

// Runs one pass and returns the pids that fired, in event order.
struct Watch {
    // The cool-down is 180 s. The engine is a member, so waits and cool-downs last from one pass
    // to the next and end with the Watch.
    WatchdogRuleEngine engine{180};
    std::vector<WatchdogRule> rules;
    std::vector<GuardedAppRule> guarded;
    bool protectCritical = true;

    std::vector<std::int32_t> pass(double seconds, const std::vector<ProcessEntry>& processes) {
        std::vector<std::int32_t> pids;
        for (const auto& event : engine.evaluate(rules, processes, guarded, protectCritical, at(seconds))) {
            pids.push_back(event.process.pid);
        }
        return pids;
    }
};

using PIDs = std::vector<std::int32_t>;

// Sets the preferred language for one scope. The key is removed at the end, so later tests run
// without a stored preference.
class InterfaceLanguage {
public:
    explicit InterfaceLanguage(const char* code) {
        platform::Defaults::standard().set("com.vantorel.preferredLanguage", code);
    }
    ~InterfaceLanguage() { platform::Defaults::standard().remove("com.vantorel.preferredLanguage"); }
};

} // namespace

TEST(WatchdogRuleEngine, PresetFrozenAppAlertWaitsTwentySecondsThenCoolsDownForThreeMinutes) {
    Watch watch;
    watch.rules = WatchdogRule::defaultPresets();
    const std::vector<ProcessEntry> editor{hung(10)};
    // The wait counts from the first pass that sees the hang, at 0 s, and ends at exactly 20 s;
    // 19.9 s is still too early.
    for (double t : {0.0, 2.0, 10.0, 19.9}) {
        EXPECT_EQ(watch.pass(t, editor), PIDs{}) << t;
    }
    EXPECT_EQ(watch.pass(20, editor), PIDs{10});
    // The cool-down runs from the alert at 20 s, so it ends at 20 + 180 = 200 s and 199.9 s stays
    // silent. The hang has lasted throughout, so no second wait is needed.
    for (double t : {22.0, 100.0, 199.9}) {
        EXPECT_EQ(watch.pass(t, editor), PIDs{}) << t;
    }
    EXPECT_EQ(watch.pass(200, editor), PIDs{10}) << "fires again once the cool-down passed";

    // One healthy refresh restarts the wait; a hang shorter than 20 s after that stays silent.
    EXPECT_EQ(watch.pass(202, {process(10, "Editor")}), PIDs{});
    // The second alert's cool-down ended at 380 s, so the silence here is due to the new wait
    // alone, which starts at 400 s.
    for (double t : {400.0, 410.0, 419.0}) {
        EXPECT_EQ(watch.pass(t, editor), PIDs{}) << t;
    }
    EXPECT_EQ(watch.pass(420, editor), PIDs{10});
}

TEST(WatchdogRuleEngine, ThresholdsAndDurationsAtTheirEdges) {
    auto cpuAt = [](double percent) {
        auto entry = process(1, "Busy");
        entry.cpuPercent = percent;
        return entry;
    };
    auto memoryOf = [](std::int64_t bytes) {
        auto entry = process(1, "Big");
        entry.memoryBytes = bytes;
        return entry;
    };
    struct Case {
        WatchdogRule rule;
        ProcessEntry process;
        bool fires;
    };
    // Limits are inclusive, for CPU and for memory, and 6.0 GB means 6,000,000,000 bytes. A
    // negative duration acts like zero and fires on the first pass. A huge limit is capped and not
    // reached, and a limit that is not a number never fires.
    const Case cases[] = {
        {rule(WatchdogConditionKind::sustainedHighCPU, 120, 0), cpuAt(120.0), true},
        {rule(WatchdogConditionKind::sustainedHighCPU, 120, 0), cpuAt(119.9), false},
        {rule(WatchdogConditionKind::sustainedHighCPU, 120, -30), cpuAt(300), true},
        {rule(WatchdogConditionKind::memoryLimitExceeded, 6.0, 0), memoryOf(6'000'000'000), true},
        {rule(WatchdogConditionKind::memoryLimitExceeded, 6.0, 0), memoryOf(5'999'999'999), false},
        {rule(WatchdogConditionKind::memoryLimitExceeded, 1e300, 0), memoryOf(50'000'000'000), false},
        {rule(WatchdogConditionKind::memoryLimitExceeded, std::nan(""), 0), memoryOf(50'000'000'000), false},
        {rule(WatchdogConditionKind::notResponding, 0, 0), hung(1), true},
        {rule(WatchdogConditionKind::notResponding, 0, 5), hung(1), false},
    };
    for (const auto& c : cases) {
        // A new engine for each case, since a single pass must decide it; that is also why the 5 s
        // duration cannot fire.
        Watch watch;
        watch.rules = {c.rule};
        EXPECT_EQ(watch.pass(0, {c.process}).size(), c.fires ? 1u : 0u)
            << rawValue(c.rule.condition) << " threshold " << c.rule.thresholdValue << " duration "
            << c.rule.durationSeconds;
    }
}

TEST(WatchdogRuleEngine, MemoryLimitIsHeldWithinSigned64Bits) {
    constexpr auto top = std::numeric_limits<std::int64_t>::max();
    constexpr auto bottom = std::numeric_limits<std::int64_t>::min();
    struct Case {
        double gigabytes;
        std::optional<std::int64_t> bytes;
    };
    // Fractions of a byte are cut off towards zero: 1.5 gives 1 and -1.5 gives -1. 9.2e9 GB is
    // 9.2e18 bytes and just fits; 1e10 GB would be 1e19 and is held at the maximum. The check is
    // needed because converting a double outside the integer's range is undefined in C++.
    const Case cases[] = {
        {6.0, 6'000'000'000}, {1.5e-9, 1},
        {-1.5e-9, -1},        {9.2e9, 9'200'000'000'000'000'000},
        {1e10, top},          {std::numeric_limits<double>::infinity(), top},
        {-1e10, bottom},      {std::nan(""), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WatchdogRuleEngine::memoryLimitBytes(c.gigabytes), c.bytes) << c.gigabytes;
    }
}

TEST(WatchdogRuleEngine, AppNameFilterIgnoresBlankFiltersCaseAndSurroundingSpace) {
    auto chrome = process(1, "Google Chrome Helper");
    auto bundled = process(2, "helper");
    bundled.bundlePath = "/Applications/Foo Bar.app";
    auto other = process(3, "Finder");
    struct Case {
        std::optional<std::string> filter;
        PIDs fired;
    };
    // "foo BAR" finds process 2 through its bundle path, as its name is only "helper". "helper"
    // finds process 1 inside a longer name and with a different case.
    const Case cases[] = {
        {std::nullopt, {1, 2, 3}}, {"  \t ", {1, 2, 3}}, {" CHROME \n", {1}},
        {"foo BAR", {2}},          {"helper", {1, 2}},   {"Safari", {}},
    };
    for (const auto& c : cases) {
        Watch watch;
        // A CPU threshold of 0 is met by idle processes too, so the filter alone decides who
        // fires.
        watch.rules = {rule(WatchdogConditionKind::sustainedHighCPU, 0, 0, c.filter)};
        EXPECT_EQ(watch.pass(0, {chrome, bundled, other}), c.fired) << c.filter.value_or("(none)");
    }
}

TEST(WatchdogRuleEngine, ProtectedProcessesNeverFireAndTheirWaitIsDropped) {
    Watch watch;
    watch.rules = {rule(WatchdogConditionKind::notResponding, 0, 10)};
    auto guarded = hung(1, "Finder");
    auto own = hung(2, "ZorvKill");
    own.isOwnProcess = true;
    auto critical = hung(3, "launchd");
    critical.isCriticalSystemProcess = true;
    watch.guarded = {GuardedAppRule{ZorvUUID::random(), "Finder", std::nullopt, "finder"}};
    const std::vector<ProcessEntry> all{guarded, own, critical};
    EXPECT_EQ(watch.pass(0, all), PIDs{});
    EXPECT_EQ(watch.pass(30, all), PIDs{});

    // Lifting the guard and the protection starts their wait only now, and one protected pass in
    // between starts it over.
    const auto guardList = watch.guarded;
    watch.guarded.clear();
    watch.protectCritical = false;
    // The processes have been hung since 0 s, far longer than the 10 s needed. Silence here means
    // that protected time did not count.
    EXPECT_EQ(watch.pass(40, all), PIDs{});
    watch.guarded = guardList;
    watch.protectCritical = true;
    EXPECT_EQ(watch.pass(45, all), PIDs{});
    watch.guarded.clear();
    watch.protectCritical = false;
    // The wait starts again here after the protected pass at 45 s. Had the one from 40 s survived,
    // the pass at 56 s would fire after 16 s; instead it takes until 57 s.
    EXPECT_EQ(watch.pass(47, all), PIDs{});
    EXPECT_EQ(watch.pass(56, all), PIDs{});
    // Process 2 stays silent even with both protections lifted, because it is the app's own
    // process. The extra parentheses keep the macro from reading the comma as an argument
    // separator.
    EXPECT_EQ(watch.pass(57, all), (PIDs{1, 3}));
}

TEST(WatchdogRuleEngine, DisablingEveryRuleRestartsTheWaitButKeepsTheCoolDown) {
    Watch watch;
    watch.rules = {rule(WatchdogConditionKind::notResponding, 0, 10)};
    const std::vector<ProcessEntry> editor{hung(7)};
    EXPECT_EQ(watch.pass(0, editor), PIDs{});
    EXPECT_EQ(watch.pass(10, editor), PIDs{7});

    watch.rules[0].isEnabled = false;
    EXPECT_EQ(watch.pass(20, editor), PIDs{});
    watch.rules[0].isEnabled = true;
    // The wait begins anew at 30 s, so it is complete at 40 s. The alert at 10 s still blocks
    // until 10 + 180 = 190 s, which is why 189 s stays silent.
    EXPECT_EQ(watch.pass(30, editor), PIDs{});
    EXPECT_EQ(watch.pass(40, editor), PIDs{}) << "waited again, but still cooling down";
    EXPECT_EQ(watch.pass(189, editor), PIDs{});
    EXPECT_EQ(watch.pass(190, editor), PIDs{7});
}

TEST(WatchdogRuleEngine, TwoRulesOnOneProcessGiveTwoEventsInRuleOrder) {
    WatchdogRuleEngine engine(180);
    auto cpu = rule(WatchdogConditionKind::sustainedHighCPU, 50, 0);
    cpu.name = "CPU";
    auto memory = rule(WatchdogConditionKind::memoryLimitExceeded, 1, 0);
    memory.name = "RAM";
    auto busy = process(4, "Busy");
    busy.cpuPercent = 80;
    busy.memoryBytes = 2'000'000'000;
    auto idle = process(5, "Idle");
    idle.memoryBytes = 3'000'000'000;

    // Rules form the outer order and processes the inner one: memory for busy, memory for idle,
    // then CPU for busy. Idle has no CPU use and does not meet the second rule.
    auto events = engine.evaluate({memory, cpu}, {busy, idle}, {}, true, at(5));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].rule, memory);
    EXPECT_EQ(events[0].process, busy);
    EXPECT_EQ(events[1].process, idle);
    EXPECT_EQ(events[2].rule, cpu);
    EXPECT_EQ(events[0].timestamp, at(5));
    EXPECT_NE(events[0].id, events[1].id);
}

TEST(WatchdogRuleEngine, AQuitProcessTakesItsWaitAndCoolDownWithIt) {
    Watch watch;
    watch.rules = {rule(WatchdogConditionKind::notResponding, 0, 10)};
    EXPECT_EQ(watch.pass(0, {hung(9)}), PIDs{});
    EXPECT_EQ(watch.pass(10, {hung(9)}), PIDs{9});
    // The process is absent from this one pass, and that is enough for the engine to forget it.
    EXPECT_EQ(watch.pass(12, {process(1, "Other")}), PIDs{});

    // A new process under the same id starts from nothing: a fresh wait and no cool-down.
    EXPECT_EQ(watch.pass(14, {hung(9)}), PIDs{});
    // Only 14 s after the last alert, so a kept cool-down would have blocked this one. That in
    // turn shows the silence at 14 s came from a fresh wait.
    EXPECT_EQ(watch.pass(24, {hung(9)}), PIDs{9});
}

TEST(WatchdogRuleEngine, SummariesInEnglishAndTurkish) {
    auto cpuRule = rule(WatchdogConditionKind::sustainedHighCPU, 120, 90);
    cpuRule.name = "Runaway";
    auto memoryRule = rule(WatchdogConditionKind::memoryLimitExceeded, 6, 60);
    memoryRule.name = "RAM";
    auto hangRule = rule(WatchdogConditionKind::notResponding, 0, 20);
    // A built-in rule is stored under its English name and named in the interface language.
    hangRule.name = "Frozen App Alert (Not Responding · 20s)";
    auto busy = process(1, "Helper");
    busy.bundlePath = "/Applications/Other Name.app";
    busy.cpuPercent = 120.5;
    busy.memoryBytes = 6'500'000'000;
    busy.healthState = ProcessHealthState::notResponding;

    // Nothing fires on the first pass; all three hold long enough by the second.
    auto summaries = [&] {
        // A new engine for each call; otherwise the cool-down from the English run would silence
        // the Turkish one.
        WatchdogRuleEngine engine(180);
        const std::vector<WatchdogRule> rules{cpuRule, memoryRule, hangRule};
        EXPECT_TRUE(engine.evaluate(rules, {busy}, {}, true, at(0)).empty());
        std::vector<std::string> texts;
        // 90 s is the longest of the three durations, so this is the earliest time at which all
        // rules fire together.
        for (const auto& event : engine.evaluate(rules, {busy}, {}, true, at(90))) {
            texts.push_back(event.summary);
        }
        return texts;
    };
    // 120.5 is shown as 121, so halves round up. The limit has one decimal and the measured memory
    // two. The hang text gives the rule's 20 s and not the 90 s that passed, and the process
    // appears under its own name, not the bundle's.
    EXPECT_EQ(summaries(),
              (std::vector<std::string>{
                  "Watchdog 'Runaway': Helper held 121% CPU for ≥90s.",
                  "Watchdog 'RAM': Helper exceeded 6.0 GB RAM (6.50 GB).",
                  "Watchdog 'Frozen App Alert (Not Responding · 20s)': Helper has been unresponsive for ≥20s.",
              }));
    InterfaceLanguage turkish("tr");
    // Only the built-in rule's name is translated; "Runaway" and "RAM" were chosen by the user and
    // stay as they are.
    EXPECT_EQ(summaries(),
              (std::vector<std::string>{
                  "Watchdog 'Runaway': Helper ≥90 sn boyunca %121 CPU tüketti.",
                  "Watchdog 'RAM': Helper 6.0 GB RAM sınırını aştı (6.50 GB).",
                  "Watchdog 'Donmuş Uygulama Uyarısı (Yanıt Vermiyor · 20 sn)': Helper ≥20 sn boyunca yanıt vermedi.",
              }));
}
