/*
 * Drives the coordinator against real sleeping child processes while the desktop and the clock are
 * faked. A test lists apps on the fake desktop, hands rules and a delay to updateConfiguration,
 * then uses the manual executor: runUntilIdle works off what a front change queued, and advance
 * moves the clock to the end of a delay. The result is read from the process state letter, 'S' for
 * sleeping and 'T' for stopped, and held against the coordinator's frozen set, the ledger and the
 * reported sets. Rule matching is static and is tested without any process.
 */
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/AutoFreezeCoordinator.hpp"
#include "ZorvKillApp/Services/PausedProcessLedger.hpp"
#include "ZorvKillApp/Support/FakeAutoFreezeDesktop.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace zorv::testing {
namespace {

using namespace std::chrono_literals;
using app::AutoFreezeApplication;
using app::AutoFreezeCoordinator;

// A stop or continue signal takes effect a moment after it is sent.
bool becomes(std::int32_t pid, char state) {
    return waitUntil([&] { return processStateLetter(pid) == state; });
}

// One name fills both the shown and the executable name, so a rule built here can match an app by
// either of them.
AutoFreezeAppRule ruleFor(std::string name, std::optional<std::string> bundleIdentifier = std::nullopt,
                          bool enabled = true) {
    AutoFreezeAppRule rule;
    rule.id = ZorvUUID::random();
    // The name is copied here and moved only on the next line; the other way round, the second use
    // would read a moved-from string.
    rule.displayName = name;
    rule.executableName = std::move(name);
    rule.bundleIdentifier = std::move(bundleIdentifier);
    rule.isEnabled = enabled;
    return rule;
}

// A coordinator over a fake desktop whose apps are real sleeping children of the test, so its stop
// and continue signals are seen in their process states.
class AutoFreezeCoordinatorTest : public ::testing::Test {
protected:
    // Each report carries the whole frozen set and is appended, so reports.back() is the state
    // after the latest change and an empty last set means nothing is frozen.
    AutoFreezeCoordinatorTest() {
        coordinator.onFrozenPIDsChanged = [this](const std::set<std::int32_t>& frozen) { reports.push_back(frozen); };
    }

    // Waiting until the child sleeps gives the later 'S' checks a settled starting point. Every
    // app started here has the executable name "sleep", so a rule such as ruleFor("Editor") can
    // only hit through the shown name.
    std::int32_t startApp(const std::string& name) {
        const std::int32_t pid = children.start("/bin/sleep", {"600"});
        EXPECT_TRUE(waitUntilAsleep(pid));
        desktop->applications.push_back({pid, name, "org.example." + name + ".desktop", "sleep"});
        return pid;
    }

    // Members are built in this order and destroyed in reverse. The desktop, ledger and executor
    // must stand above the coordinator that is built from them, and the children outlast it.
    StartedProcesses children;
    TemporaryFolder folder;
    std::shared_ptr<FakeAutoFreezeDesktop> desktop = std::make_shared<FakeAutoFreezeDesktop>();
    app::PausedProcessLedger ledger{folder.path()};
    ManualAppExecutor executor;
    AutoFreezeCoordinator coordinator{desktop, ledger, executor, static_cast<std::int32_t>(::getpid())};
    std::vector<std::set<std::int32_t>> reports;
};

TEST_F(AutoFreezeCoordinatorTest, AnAppLeavingTheFrontStopsAfterTheDelayAndRunsAgainWhenItReturns) {
    const std::int32_t editor = startApp("Editor");
    const std::int32_t other = startApp("Other");
    desktop->frontmost = editor;
    coordinator.updateConfiguration({ruleFor("Editor")}, 3);
    EXPECT_FALSE(coordinator.isPending(editor)); // frontmost: never scheduled
    EXPECT_FALSE(coordinator.isPending(other));  // no rule names it

    desktop->activate(other);
    // Works off what the activation queued without moving the clock, so the delay still has its
    // full 3 seconds to run when it is measured below.
    executor.runUntilIdle();
    ASSERT_TRUE(coordinator.isPending(editor));
    // 2900 ms stop just short of the 3 second delay and the next 100 ms reach it exactly, which
    // pins the freeze to the end of the delay.
    executor.advance(2900ms);
    EXPECT_EQ(processStateLetter(editor), 'S');
    executor.advance(100ms);
    EXPECT_TRUE(becomes(editor, 'T'));
    EXPECT_EQ(coordinator.currentlyFrozenPIDs(), std::set<std::int32_t>{editor});
    EXPECT_EQ(reports.back(), std::set<std::int32_t>{editor});
    EXPECT_TRUE(ledger.contains(editor));
    EXPECT_EQ(processStateLetter(other), 'S');

    desktop->activate(editor);
    executor.runUntilIdle();
    EXPECT_TRUE(becomes(editor, 'S'));
    EXPECT_TRUE(coordinator.currentlyFrozenPIDs().empty());
    EXPECT_TRUE(reports.back().empty());
    // The ledger entry must go together with the freeze; one left behind would name a running
    // process as paused.
    EXPECT_FALSE(ledger.contains(editor));
}

TEST_F(AutoFreezeCoordinatorTest, ReturningBeforeTheDelayCancelsTheFreeze) {
    const std::int32_t editor = startApp("Editor");
    const std::int32_t other = startApp("Other");
    desktop->frontmost = editor;
    coordinator.updateConfiguration({ruleFor("Editor")}, 8);
    desktop->activate(other);
    executor.runUntilIdle();
    // 5 of the 8 seconds pass before the return. The 10 seconds further down bring the clock to
    // 15, well past the moment at which an uncancelled freeze would have struck.
    executor.advance(5s);
    desktop->activate(editor);
    executor.runUntilIdle();
    EXPECT_FALSE(coordinator.isPending(editor));
    executor.advance(10s);
    EXPECT_EQ(processStateLetter(editor), 'S');
    EXPECT_TRUE(coordinator.currentlyFrozenPIDs().empty());
}

TEST_F(AutoFreezeCoordinatorTest, AnAppThatIsFrontmostWhenTheDelayEndsIsLeftRunning) {
    const std::int32_t editor = startApp("Editor");
    coordinator.updateConfiguration({ruleFor("Editor")}, 2);
    ASSERT_TRUE(coordinator.isPending(editor)); // in the background at the first configuration
    desktop->frontmost = editor;                // came forward without a word from the watch
    // The freeze is still scheduled at this point, so only a look at the front app at the moment
    // the delay ends can keep the editor running. The pending mark has to go as well, although
    // nothing was stopped.
    executor.advance(2s);
    EXPECT_EQ(processStateLetter(editor), 'S');
    EXPECT_FALSE(coordinator.isPending(editor));
}

TEST_F(AutoFreezeCoordinatorTest, TheDelayIsKeptBetweenTwoAndSixtySeconds) {
    // Values outside the range move to the nearer bound, so 1 and -5 become 2 and 90 becomes 60,
    // while the bounds themselves and 8 stay as given.
    const std::vector<std::pair<double, double>> cases = {{1, 2}, {90, 60}, {8, 8}, {2, 2}, {60, 60}, {-5, 2}};
    for (const auto& [given, kept] : cases) {
        coordinator.updateConfiguration({}, given);
        EXPECT_EQ(coordinator.delaySeconds(), kept) << given;
    }
}

TEST_F(AutoFreezeCoordinatorTest, TheOwnProcessAndTheFirstTwoIdsAreNeverScheduled) {
    // All three carry the name the rule asks for, so only their ids can keep them out. The system
    // call for signals takes 0 as the caller's whole process group, and 1 is the init process.
    desktop->applications = {{0, "Editor", std::nullopt, std::nullopt},
                             {1, "Editor", std::nullopt, std::nullopt},
                             {static_cast<std::int32_t>(::getpid()), "Editor", std::nullopt, std::nullopt}};
    coordinator.updateConfiguration({ruleFor("Editor")}, 2);
    EXPECT_FALSE(coordinator.isPending(0));
    EXPECT_FALSE(coordinator.isPending(1));
    EXPECT_FALSE(coordinator.isPending(::getpid()));
    EXPECT_EQ(executor.pendingTimers(), 0u);
}

TEST_F(AutoFreezeCoordinatorTest, DisablingTheRuleOfAFrozenAppContinuesItAtOnce) {
    const std::int32_t editor = startApp("Editor");
    AutoFreezeAppRule rule = ruleFor("Editor");
    coordinator.updateConfiguration({rule}, 2);
    executor.advance(2s);
    ASSERT_TRUE(becomes(editor, 'T'));

    rule.isEnabled = false;
    // Nothing runs the executor after this call, so the continue signal has to be sent from within
    // updateConfiguration and not from queued work.
    coordinator.updateConfiguration({rule}, 2);
    EXPECT_TRUE(becomes(editor, 'S'));
    EXPECT_TRUE(coordinator.currentlyFrozenPIDs().empty());
    EXPECT_FALSE(coordinator.isPending(editor)); // no rule: not scheduled again
}

TEST_F(AutoFreezeCoordinatorTest, WithoutEnabledRulesActivationsScheduleNothing) {
    const std::int32_t editor = startApp("Editor");
    const std::int32_t other = startApp("Other");
    coordinator.updateConfiguration({ruleFor("Editor", std::nullopt, false)}, 2);
    desktop->activate(other);
    executor.runUntilIdle();
    desktop->activate(editor);
    executor.runUntilIdle();
    EXPECT_EQ(executor.pendingTimers(), 0u);
    // 5 seconds are more than twice the configured delay, so a freeze scheduled by either
    // activation would have shown by now.
    executor.advance(5s);
    EXPECT_EQ(processStateLetter(editor), 'S');
    EXPECT_EQ(processStateLetter(other), 'S');
}

TEST_F(AutoFreezeCoordinatorTest, AnAppGoneFromTheListIsDroppedAndNeverLeftStopped) {
    const std::int32_t editor = startApp("Editor");
    coordinator.updateConfiguration({ruleFor("Editor")}, 2);
    executor.advance(2s);
    ASSERT_TRUE(becomes(editor, 'T'));
    desktop->applications.clear(); // its windows went; the process is still there
    // Forgetting the id is not enough: without a continue signal the process would stay stopped
    // with nobody left to wake it.
    coordinator.updateConfiguration({ruleFor("Editor")}, 2);
    EXPECT_TRUE(coordinator.currentlyFrozenPIDs().empty());
    EXPECT_TRUE(becomes(editor, 'S'));
}

TEST_F(AutoFreezeCoordinatorTest, ResumingAllCancelsPendingFreezesAndContinuesEveryFrozenApp) {
    const std::int32_t editor = startApp("Editor");
    const std::int32_t other = startApp("Other");
    coordinator.updateConfiguration({ruleFor("Editor")}, 2);
    executor.advance(2s);
    ASSERT_TRUE(becomes(editor, 'T'));
    // The editor's rule is still there, so it stays frozen while the other app starts a 10 second
    // wait. That gives one frozen and one pending app at the same time.
    coordinator.updateConfiguration({ruleFor("Editor"), ruleFor("Other")}, 10);
    ASSERT_TRUE(coordinator.isPending(other));

    // Earlier reports are thrown away so that the empty set checked below can only come from the
    // resume.
    reports.clear();
    coordinator.resumeAllFrozenProcesses();
    EXPECT_FALSE(coordinator.isPending(other));
    EXPECT_TRUE(becomes(editor, 'S'));
    executor.advance(20s);
    EXPECT_EQ(processStateLetter(other), 'S');
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(reports.back().empty());
    EXPECT_TRUE(ledger.entries().empty());
}

TEST_F(AutoFreezeCoordinatorTest, AFailedStopLeavesNoTrace) {
    const std::int32_t gone = 999'999'999; // above any pid_max: the app ended before its delay did
    desktop->applications.push_back({gone, "Editor", std::nullopt, std::nullopt});
    coordinator.updateConfiguration({ruleFor("Editor")}, 2);
    // Scheduling does not ask whether the process exists, so the failure comes only when the delay
    // ends and the stop signal finds no target.
    ASSERT_TRUE(coordinator.isPending(gone));
    executor.advance(2s);
    EXPECT_TRUE(coordinator.currentlyFrozenPIDs().empty());
    EXPECT_FALSE(coordinator.isPending(gone));
    EXPECT_TRUE(ledger.entries().empty());
}

TEST_F(AutoFreezeCoordinatorTest, ReleasingTheCoordinatorStopsTheWatchAndItsPendingFreezes) {
    const std::int32_t editor = startApp("Editor");
    // The fixture's own coordinator gets no configuration in this test, so the pending freeze can
    // only belong to this one.
    auto local = std::make_unique<AutoFreezeCoordinator>(desktop, ledger, executor, ::getpid());
    local->updateConfiguration({ruleFor("Editor")}, 2);
    ASSERT_TRUE(desktop->isObserved());
    local.reset();
    EXPECT_FALSE(desktop->isObserved());
    // One second past the delay: a timer that outlived the coordinator would call into a destroyed
    // object or stop the editor.
    executor.advance(3s);
    EXPECT_EQ(processStateLetter(editor), 'S');
}

TEST(AutoFreezeRuleMatching, RulesMatchByDesktopIdOrByTheShownOrTheExecutableName) {
    const AutoFreezeApplication app{10, "Text Editor", "org.example.Editor.desktop", "gedit"};
    struct Case {
        AutoFreezeAppRule rule;
        bool matches;
    };
    const std::vector<Case> cases = {
        {ruleFor("Something", "ORG.EXAMPLE.EDITOR.DESKTOP"), true}, // the desktop id, any case
        {ruleFor("Text Editor", "org.other.desktop"), true},        // another id, but the same name
        {ruleFor("Editor", "org.other.desktop"), false},            // neither
        {ruleFor("text editor"), true},                             // the shown name, any case
        {ruleFor("GEDIT"), true},                                   // the executable's name
        {ruleFor("Editor"), false},                                 // no partial names
    };
    for (const auto& entry : cases) {
        // The returned pointer leads into the list that was passed, here a temporary that ends
        // with the expression, so it is compared with null and not kept.
        EXPECT_EQ(AutoFreezeCoordinator::firstMatchingRule({entry.rule}, app) != nullptr, entry.matches)
            << entry.rule.executableName;
    }
    // Both rules fit, the first by the executable name and the second by the shown name. List
    // order decides, not the kind of match.
    const std::vector<AutoFreezeAppRule> two = {ruleFor("gedit"), ruleFor("Text Editor")};
    EXPECT_EQ(AutoFreezeCoordinator::firstMatchingRule(two, app), &two.front());
}

} // namespace
} // namespace zorv::testing
