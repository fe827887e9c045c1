/*
 * Builds the process screens over one made-up snapshot: the studio window on a tab, the narrow
 * list, the inspector alone and the action menus as pictures. Each class owns a temporary folder,
 * a store, fake services, a hand-driven executor and a view model. The constructors fill the fake
 * before making the view model, drain the executor, and set the language and selection before the
 * view is built. Where a live view is kept, the destructor deletes it first, so it can't outlast
 * the model it reads.
 */
#include "Renders/ProcessScreenSheets.hpp"

#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Support/FakeKillStudioServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"
#include "ZorvKillApp/Views/ProcessDetailInspectorView/ProcessDetailInspectorView.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListView.hpp"
#include "ZorvKillApp/Views/StudioShell/MainKillStudioView.hpp"
#include "ZorvKillApp/Views/StudioWindow.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

namespace zorv::testing {

namespace {

// Fills in an ordinary app of the current user, which callers then change field by field. The tree
// figures start equal to the process's own, as for a process without children, so a caller that
// sets childCount raises them too. Only a stopped process gets the state "T"; the rest, a zombie
// included, get "S".
ProcessEntry fixtureProcess(std::int32_t pid, std::string name, ProcessHealthState health, double cpu,
                            std::int64_t memory) {
    ProcessEntry process;
    process.pid = pid;
    process.ppid = 1;
    // Derived from the pid so that it is the same in every run and differs between pids: 4120
    // gives 28840.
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
    // Reads process.name, not the parameter, which has been moved from by now. "editor" gives
    // /usr/bin/editor.
    process.executablePath = "/usr/bin/" + process.name;
    process.threadCount = 9;
    process.elapsedText = "01:12:40";
    return process;
}

} // namespace

// The sheets rely on this data by position and by pid. The editor must stay first, since the
// inspecting sheets select the front entry and file its detail under 4120; pids 2210, 6020 and
// 3001 are used for selections and menus. Changing a pid here means changing it there as well.
std::vector<ProcessEntry> fixtureSnapshot() {
    std::vector<ProcessEntry> processes;
    ProcessEntry editor = fixtureProcess(4120, "editor", ProcessHealthState::notResponding, 97.4, 1'850'000'000);
    editor.healthReason = "No answer to the window manager for 9 s";
    editor.bundlePath = "/usr/share/applications/editor.desktop";
    editor.bundleIdentifier = "org.example.Editor";
    editor.childCount = 3;
    // The tree figures include the process itself, so they stay above its own 97.4 % and 1.85 GB.
    editor.treeCPUPercent = 112.0;
    editor.treeMemoryBytes = 2'400'000'000;
    processes.push_back(editor);
    ProcessEntry zombie = fixtureProcess(5311, "build-helper", ProcessHealthState::zombie, 0, 0);
    // Replaces the default parent 1 with a pid that no process in this snapshot has.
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
    // Marks the app's own entry, which ActionMenuSheet looks up by pid 3001 to show the menu for
    // it.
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

// What the detail cards list: children, open ports, reports, the command line and open files.
void fillDetailCards(ProcessInspectionDetail& detail) {
    const std::pair<const char*, std::int64_t> children[] = {
        {"editor-renderer", 410'000'000}, {"editor-gpu-helper", 96'000'000}, {"language-server", 230'000'000}};
    // The children take the pids 4121, 4122 and 4123, following the editor's 4120.
    std::int32_t pid = 4121;
    for (const auto& [name, memory] : children) {
        ProcessEntry child = fixtureProcess(pid++, name, ProcessHealthState::healthy, 4.0, memory);
        // fixtureProcess sets the parent to 1, so the link to the editor has to be made here.
        child.ppid = 4120;
        detail.childEntries.push_back(child);
    }
    // One listening port, one connection with both its ends, and one UDP port whose state is
    // empty.
    detail.openPorts.emplace_back("TCP", "127.0.0.1:5173", "LISTEN");
    detail.openPorts.emplace_back("TCP", "127.0.0.1:41822->127.0.0.1:5173", "ESTABLISHED");
    detail.openPorts.emplace_back("UDP", "*:5353", "");
    detail.recentDiagnosticFiles = {"/home/ada/.local/share/zorv/reports/editor-2026-12-14-101233.hang",
                                    "/home/ada/.local/share/zorv/reports/editor-2026-12-13-180512.crash"};
    // Adjacent literals join into one string, so each piece but the last ends in a space to keep
    // the arguments apart.
    detail.commandLine = "/usr/bin/editor --type=workspace --project /home/ada/projects/site "
                         "--enable-features=ParallelIndexing,SmoothScrolling --user-data-dir=/home/ada/.config/editor "
                         "--log-level=warning --extensions-dir=/home/ada/.local/share/editor/extensions "
                         "--disable-telemetry --max-memory=4096 --open-files-limit=65536 --no-sandbox-for-tests-only";
    detail.openFilesSample = {
        "/home/ada/projects/site/.git/index.lock", "/home/ada/.config/editor/User/workspaceStorage/7f3c9a/state.vscdb",
        "/home/ada/projects/site/node_modules/.cache/build/bundle-cache-manifest.json", "/tmp/editor-ipc-4120.sock"};
}

// The studio window on a process tab, as the app shows it, with everything it draws from: the fake
// services, the virtual clock and the view model. The held state goes first in the bases, so it is
// made before the window and outlives it; the window's view goes before the window.
struct ProcessTabsState {
    // The folder comes first because store_ is built from its path; in reverse order, the view
    // model is destroyed before everything it was given.
    TemporaryFolder folder_;
    std::shared_ptr<KillHistoryAndGuardStore> store_ =
        std::make_shared<KillHistoryAndGuardStore>(folder_ / "state.json");
    std::shared_ptr<FakeKillStudioServices> fake_ = std::make_shared<FakeKillStudioServices>();
    ManualAppExecutor executor_;
    std::unique_ptr<app::KillStudioViewModel> viewModel_;
};

class ProcessTabsScreen final : private ProcessTabsState, public app::StudioWindow {
public:
    // The bases are complete by now, so the fake can be filled and the window's header bar handed
    // to the view. The view comes last, when the tab, the selection and any loaded detail are
    // already in the model.
    ProcessTabsScreen(app::KillSidebarTab tab, bool withInspectedProcess) {
        fake_->nextSnapshot.timestamp = fake_->clock;
        fake_->nextSnapshot.processes = fixtureSnapshot();
        ProcessInspectionDetail detail;
        detail.pid = 4120;
        detail.workingDirectory = "/home/ada/projects/site";
        detail.bundleVersion = "2.4.1";
        detail.binarySizeBytes = 2'300'000;
        // Pid 1 agrees with the ppid that fixtureProcess gave the editor.
        ProcessEntry parent;
        parent.pid = 1;
        parent.name = "systemd";
        detail.parentEntry = parent;
        fillDetailCards(detail);
        // The key has to be the pid of the snapshot's front entry, the process selected below.
        fake_->details[4120] = detail;
        viewModel_ = std::make_unique<app::KillStudioViewModel>(store_, fake_, executor_);
        executor_.runUntilIdle();
        viewModel_->setLanguage(ZorvLanguage::current());
        viewModel_->selectedTab.set(tab);
        // Selects the healthy browser and the stopped player together.
        viewModel_->selectedPIDs.set({2210, 6020});
        if (withInspectedProcess) {
            viewModel_->selectProcess(fake_->nextSnapshot.processes.front());
            // Runs the work that the selection queued, so the detail is there before the view is
            // built.
            executor_.runUntilIdle();
        }
        view_ = new app::MainKillStudioView(*viewModel_, headerBar(), app::StudioScreenFactory(), nullptr);
        setBody(view_);
        resize(defaultSize);
    }

    // The view was given both the window's header bar and the view model, so it goes while both
    // still exist.
    ~ProcessTabsScreen() override { delete view_; }

private:
    app::MainKillStudioView* view_ = nullptr;
};

// The process list at 380 points over the fixture snapshot and one process that carries every badge:
// not responding, leaking, auto-frozen in the background, guarded and critical.
class NarrowProcessListSheet final : public ZorvGroundBackground {
public:
    explicit NarrowProcessListSheet(bool searchEmptiesIt)
        : ZorvGroundBackground(ZorvProductPalette::deepCrimson),
          store_(std::make_shared<KillHistoryAndGuardStore>(folder_ / "state.json")) {
        fake_->nextSnapshot.timestamp = fake_->clock;
        fake_->nextSnapshot.processes = fixtureSnapshot();
        // A copy, not a reference, so the insertion below can't invalidate it. It keeps the
        // editor's not-responding state, reason, CPU and child count.
        ProcessEntry busy = fake_->nextSnapshot.processes.front();
        busy.pid = 4500;
        // Follows the rule in fixtureProcess, giving 31500; without it the copy would share the
        // editor's start time.
        busy.startTime = 4500 * 7;
        busy.name = "media-transcoder";
        busy.executablePath = "/usr/lib/media/media-transcoder";
        // The copied bundle fields belong to the editor and would tie this process to the wrong
        // app.
        busy.bundlePath.reset();
        busy.bundleIdentifier.reset();
        busy.isCriticalSystemProcess = true;
        fake_->nextSnapshot.processes.insert(fake_->nextSnapshot.processes.begin(), busy);
        // Keyed by the pid of the added process. The figures agree with each other: 1.9 GB less
        // 700 MB is the 1.2 GB of growth.
        fake_->nextLeakAlerts = {
            {4500, {4500, "media-transcoder", 700'000'000, 1'900'000'000, 1'200'000'000, 9.5, 600}}};
        // Both rules go into the store before the view model is made from it, and both name the
        // added process, which earns its guarded and auto-freeze badges.
        store_->addGuardRule({ZorvUUID::random(), "media-transcoder", std::nullopt, "media-transcoder"});
        store_->saveAutoFreezeRules({{ZorvUUID::random(), "media-transcoder", std::nullopt, "media-transcoder", true}});
        viewModel_ = std::make_unique<app::KillStudioViewModel>(store_, fake_, executor_);
        executor_.runUntilIdle();
        viewModel_->setLanguage(ZorvLanguage::current());
        // The added process shares the editor's 97.4 %, the highest CPU figure in the snapshot.
        viewModel_->sortMode.set(app::ProcessSortMode::cpu);
        if (searchEmptiesIt) {
            viewModel_->selectedTab.set(app::KillSidebarTab::frozenAndIssues);
            // No process in the fixture has this in its name, so the search leaves the list empty.
            viewModel_->searchQuery.set("spreadsheet");
        } else {
            viewModel_->selectedTab.set(app::KillSidebarTab::allProcesses);
            viewModel_->quickFilter.set(app::ProcessQuickFilter::systemOnly);
            viewModel_->quickFilter.set(app::ProcessQuickFilter::all);
            viewModel_->selectedPIDs.set({2210});
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        list_ = new app::ProcessListView(*viewModel_, this);
        layout->addWidget(list_);
        resize(380, 640);
        if (!searchEmptiesIt) {
            // Laid out at its size first, so the chips' scroll range is known.
            show();
            QApplication::processEvents();
            // Before the layout has run the range is still empty, and a scroll bar clamps its
            // value to the range, so setting it earlier would leave the chips at the start. The
            // cast is unchecked and needs chipBar() to be a QScrollArea.
            QScrollBar* chips = static_cast<QScrollArea&>(list_->chipBar()).horizontalScrollBar();
            chips->setValue(chips->maximum());
        }
    }

    // Otherwise Qt would delete the list in the base destructor, after the view model member is
    // gone.
    ~NarrowProcessListSheet() override { delete list_; }

private:
    TemporaryFolder folder_;
    std::shared_ptr<KillHistoryAndGuardStore> store_;
    std::shared_ptr<FakeKillStudioServices> fake_ = std::make_shared<FakeKillStudioServices>();
    ManualAppExecutor executor_;
    std::unique_ptr<app::KillStudioViewModel> viewModel_;
    app::ProcessListView* list_ = nullptr;
};

// The inspector alone, tall enough for every card, with the detail loaded and both sibling apps
// installed in the render's home so the grid shows its fifth row.
class InspectorSheet final : public ZorvGroundBackground {
public:
    // Unlike ProcessTabsScreen, it gives the detail no parent entry. The sibling apps have to
    // exist on disk before the inspector is built and are taken away right after.
    InspectorSheet()
        : ZorvGroundBackground(ZorvProductPalette::deepCrimson),
          store_(std::make_shared<KillHistoryAndGuardStore>(folder_ / "state.json")) {
        fake_->nextSnapshot.timestamp = fake_->clock;
        fake_->nextSnapshot.processes = fixtureSnapshot();
        ProcessInspectionDetail detail;
        detail.pid = 4120;
        detail.workingDirectory = "/home/ada/projects/site";
        detail.bundleVersion = "2.4.1";
        detail.binarySizeBytes = 2'300'000;
        fillDetailCards(detail);
        fake_->details[4120] = detail;
        viewModel_ = std::make_unique<app::KillStudioViewModel>(store_, fake_, executor_);
        executor_.runUntilIdle();
        viewModel_->setLanguage(ZorvLanguage::current());
        const std::filesystem::path applications = isolatedHome() / "Applications";
        for (const char* app : {"ZorvRAM.app", "ZorvWall.app"}) {
            // Empty folders with the apps' names stand for installed apps; create_directories also
            // makes the Applications folder if it isn't there.
            std::filesystem::create_directories(applications / app);
        }
        viewModel_->selectProcess(fake_->nextSnapshot.processes.front());
        // Loads the editor's detail, so the inspector is built with its cards filled.
        executor_.runUntilIdle();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        inspector_ = new app::ProcessDetailInspectorView(*viewModel_, this);
        layout->addWidget(inspector_);
        for (const char* app : {"ZorvRAM.app", "ZorvWall.app"}) {
            // Takes away the two app folders so they don't stay in the home for other screens.
            // Whatever looks for them after this point finds them gone, so the inspector must be
            // built before it.
            std::filesystem::remove_all(applications / app);
        }
        resize(380, 1420);
    }

    // Goes before the members, as the inspector holds a reference to the view model.
    ~InspectorSheet() override { delete inspector_; }

private:
    TemporaryFolder folder_;
    std::shared_ptr<KillHistoryAndGuardStore> store_;
    std::shared_ptr<FakeKillStudioServices> fake_ = std::make_shared<FakeKillStudioServices>();
    ManualAppExecutor executor_;
    std::unique_ptr<app::KillStudioViewModel> viewModel_;
    app::ProcessDetailInspectorView* inspector_ = nullptr;
};

// The action menu of an ordinary app with both sibling apps installed, and of the app's own process.
class ActionMenuSheet final : public ZorvGroundBackground {
public:
    // Keeps pictures of the menus instead of live ones, so there is no view to delete ahead of the
    // view model and no destructor is needed.
    ActionMenuSheet()
        : ZorvGroundBackground(ZorvProductPalette::deepCrimson),
          store_(std::make_shared<KillHistoryAndGuardStore>(folder_ / "state.json")) {
        fake_->nextSnapshot.timestamp = fake_->clock;
        fake_->nextSnapshot.processes = fixtureSnapshot();
        viewModel_ = std::make_unique<app::KillStudioViewModel>(store_, fake_, executor_);
        executor_.runUntilIdle();
        viewModel_->setLanguage(ZorvLanguage::current());
        const std::filesystem::path applications = isolatedHome() / "Applications";
        for (const char* app : {"ZorvRAM.app", "ZorvWall.app"}) {
            std::filesystem::create_directories(applications / app);
        }
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(24);
        // Pid 2210 is the browser, an ordinary app, and 3001 the app itself. Both have to be in
        // the fixture snapshot, since the entry found is dereferenced without a check.
        for (const std::int32_t pid : {2210, 3001}) {
            const auto& processes = fake_->nextSnapshot.processes;
            const auto process =
                std::find_if(processes.begin(), processes.end(), [pid](const ProcessEntry& p) { return p.pid == pid; });
            // Made without a parent, so this pointer is the sole owner and the menu is gone at the
            // end of each turn, after it has been grabbed.
            std::unique_ptr<QMenu> menu(app::makeProcessContextMenu(*viewModel_, *process, nullptr));
            // The menu is never popped up, so it has to be given its full size before it is
            // grabbed.
            menu->adjustSize();
            auto* picture = new QLabel(this);
            picture->setPixmap(menu->grab());
            layout->addWidget(picture, 0, Qt::AlignTop);
        }
        // Takes up the spare width, which keeps the pictures together on the left.
        layout->addStretch(1);
        // Both menus have been made and grabbed by now, so the apps are no longer needed.
        for (const char* app : {"ZorvRAM.app", "ZorvWall.app"}) {
            std::filesystem::remove_all(applications / app);
        }
        resize(900, 640);
    }

private:
    TemporaryFolder folder_;
    std::shared_ptr<KillHistoryAndGuardStore> store_;
    std::shared_ptr<FakeKillStudioServices> fake_ = std::make_shared<FakeKillStudioServices>();
    ManualAppExecutor executor_;
    std::unique_ptr<app::KillStudioViewModel> viewModel_;
};

} // namespace

// As with the other makers here, the current language has to be set before the call, since the
// constructor reads it once.
std::unique_ptr<QWidget> makeProcessInspectorSheet() {
    return std::make_unique<InspectorSheet>();
}

std::unique_ptr<QWidget> makeProcessActionMenuSheet() {
    return std::make_unique<ActionMenuSheet>();
}

std::unique_ptr<QWidget> makeProcessTabsScreen(app::KillSidebarTab tab, bool withInspectedProcess) {
    return std::make_unique<ProcessTabsScreen>(tab, withInspectedProcess);
}

// With `searchEmptiesIt` false the returned sheet has already been shown, because scrolling its
// chips needs a finished layout; with true it is still hidden.
std::unique_ptr<QWidget> makeNarrowProcessListSheet(bool searchEmptiesIt) {
    return std::make_unique<NarrowProcessListSheet>(searchEmptiesIt);
}

} // namespace zorv::testing
