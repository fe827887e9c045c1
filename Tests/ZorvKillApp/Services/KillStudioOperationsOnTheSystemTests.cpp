// The view model's operations on this machine: real services, children the test started, files in
// the test's temporary home.
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using zorv::app::KillStudioSystemServices;
using zorv::app::KillStudioViewModel;
using zorv::testing::ManualExecutor;
using zorv::testing::StartedProcesses;
using zorv::testing::TemporaryFolder;

namespace zorv {
namespace {

class KillStudioOnTheSystem : public ::testing::Test {
protected:
    KillStudioOnTheSystem()
        : store(std::make_shared<KillHistoryAndGuardStore>(folder / "state.json")),
          services(std::make_shared<KillStudioSystemServices>(
              std::make_shared<ResourceUsageHistoryStore>(folder / "usage.json"))) {}

    // The view model after its first refresh, which sees every child started so far.
    KillStudioViewModel& make() {
        model = std::make_unique<KillStudioViewModel>(store, services, executor);
        executor.runUntilIdle();
        return *model;
    }

    TemporaryFolder folder;
    StartedProcesses started;
    std::shared_ptr<KillHistoryAndGuardStore> store;
    std::shared_ptr<KillStudioSystemServices> services;
    ManualExecutor executor;
    std::unique_ptr<KillStudioViewModel> model;
};

TEST_F(KillStudioOnTheSystem, AKillByIdEndsTheChildAndRefusalsAreLoggedWithTheirReasons) {
    const std::int32_t child = started.start("/bin/sleep", {"30"});
    const std::int32_t guarded = started.start("/bin/sleep", {"31"});
    ASSERT_TRUE(testing::waitUntilAsleep(child));
    ASSERT_TRUE(testing::waitUntilAsleep(guarded));
    auto& vm = make();

    vm.killByPID(child, KillAction::forceKill);
    executor.runUntilIdle();
    EXPECT_TRUE(testing::waitUntil([child] { return testing::hasEnded(child); }));
    ASSERT_EQ(vm.logs().size(), 1u);
    EXPECT_EQ(vm.logs()[0].pid, child);
    EXPECT_EQ(vm.logs()[0].processName, "sleep");
    EXPECT_TRUE(vm.logs()[0].succeeded);
    EXPECT_EQ(store->snapshot().logs.size(), 1u); // written to the state file too

    // A guarded name and the app's own process are refused, and each refusal is logged.
    store->addGuardRule({ZorvUUID::random(), "sleep", std::nullopt, "sleep"});
    vm.reloadPersistedState();
    vm.killByPID(guarded, KillAction::forceKill);
    executor.runUntilIdle();
    ASSERT_EQ(vm.logs().size(), 2u);
    EXPECT_FALSE(vm.logs()[0].succeeded);
    EXPECT_EQ(vm.logs()[0].detail, "sleep is in your Guard List. Remove it from Guard List to kill.");
    EXPECT_EQ(vm.toastMessage(), vm.logs()[0].detail);
    EXPECT_TRUE(vm.toastIsError());
    EXPECT_EQ(testing::processStateLetter(guarded), 'S');

    vm.killByPID(::getpid(), KillAction::forceKill);
    executor.runUntilIdle();
    ASSERT_EQ(vm.logs().size(), 3u);
    EXPECT_FALSE(vm.logs()[0].succeeded);
    EXPECT_EQ(vm.logs()[0].detail, "ZorvKill cannot terminate itself. Use Quit instead.");
}

} // namespace
} // namespace zorv
