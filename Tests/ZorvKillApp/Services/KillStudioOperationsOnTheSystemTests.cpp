// The view model's operations on this machine: real services, children the test started, files in
// the test's temporary home.
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvPlatform/Files.hpp"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace std::chrono_literals;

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

TEST_F(KillStudioOnTheSystem, AnAutostartEntryIsSwitchedOffAndOnInTheTemporaryConfigTree) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(configHome, nullptr);
    // The program's isolated home holds the whole XDG tree; the user's own is never touched.
    ASSERT_EQ(std::string(configHome).rfind(testing::isolatedHome().parent_path().string(), 0), 0u) << configHome;
    const std::filesystem::path entry = std::filesystem::path(configHome) / "autostart" / "zorv-test-notes.desktop";
    ASSERT_FALSE(platform::files::writeAtomically(
        entry, "[Desktop Entry]\nType=Application\nName=Zorv Test Notes\nExec=/bin/true\n"));
    auto& vm = make();
    const auto find = [&vm, &entry]() -> std::optional<StartupItem> {
        for (const auto& item : vm.startupItems()) {
            if (item.plistPath && std::filesystem::path(*item.plistPath) == entry) {
                return item;
            }
        }
        return std::nullopt;
    };
    vm.refreshStartupItems(false);
    executor.runUntilIdle();
    auto item = find();
    ASSERT_TRUE(item.has_value());
    ASSERT_TRUE(item->isEnabled);

    for (const bool wanted : {false, true}) {
        SCOPED_TRACE(wanted);
        vm.toggleStartupItem(*item, wanted);
        executor.runUntilIdle();
        EXPECT_FALSE(vm.toastIsError()) << vm.toastMessage().value_or("");
        executor.advance(250ms); // the reload after the change
        item = find();
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->isEnabled, wanted);
    }
    std::filesystem::remove(entry);
}

} // namespace
} // namespace zorv
