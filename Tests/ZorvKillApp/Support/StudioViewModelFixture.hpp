#pragma once

#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Support/FakeKillStudioServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace zorv::testing {

// A view model over the fake services, its state file in a temporary folder, on the virtual clock.
// The first refresh has run once `make` returns, so the snapshot holds the fake's processes.
class StudioViewModelFixture : public ::testing::Test {
protected:
    StudioViewModelFixture() : store(std::make_shared<KillHistoryAndGuardStore>(folder / "state.json")) {
        fake->nextSnapshot.timestamp = fake->clock;
    }

    static ProcessEntry process(std::int32_t pid, std::string name, ProcessKind kind = ProcessKind::regularApp,
                                ProcessHealthState health = ProcessHealthState::healthy) {
        ProcessEntry entry;
        entry.pid = pid;
        entry.name = std::move(name);
        entry.kind = kind;
        entry.healthState = health;
        return entry;
    }

    app::KillStudioViewModel& make() {
        viewModel = std::make_unique<app::KillStudioViewModel>(store, fake, executor);
        executor.runUntilIdle();
        return *viewModel;
    }

    // Changes the settings the way the settings screen's store would, without restarting the loop.
    void setConfirmBeforeKill(bool on) {
        ZorvKillSettings settings = viewModel->settings();
        settings.confirmBeforeKill = on;
        viewModel->settings.set(settings);
    }

    TemporaryFolder folder;
    std::shared_ptr<KillHistoryAndGuardStore> store;
    std::shared_ptr<FakeKillStudioServices> fake = std::make_shared<FakeKillStudioServices>();
    ManualAppExecutor executor;
    std::unique_ptr<app::KillStudioViewModel> viewModel;
};

} // namespace zorv::testing
