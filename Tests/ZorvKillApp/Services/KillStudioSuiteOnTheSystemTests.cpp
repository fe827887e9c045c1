// The view model's suite commands and desktop notifications on this machine: the real services on a
// private session bus, children the test started, the command folder in the test's temporary home.
#include "Support/ProcessTreeSupport.hpp"
#include "Support/QtTestApplication.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"
#include "ZorvPlatform/Announcements.hpp"

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

using zorv::app::KillStudioProperty;
using zorv::app::KillStudioSystemServices;
using zorv::app::KillStudioViewModel;
using zorv::testing::ManualExecutor;
using zorv::testing::StartedProcesses;
using zorv::testing::TemporaryFolder;

namespace zorv {
namespace {

class KillStudioSuiteOnSessionBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("ZORV_TEST_PRIVATE_BUS") == nullptr) {
            GTEST_SKIP() << "needs a private session bus";
        }
        testing::qtTestApplication();
    }

    // The view model after its first refresh; every toast it shows is kept in `toasts`.
    KillStudioViewModel& make() {
        services = std::make_shared<KillStudioSystemServices>(
            std::make_shared<ResourceUsageHistoryStore>(folder / "usage.json"));
        model = std::make_unique<KillStudioViewModel>(std::make_shared<KillHistoryAndGuardStore>(folder / "state.json"),
                                                      services, executor);
        QObject::connect(model.get(), &KillStudioViewModel::propertyChanged, [this](KillStudioProperty property) {
            if (property == KillStudioProperty::toastMessage && model->toastMessage()) {
                toasts.push_back(*model->toastMessage());
            }
        });
        executor.runUntilIdle();
        return *model;
    }

    // Turns the main loop (bus signals, the bus's scheduled reads) and the view model's queues until
    // `done` holds or five seconds have passed.
    bool serveUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            executor.runUntilIdle();
        }
        return true;
    }

    TemporaryFolder folder;
    StartedProcesses started;
    ManualExecutor executor;
    std::shared_ptr<KillStudioSystemServices> services;
    std::unique_ptr<KillStudioViewModel> model;
    std::vector<std::string> toasts;
};

TEST_F(KillStudioSuiteOnSessionBus, AProcessTreeEnvelopeInTheCommandFolderKillsTheChildAndSaysWhoAsked) {
    const std::int32_t child = started.start("/bin/sleep", {"30"});
    ASSERT_TRUE(testing::waitUntilAsleep(child));
    auto& vm = make();

    // What a sibling does: write the pending command as its file, then announce it.
    ZorvSuiteCommandEnvelope envelope;
    envelope.id = ZorvUUID::random();
    envelope.timestamp = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    envelope.sourceApp = ZorvSuiteApp::zorvRAM;
    envelope.targetApp = ZorvSuiteApp::zorvKill;
    envelope.kind = ZorvSuiteCommandKind::killProcessTree;
    envelope.targetPID = child;
    const auto& bus = ZorvSuiteCommandBus::shared();
    const auto file = bus.pendingCommandFile(ZorvSuiteApp::zorvKill);
    ASSERT_EQ(file.filename(), "zorvkill-cmd.json");
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all);
    std::ofstream(file) << *envelope.encoded();
    platform::Announcements::system().post(ZorvSuiteCommandBus::notificationName(ZorvSuiteApp::zorvKill));

    ASSERT_TRUE(serveUntil([&] { return testing::hasEnded(child) && vm.logs().size() == 1; }));
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.front(), "Killing PID " + std::to_string(child) + " tree (requested by ZorvRAM)");
    EXPECT_TRUE(vm.logs()[0].succeeded);
    EXPECT_FALSE(std::filesystem::exists(file)); // consumed
}

} // namespace
} // namespace zorv
