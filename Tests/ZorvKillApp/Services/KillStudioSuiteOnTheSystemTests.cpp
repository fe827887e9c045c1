// The view model's suite commands and desktop notifications on this machine: the real services on a
// private session bus, children the test started, the command folder in the test's temporary home.
#include "Support/FakeNotificationServer.hpp"
#include "Support/ProcessTreeSupport.hpp"
#include "Support/QtTestApplication.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"
#include "ZorvPlatform/Announcements.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

using zorv::app::KillStudioProperty;
using zorv::app::KillStudioSystemServices;
using zorv::app::KillStudioViewModel;
using zorv::testing::FakeNotificationServer;
using zorv::testing::ManualAppExecutor;
using zorv::testing::StartedProcesses;
using zorv::testing::TemporaryFolder;

namespace zorv {
namespace {

// Needs a session bus of the test run's own. Members are destroyed in reverse order, so the model
// goes before the services, the executor, the started processes and the temporary folder it was
// built on.
class KillStudioSuiteOnSessionBus : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, and GoogleTest then leaves out the test body, so without
        // the variable no application or model is made.
        if (std::getenv("ZORV_TEST_PRIVATE_BUS") == nullptr) {
            GTEST_SKIP() << "needs a private session bus";
        }
        testing::qtTestApplication();
    }

    // The view model after its first refresh; every toast it shows is kept in `toasts`.
    KillStudioViewModel& make() {
        // Both stores write inside the temporary folder, so each test begins with no usage or kill
        // history.
        services = std::make_shared<KillStudioSystemServices>(
            std::make_shared<ResourceUsageHistoryStore>(folder / "usage.json"));
        model = std::make_unique<KillStudioViewModel>(std::make_shared<KillHistoryAndGuardStore>(folder / "state.json"),
                                                      services, executor);
        // Connected before the executor first runs, so toasts of the first refresh are kept too.
        // The property also changes when a toast is cleared; the test for a value skips that case,
        // where there would be nothing to dereference.
        QObject::connect(model.get(), &KillStudioViewModel::propertyChanged, [this](KillStudioProperty property) {
            if (property == KillStudioProperty::toastMessage && model->toastMessage()) {
                toasts.push_back(*model->toastMessage());
            }
        });
        // The executor works only when turned, so this is where the first refresh happens and the
        // snapshot gets filled.
        executor.runUntilIdle();
        return *model;
    }

    // Turns the main loop (bus signals, the bus's scheduled reads) and the view model's queues until
    // `done` holds or five seconds have passed.
    bool serveUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // The condition is tested before the clock, so one that already holds returns true at
        // once. The deadline is looked at only between rounds, so a slow round can run past it.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // Handles pending events for at most 10 ms and returns sooner if there are none. The
            // executor runs afterwards, so work queued by these events is done before `done` is
            // asked again.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            executor.runUntilIdle();
        }
        return true;
    }

    TemporaryFolder folder;
    StartedProcesses started;
    ManualAppExecutor executor;
    std::shared_ptr<KillStudioSystemServices> services;
    std::unique_ptr<KillStudioViewModel> model;
    std::vector<std::string> toasts;
};

TEST_F(KillStudioSuiteOnSessionBus, AProcessTreeEnvelopeInTheCommandFolderKillsTheChildAndSaysWhoAsked) {
    // Sleeps for 30 seconds, well beyond the five of serveUntil(), so an end seen there is the
    // kill and not the child finishing by itself.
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
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. The announcement below therefore never points to a half-written command.
    std::ofstream(file) << *envelope.encoded();
    platform::Announcements::system().post(ZorvSuiteCommandBus::notificationName(ZorvSuiteApp::zorvKill));

    // Waits for both, because the child's end and the log entry need not become visible in the
    // same round.
    ASSERT_TRUE(serveUntil([&] { return testing::hasEnded(child) && vm.logs().size() == 1; }));
    ASSERT_FALSE(toasts.empty());
    // Only the first toast is compared, so later ones may follow. For child 4242 it reads "Killing
    // PID 4242 tree (requested by ZorvRAM)", the name coming from the envelope's sourceApp.
    EXPECT_EQ(toasts.front(), "Killing PID " + std::to_string(child) + " tree (requested by ZorvRAM)");
    EXPECT_TRUE(vm.logs()[0].succeeded);
    EXPECT_FALSE(std::filesystem::exists(file)); // consumed
}

TEST_F(KillStudioSuiteOnSessionBus, TheKillButtonOfAWatchdogAlertKillsTheTreeOfTheProcessItWasAbout) {
    FakeNotificationServer server;
    ASSERT_TRUE(server.ready());
    // The final `wait` keeps the shell alive as parent of both sleeps; without it the shell would
    // exit and there would be no tree to kill.
    const std::int32_t shell = started.startShell("/bin/sleep 30 & /bin/sleep 31 & wait");
    const auto children = started.waitForChildren(shell, 2);
    for (const std::int32_t pid : children) {
        ASSERT_TRUE(testing::waitUntilAsleep(pid));
    }
    // Made only once the shell and both children are running, so the first snapshot can hold the
    // shell's entry.
    auto& vm = make();
    const auto& processes = vm.snapshot().processes;
    const auto entry =
        std::find_if(processes.begin(), processes.end(), [shell](const ProcessEntry& p) { return p.pid == shell; });
    ASSERT_NE(entry, processes.end());

    WatchdogTriggerEvent event;
    event.id = ZorvUUID::random();
    event.rule.name = "Runaway";
    // The rule only notifies, so the alert itself ends nothing and a later kill has to come from
    // the button.
    event.rule.action = WatchdogResponseAction::notifyOnly;
    event.process = *entry;
    event.summary = "sh is running away";

    // An alert about an earlier process that had the same id: its button leaves this one alone.
    event.process.startTime = entry->startTime + 1;
    vm.handleWatchdogEvents({event});
    ASSERT_TRUE(serveUntil([&] { return server.calls().size() == 1; }));
    EXPECT_EQ(server.calls()[0].title, "ZorvKill \u2022 Runaway");
    EXPECT_EQ(server.calls()[0].body, "sh is running away");
    // Actions alternate between key and label; the key is what invokeAction() sends back.
    EXPECT_EQ(server.calls()[0].actions, (std::vector<std::string>{"ZORVKILL_ACTION_KILL", "Force Kill (SIGKILL)",
                                                                   "ZORVKILL_ACTION_PAUSE", "Pause (SIGSTOP)"}));
    server.invokeAction(server.lastID(), "ZORVKILL_ACTION_KILL");
    // The refused kill is logged as well. Waiting for that entry shows the button press was
    // handled; otherwise the check below could pass simply because nothing had happened yet.
    ASSERT_TRUE(serveUntil([&] { return vm.logs().size() == 1; }));
    // 'S' is a sleeping process, here the shell blocked in `wait`; a killed one would be a zombie
    // or gone.
    EXPECT_EQ(testing::processStateLetter(shell), 'S');

    event.process.startTime = entry->startTime;
    // The same event again, with its id unchanged and only the start time now matching, and it
    // must still raise a second notification.
    vm.handleWatchdogEvents({event});
    ASSERT_TRUE(serveUntil([&] { return server.calls().size() == 2; }));
    server.invokeAction(server.lastID(), "ZORVKILL_ACTION_KILL");
    ASSERT_TRUE(serveUntil([&] {
        return testing::hasEnded(shell) && testing::hasEnded(children[0]) && testing::hasEnded(children[1]) &&
               vm.logs().size() == 2;
    }));
    // Index 0 is taken as the latest entry, the kill that worked, with the refused one behind it.
    EXPECT_EQ(vm.logs()[0].pid, shell);
    EXPECT_TRUE(vm.logs()[0].succeeded);
}

} // namespace
} // namespace zorv
