/*
 * Checks that killing the running instance of a startup item reloads the startup list 300
 * milliseconds after the action has ended, whether or not it succeeded.
 */
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zorv {
namespace {

using KillStudioStartupScreenTest = testing::StudioViewModelFixture;

TEST_F(KillStudioStartupScreenTest, KillingAnInstanceReloadsTheListLaterEvenWhenTheKillFails) {
    auto& model = make();
    StartupItem idle;
    idle.id = "userAgent:idle";
    model.killStartupItemInstance(idle, KillAction::forceKill);
    executor.advance(1s);
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty()); // nothing runs, nothing is killed or reloaded
    EXPECT_TRUE(fake->startupScans.empty());

    StartupItem running = idle;
    running.runningPID = 9001; // gone already: the action fails
    fake->actionResult.succeeded = false;
    fake->actionResult.message = "No such process";
    model.killStartupItemInstance(running, KillAction::killTree);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 9001}}));
    // Stopping one millisecond short and then adding it pins the delay to 300 ms from both sides.
    executor.advance(299ms);
    EXPECT_TRUE(fake->startupScans.empty());
    executor.advance(1ms);
    executor.runUntilIdle();
    // One entry, and false: a single plain reload, not a deep scan.
    EXPECT_EQ(fake->startupScans, std::vector<bool>{false});
}

} // namespace
} // namespace zorv
