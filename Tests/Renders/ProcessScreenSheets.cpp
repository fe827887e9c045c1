#include "Renders/ProcessScreenSheets.hpp"

#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Support/FakeKillStudioServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessStudioTabs.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QVBoxLayout>

namespace zorv::testing {

namespace {

ProcessEntry fixtureProcess(std::int32_t pid, std::string name, ProcessHealthState health, double cpu,
                            std::int64_t memory) {
    ProcessEntry process;
    process.pid = pid;
    process.ppid = 1;
    process.startTime = static_cast<std::uint64_t>(pid) * 7;
    process.name = std::move(name);
    process.userName = "ada";
    process.isOwnedByCurrentUser = true;
    process.kind = ProcessKind::regularApp;
    process.bsdState = health == ProcessHealthState::stopped ? "T" : "S";
    process.healthState = health;
    process.cpuPercent = cpu;
    process.memoryBytes = memory;
    process.treeCPUPercent = cpu;
    process.treeMemoryBytes = memory;
    process.executablePath = "/usr/bin/" + process.name;
    process.threadCount = 9;
    process.elapsedText = "01:12:40";
    return process;
}

} // namespace

std::vector<ProcessEntry> fixtureSnapshot() {
    std::vector<ProcessEntry> processes;
    ProcessEntry editor = fixtureProcess(4120, "editor", ProcessHealthState::notResponding, 97.4, 1'850'000'000);
    editor.healthReason = "No answer to the window manager for 9 s";
    editor.bundlePath = "/usr/share/applications/editor.desktop";
    editor.bundleIdentifier = "org.example.Editor";
    editor.childCount = 3;
    editor.treeCPUPercent = 112.0;
    editor.treeMemoryBytes = 2'400'000'000;
    processes.push_back(editor);
    ProcessEntry zombie = fixtureProcess(5311, "build-helper", ProcessHealthState::zombie, 0, 0);
    zombie.ppid = 5300;
    processes.push_back(zombie);
    ProcessEntry indexer = fixtureProcess(733, "indexer", ProcessHealthState::highLoad, 63.5, 410'000'000);
    indexer.userName = "root";
    indexer.isOwnedByCurrentUser = false;
    indexer.kind = ProcessKind::backgroundDaemon;
    indexer.isCriticalSystemProcess = true;
    processes.push_back(indexer);
    ProcessEntry player = fixtureProcess(6020, "player", ProcessHealthState::stopped, 0, 320'000'000);
    player.bundlePath = "/usr/share/applications/player.desktop";
    player.bundleIdentifier = "org.example.Player";
    processes.push_back(player);
    ProcessEntry browser = fixtureProcess(2210, "browser", ProcessHealthState::healthy, 12.3, 980'000'000);
    browser.bundlePath = "/usr/share/applications/browser.desktop";
    browser.bundleIdentifier = "org.example.Browser";
    browser.childCount = 6;
    browser.treeCPUPercent = 37.5;
    browser.treeMemoryBytes = 3'100'000'000;
    processes.push_back(browser);
    ProcessEntry terminal = fixtureProcess(1804, "terminal", ProcessHealthState::healthy, 1.2, 95'000'000);
    terminal.bundlePath = "/usr/share/applications/terminal.desktop";
    processes.push_back(terminal);
    ProcessEntry self = fixtureProcess(3001, "ZorvKill", ProcessHealthState::healthy, 0.8, 140'000'000);
    self.isOwnProcess = true;
    processes.push_back(self);
    ProcessEntry daemon = fixtureProcess(412, "dbus-daemon", ProcessHealthState::healthy, 0.1, 6'000'000);
    daemon.userName = "messagebus";
    daemon.isOwnedByCurrentUser = false;
    daemon.kind = ProcessKind::backgroundDaemon;
    processes.push_back(daemon);
    return processes;
}

namespace {

// The screen with everything it draws from: the fake services, the virtual clock and the view model.
// The screen goes first, so nothing of it outlives the view model it reads.
class ProcessTabsScreen final : public ZorvGroundBackground {
public:
    ProcessTabsScreen(app::KillSidebarTab tab, bool withInspectedProcess)
        : ZorvGroundBackground(ZorvProductPalette::deepCrimson),
          store_(std::make_shared<KillHistoryAndGuardStore>(folder_ / "state.json")) {
        fake_->nextSnapshot.timestamp = fake_->clock;
        fake_->nextSnapshot.processes = fixtureSnapshot();
        ProcessInspectionDetail detail;
        detail.pid = 4120;
        detail.workingDirectory = "/home/ada/projects/site";
        detail.bundleVersion = "2.4.1";
        detail.binarySizeBytes = 2'300'000;
        ProcessEntry parent;
        parent.pid = 1;
        parent.name = "systemd";
        detail.parentEntry = parent;
        fake_->details[4120] = detail;
        viewModel_ = std::make_unique<app::KillStudioViewModel>(store_, fake_, executor_);
        executor_.runUntilIdle();
        viewModel_->setLanguage(ZorvLanguage::current());
        viewModel_->selectedTab.set(tab);
        viewModel_->selectedPIDs.set({2210, 6020});
        if (withInspectedProcess) {
            viewModel_->selectProcess(fake_->nextSnapshot.processes.front());
            executor_.runUntilIdle();
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        screen_ = new app::ProcessStudioTabs(*viewModel_, this);
        layout->addWidget(screen_);
        resize(1260, 740);
    }

    ~ProcessTabsScreen() override { delete screen_; }

private:
    TemporaryFolder folder_;
    std::shared_ptr<KillHistoryAndGuardStore> store_;
    std::shared_ptr<FakeKillStudioServices> fake_ = std::make_shared<FakeKillStudioServices>();
    ManualAppExecutor executor_;
    std::unique_ptr<app::KillStudioViewModel> viewModel_;
    app::ProcessStudioTabs* screen_ = nullptr;
};

} // namespace

std::unique_ptr<QWidget> makeProcessTabsScreen(app::KillSidebarTab tab, bool withInspectedProcess) {
    return std::make_unique<ProcessTabsScreen>(tab, withInspectedProcess);
}

} // namespace zorv::testing
