/*
 * Builds the ready-made widgets that the render tests draw: whole studio windows at several sizes,
 * and sheets that show a menu, two alerts or a single panel. Each factory at the end makes one
 * widget that carries its own fixture, a view model over fake services with fixed data, so a
 * picture needs no live processes. The fixture fills the fakes first, then makes the view model,
 * asks it to refresh and runs its executor until idle, and only then sets the remaining values on
 * the view model directly. Views are made after that state is in place and have to be deleted
 * before the fixture they read from. A long-names switch runs a second pass over the same fixture
 * to test how layouts cope with very wide text.
 */
#include "Renders/StudioShellSheets.hpp"

#include "Renders/ProcessScreenSheets.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Support/FakeKillStudioServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/Support/UsageHistoryFixture.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/MenuBar/MenuBarKillPopoverView.hpp"
#include "ZorvKillApp/Views/QuickKill/FloatingQuickKillHUDView.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DisplayedPath.hpp"
#include "ZorvKillApp/Views/StudioShell/MainKillStudioView.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioCommandMenu.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"
#include "ZorvKillApp/Views/StudioWindow.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvAppMenuController.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QParallelAnimationGroup>
#include <QVBoxLayout>
#include <functional>

namespace zorv::testing {

namespace {

// The longest names real systems carry: a process name of 72 characters without a break, a GNOME
// autostart entry, a path four folders deep, a long crash-report name.
const std::string longProcessName = "gsd-power-org.gnome.SettingsDaemon.Power.BackgroundPowerManagementHelper";
const std::string longEntryName = "GNOME Settings Daemon's power plugin \u2014 org.gnome.SettingsDaemon.Power.desktop";
// Ties the long-named records together: the process, its inspection detail, its port, its lock,
// its log entry, the startup items and the ticked selection all use this number. It differs from
// 2210 and 3001, the other two ticked PIDs.
constexpr std::int32_t longProcessPID = 7310;

// Serves as the process's working directory, as the file its lock owner holds and as the path
// given to scanLocks, so the scan asks about the same file the fake reports as locked. The two
// literals join without a separator, which is why the first one ends in a slash.
std::string deepPath() {
    return app::currentHomePath() + "/Documents/Finance and Operations/Quarterly Reports 2026/Board Meeting Drafts/"
                                    "consolidated-statement-of-cash-flows-final-reviewed.ods";
}

// Starts from a copy of the first fixture process, so fields not set here keep ordinary values;
// the fixture snapshot must therefore not be empty.
ProcessEntry longNamedProcess() {
    ProcessEntry process = fixtureSnapshot().front();
    process.pid = longProcessPID;
    // Derived from the PID, 7310 * 7 = 51170, so it is the same on each run.
    process.startTime = longProcessPID * 7;
    process.name = longProcessName;
    process.executablePath = "/usr/libexec/gnome-settings-daemon/" + longProcessName;
    process.bundlePath = "/etc/xdg/autostart/org.gnome.SettingsDaemon.Power.desktop";
    process.bundleIdentifier = "org.gnome.SettingsDaemon.Power";
    process.healthReason = "No answer to the window manager for 9 s while " + longProcessName + " held the display";
    return process;
}

// Order matters to the caller: the first item returned is the one whose entry is opened in the
// viewer.
std::vector<StartupItem> longNamedStartupItems() {
    StartupItem power;
    power.id = "loginApp:gsd-power";
    power.kind = StartupItemKind::loginApp;
    power.displayName = longEntryName;
    power.isEnabled = true;
    power.label = "org.gnome.SettingsDaemon.Power";
    power.developerName = "The GNOME Project";
    power.executablePath = "/usr/libexec/gnome-settings-daemon/" + longProcessName;
    power.plistPath = "/etc/xdg/autostart/org.gnome.SettingsDaemon.Power.desktop";
    power.runningPID = longProcessPID;
    // Copied after the first item is complete, so the second keeps its enabled state, developer
    // name, executable path and running PID 7310. Only the id, kind, names and path below differ,
    // which gives two rows of different kinds for one process.
    StartupItem sync = power;
    sync.id = "userAgent:sync";
    sync.kind = StartupItemKind::userAgent;
    sync.displayName = "cloud-sync-" + longProcessName;
    sync.label = "cloud-sync.service";
    sync.plistPath =
        app::currentHomePath() + "/.config/systemd/user/default.target.wants/" + longProcessName + ".service";
    return {power, sync};
}

// A fixed moment halfway through a run, with texts in both languages because the view model takes
// its language from the current setting.
ZorvRAMOffloadLiveProgress runningOffload() {
    ZorvRAMOffloadLiveProgress progress;
    progress.isRunning = true;
    progress.stepIndex = 2;
    progress.totalSteps = 4;
    // Set on its own, not worked out from the byte counts: 850,000,000 of 4,000,000,000 bytes
    // would be about 0.21. The 850 MB in the two detail texts does match allocatedBytes, so change
    // those together.
    progress.fractionCompleted = 0.42;
    progress.phaseTitleEN = "Freezing idle apps";
    progress.phaseTitleTR = "Pasif uygulamalar donduruluyor";
    progress.detailEN = "Paused 3 background apps, 850 MB handed back to the system";
    progress.detailTR = "3 arka plan uygulaması duraklatıldı, 850 MB sisteme iade edildi";
    progress.allocatedBytes = 850'000'000;
    progress.targetBytes = 4'000'000'000;
    progress.livePressure = "warning";
    return progress;
}

// The view model over the fake services with the fixture's processes, ports, a crash report, a warm
// sibling sensor, swap in use and a hot machine. With long names, every name it shows is among the
// longest real ones, the long-named process is inspected and ticked with two others, every sibling
// chip and the memory offload banner show, and the startup entry and crash report are open in their
// viewers.
class StudioFixture {
public:
    // The store needs the temporary folder's path, so folder_ has to stay declared before store_.
    // The fakes are filled before the view model exists, so work queued by its constructor already
    // finds this data when the executor runs.
    explicit StudioFixture(bool longNames = false)
        : store_(std::make_shared<KillHistoryAndGuardStore>(folder_ / "state.json")) {
        fake_->nextSnapshot.timestamp = fake_->clock;
        fake_->nextSnapshot.processes = fixtureSnapshot();
        fake_->nextSnapshot.problematicCount = 3;
        // 16 GiB in total with 9 GiB used below, or 56.25 percent.
        fake_->nextSnapshot.totalMemoryBytes = 17'179'869'184;
        fake_->nextSnapshot.usedMemoryBytes = 9'663'676'416;
        fake_->nextSnapshot.accessibilityEnabled = false;
        fake_->ports = {ListeningPortEntry(2210, "browser", "/usr/bin/browser", "TCP", 8080, "127.0.0.1",
                                           "127.0.0.1:8080", "LISTEN")};
        CrashAutopsyReport report;
        report.filePath = "/tmp/editor.crash";
        report.appName = "editor";
        fake_->crashReports = {report};
        viewModel_ = std::make_unique<app::KillStudioViewModel>(store_, fake_, executor_);
        executor_.runUntilIdle();
        // Taken from the current setting, so the caller has to choose the language before making
        // the widget.
        viewModel_->setLanguage(ZorvLanguage::current());
        viewModel_->refreshListeningPorts();
        viewModel_->refreshCrashReports();
        // The second run lets the port and crash report refreshes finish; the sensor values after
        // it are set straight on the view model and need no run.
        executor_.runUntilIdle();
        ThermalBatterySnapshot thermal;
        thermal.cpuTotalPercent = 23.5;
        thermal.thermalLevel = ThermalLevel::serious;
        viewModel_->thermalBattery.set(thermal);
        ZorvVirtualMemorySummary summary;
        summary.swapTotalBytes = 4'294'967'296;
        summary.swapUsedBytes = 612'000'000;
        viewModel_->virtualMemorySummary.set(summary);
        ZorvPulseLiveStatus pulse;
        pulse.cpuTempCelsius = 61.5;
        pulse.systemWatts = 18.4;
        pulse.fanMaxRPM = 2400;
        viewModel_->suitePulseStatus.set(pulse);
        if (longNames) {
            // Comes last because it replaces some of what was just set, such as the ports, crash
            // reports and swap figures.
            useLongNames();
        }
    }

    app::KillStudioViewModel& viewModel() { return *viewModel_; }

private:
    // Works in three stages: change the fakes and the store, let the view model load from them,
    // then set by hand the state that does not come from a refresh. Fake data changed after the
    // matching refresh would not show up in the view model.
    void useLongNames() {
        app::KillStudioViewModel& viewModel = *viewModel_;
        const ProcessEntry process = longNamedProcess();
        // Placed at the front so the long name is in the first record; the problem count goes from
        // 3 to 4 to include it.
        fake_->nextSnapshot.processes.insert(fake_->nextSnapshot.processes.begin(), process);
        fake_->nextSnapshot.problematicCount = 4;
        ProcessInspectionDetail detail;
        detail.pid = process.pid;
        detail.workingDirectory = deepPath();
        detail.recentDiagnosticFiles = {app::currentHomePath() + "/.local/state/DiagnosticReports/" + longProcessName +
                                        "-2026-12-14-101233.crash"};
        // Keyed by PID and filled before selectProcess below, so the detail is there when the
        // process is inspected.
        fake_->details[process.pid] = detail;
        fake_->ports = {ListeningPortEntry(process.pid, longProcessName, process.executablePath, "TCP", 50'123,
                                           "127.0.0.1", "127.0.0.1:50123", "LISTEN")};
        fake_->lockOwners = {{process.pid, longProcessName, process.executablePath, "23r", deepPath()}};
        CrashAutopsyReport report;
        report.appName = longProcessName;
        report.fileName = longProcessName + "-2026-12-14-101233.crash";
        report.filePath = app::currentHomePath() + "/.local/state/DiagnosticReports/" + report.fileName;
        report.executablePath = process.executablePath;
        fake_->crashReports = {report};
        fake_->startupItems = longNamedStartupItems();
        ResourceUsageReport usage =
            buildFixtureUsageReport(folder_.path(), fake_->clock, UsageTimeRange::last24h, UsageMetricFocus::cpu);
        // An empty report is left as it is, since front() on an empty vector is undefined
        // behaviour.
        if (!usage.apps.empty()) {
            usage.apps.front().displayName = longProcessName;
            usage.apps.front().primaryPath = process.executablePath;
        }
        fake_->usageReport = usage;
        // The rule, log entry and focus profile go straight into the store, past the view model,
        // so reloadPersistedState has to follow them.
        store_->addGuardRule({ZorvUUID::random(), longProcessName, std::nullopt, longProcessName});
        KillLogEntry entry;
        entry.id = ZorvUUID::random();
        entry.timestamp = fake_->clock;
        entry.processName = longProcessName;
        entry.pid = process.pid;
        entry.affectedCount = 1;
        entry.succeeded = true;
        entry.detail = "Sent SIGKILL to " + longProcessName;
        store_->appendLog(entry);
        FocusProfile profile;
        profile.id = ZorvUUID::random();
        profile.name = "Deep Work without " + longProcessName;
        profile.targetAppNames = {longProcessName, "Telegram Desktop", longEntryName};
        store_->saveFocusProfiles({profile});
        viewModel.reloadPersistedState();
        viewModel.refreshNow();
        // Finishes loading the new snapshot before the other refreshes, the lock scan and the
        // selection are asked for.
        executor_.runUntilIdle();
        viewModel.refreshListeningPorts();
        viewModel.refreshCrashReports();
        viewModel.refreshStartupItems(false);
        viewModel.scanLocks(deepPath());
        executor_.runUntilIdle();
        viewModel.selectProcess(process);
        // Lets the work started by the selection finish before the ticks and the session are set.
        executor_.runUntilIdle();
        viewModel.selectedPIDs.set({process.pid, 2210, 3001});
        ActiveFocusSession session;
        session.profileName = profile.name;
        session.frozenPIDs = {2210};
        viewModel.activeFocusSession.set(session);
        // These figures agree with each other: 14 GiB of 16 GiB is the 87.5 percent given, and 6
        // GiB of 8 GiB swap is 75 percent. The percentage is typed in, not computed, so change it
        // along with the byte counts.
        ZorvRAMLiveStatus ram;
        ram.physicalTotalBytes = 17'179'869'184;
        ram.physicalUsedBytes = 15'032'385'536;
        ram.usedPercent = 87.5;
        ram.swapTotalBytes = 8'589'934'592;
        ram.swapUsedBytes = 6'442'450'944;
        ram.pressureLevel = "warning";
        ram.offloadProgress = runningOffload();
        viewModel.suiteRAMStatus.set(ram);
        ZorvVirtualMemorySummary summary;
        summary.swapTotalBytes = 8'589'934'592;
        summary.swapUsedBytes = 6'442'450'944;
        // Replaces the 4 GiB swap total from the constructor, so this summary and the RAM status
        // above report the same swap.
        viewModel.virtualMemorySummary.set(summary);
        viewModel.inspectStartupPlist(fake_->startupItems.front());
        // The text is written here, so the picture does not depend on an autostart file being
        // present on the machine that runs the tests.
        viewModel.inspectedPlistContent.set("[Desktop Entry]\nType=Application\nName=" + longEntryName +
                                            "\nExec=/usr/libexec/gnome-settings-daemon/" + longProcessName + "\n");
        viewModel.inspectedCrashTitle.set(longProcessName + " \u2014 " + report.fileName);
        // The 7310 is typed into the text and has to change along with longProcessPID.
        viewModel.inspectedCrashContent.set("Process: " + longProcessName + " [7310]\nPath: " + process.executablePath +
                                            "\n");
    }

    // Members are destroyed in reverse order, so the view model goes first, then the executor, the
    // fakes and the store, and the folder holding the state file goes last. Keep the view model at
    // the end and the folder at the start.
    TemporaryFolder folder_;
    std::shared_ptr<KillHistoryAndGuardStore> store_;
    std::shared_ptr<FakeKillStudioServices> fake_ = std::make_shared<FakeKillStudioServices>();
    ManualAppExecutor executor_;
    std::unique_ptr<app::KillStudioViewModel> viewModel_;
};

// The window with everything it draws from. The view goes first, so nothing that reads the view
// model outlives it.
// Holds the fixture ahead of the window, so the window's command menu can be made from its view model.
struct StudioFixtureHolder {
    explicit StudioFixtureHolder(bool longNames) : fixture_(longNames) {}
    StudioFixture fixture_;
};

// Base classes are built in the order listed, so the holder must stay first: the window's
// constructor argument already calls fixture_.viewModel(). The same order destroys the window
// before the fixture. Inheriting the holder privately keeps the fixture out of reach, and
// viewModel() is the way to it.
class StudioWindowScreen final : private StudioFixtureHolder, public app::StudioWindow {
public:
    explicit StudioWindowScreen(app::KillSidebarTab tab, QSize size = defaultSize, bool focusSession = false,
                                bool commands = false, bool longNames = false)
        : StudioFixtureHolder(longNames), app::StudioWindow(commands
                                                                ? std::vector<ZorvCustomMenu>{app::studioCommandMenu(
                                                                      fixture_.viewModel())}
                                                                : std::vector<ZorvCustomMenu>{}) {
        // The tab, search and session are set before the view is made, so the view starts out from
        // them.
        fixture_.viewModel().selectedTab.set(tab);
        if (longNames) {
            // A search that finds the long-named process alone hides two of the three ticked ones: the
            // Kill Selected button counts them beside the search field.
            fixture_.viewModel().searchQuery.set("gsd-power");
        }
        // Replaces any session the fixture already has, so combined with long names this would
        // drop the long profile name from the window.
        if (focusSession) {
            ActiveFocusSession session;
            session.profileName = "Deep Work";
            session.frozenPIDs = {2210};
            fixture_.viewModel().activeFocusSession.set(session);
        }
        view_ = new app::MainKillStudioView(fixture_.viewModel(), headerBar(), app::StudioScreenFactory(), nullptr);
        setBody(view_);
        resize(size);
    }

    // Runs before the window base is torn down, so the header bar handed to the view still exists
    // while the view goes. Qt takes a deleted widget out of its parent's children, so the window
    // does not delete it a second time.
    ~StudioWindowScreen() override { delete view_; }

    app::KillStudioViewModel& viewModel() { return fixture_.viewModel(); }

private:
    app::MainKillStudioView* view_ = nullptr;
};

// The menu bar of a studio window with its first menu opened below it, as the user sees it.
class CommandMenuSheet final : public ZorvGroundBackground {
public:
    // Nothing is shown on screen: the bar and the menu are grabbed as pictures and put in labels.
    // The window is made with commands switched on.
    CommandMenuSheet() : ZorvGroundBackground(ZorvProductPalette::deepCrimson) {
        window_ = std::make_unique<StudioWindowScreen>(app::KillSidebarTab::apps, app::StudioWindow::defaultSize, false,
                                                       true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        QMenuBar* bar = window_->menuBar();
        QMenu* menu = bar->actions().at(0)->menu();
        // The menu is never really opened here, so its update is called by hand, and before
        // adjustSize so that the size fits the updated entries.
        window_->menuController().menuNeedsUpdate(menu);
        menu->adjustSize();
        // Has to come before the grab, which draws a widget at the size it has at that moment.
        bar->resize(520, bar->sizeHint().height());
        auto* barPicture = new QLabel(this);
        barPicture->setPixmap(bar->grab());
        auto* menuPicture = new QLabel(this);
        menuPicture->setPixmap(menu->grab());
        layout->addWidget(barPicture, 0, Qt::AlignLeft);
        layout->addWidget(menuPicture, 0, Qt::AlignLeft);
        layout->addStretch(1);
        // The width is the 520 of the bar plus 40 to spare; the height is both pictures' size
        // hints plus 24.
        resize(560, bar->sizeHint().height() + menu->sizeHint().height() + 24);
    }

private:
    std::unique_ptr<StudioWindowScreen> window_;
};

// The confirmation and the administrator alert as the studio window raises them, side by side on the
// app's ground (each box is a window of its own).
class AlertsSheet final : public ZorvGroundBackground {
public:
    // Brings both alerts up through the view model, one by a request and one by setting the
    // pending value, then takes pictures of the resulting boxes.
    AlertsSheet() : ZorvGroundBackground(ZorvProductPalette::deepCrimson) {
        window_ = std::make_unique<StudioWindowScreen>(app::KillSidebarTab::apps);
        app::KillStudioViewModel& viewModel = window_->viewModel();
        ZorvKillSettings settings = viewModel.settings();
        // Confirmation is switched on before the request, because the sheet needs the request to
        // end in a question and not in the action itself.
        settings.confirmBeforeKill = true;
        viewModel.settings.set(settings);
        const ProcessEntry target = viewModel.snapshot().processes.front();
        viewModel.requestAction(KillAction::forceKill, target);
        viewModel.pendingAdminEscalation.set(app::PendingProcessAction{target, KillAction::killTree});
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(24);
        for (const char* name : {"confirmProcessAction", "administratorPrivilegesRequired"}) {
            // Found by object name among the window's descendants, so both boxes must exist by
            // this point and the names here must match those the window gives them.
            auto* box = window_->findChild<QMessageBox*>(name);
            auto* picture = new QLabel(this);
            picture->setPixmap(box->grab());
            layout->addWidget(picture, 0, Qt::AlignTop);
        }
        // Comes after both pictures are in the layout, so the hint covers the two of them and the
        // margins.
        resize(sizeHint());
    }

private:
    std::unique_ptr<StudioWindowScreen> window_;
};

// One panel over the fixture, on the app's ground; the panel goes before the fixture.
class PanelSheet final : public ZorvGroundBackground {
public:
    using Make = std::function<QWidget*(app::KillStudioViewModel&, QWidget*)>;
    // The query is set before the panel is made, so the panel starts out with it. The make
    // function gets the sheet as parent and hands back a panel that this class deletes.
    PanelSheet(const Make& make, const std::string& query, bool longNames = false)
        : ZorvGroundBackground(ZorvProductPalette::deepCrimson), fixture_(longNames) {
        fixture_.viewModel().hudSearchQuery.set(query);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        panel_ = make(fixture_.viewModel(), this);
        layout->addWidget(panel_, 0, Qt::AlignTop | Qt::AlignLeft);
        // Its own size, not one capped to a share of the (offscreen) screen as adjustSize would.
        resize(sizeHint());
    }

    // Needed because fixture_ is a member and is destroyed before the QWidget base deletes its
    // children. Left to Qt, the panel would outlive the view model it refers to.
    ~PanelSheet() override { delete panel_; }

private:
    StudioFixture fixture_;
    QWidget* panel_ = nullptr;
};

} // namespace

std::unique_ptr<QWidget> makeStudioWindowScreen(app::KillSidebarTab tab) {
    return std::make_unique<StudioWindowScreen>(tab);
}

// Works only for widgets made as a studio window screen; for the alert, menu or panel sheets the
// cast throws std::bad_cast. The reference is good for as long as the screen lives.
app::KillStudioViewModel& studioViewModel(QWidget& studioWindowScreen) {
    return dynamic_cast<StudioWindowScreen&>(studioWindowScreen).viewModel();
}

std::unique_ptr<QWidget> makeStudioMinimumScreen(app::KillSidebarTab tab) {
    return std::make_unique<StudioWindowScreen>(tab, app::StudioWindow::minimumContentSize);
}

// Narrow but not short: the minimum width goes with the default height, so only the width is
// tight.
std::unique_ptr<QWidget> makeStudioMinimumWidthScreen() {
    return std::make_unique<StudioWindowScreen>(
        app::KillSidebarTab::portsAndLocks,
        QSize(app::StudioWindow::minimumContentSize.width(), app::StudioWindow::defaultSize.height()));
}

std::unique_ptr<QWidget> makeStudioMinimumToastScreen() {
    auto screen =
        std::make_unique<StudioWindowScreen>(app::KillSidebarTab::apps, app::StudioWindow::minimumContentSize);
    app::KillStudioViewModel& viewModel = screen->viewModel();
    viewModel.showToast(
        app::studioShell::rescueNotRunningMessage(app::studioShell::RescueTarget::panel, viewModel.language()), true);
    // At rest, as it is once it has moved in.
    for (auto* arrival : screen->findChildren<QParallelAnimationGroup*>()) {
        // Jumps each animation group to its end, so the picture does not depend on how much time
        // has passed. The toast has to be raised first, since the loop only reaches groups that
        // already exist.
        arrival->setCurrentTime(arrival->totalDuration());
    }
    return screen;
}

std::unique_ptr<QWidget> makeStudioAlertsSheet() {
    return std::make_unique<AlertsSheet>();
}

// The focus session is the one thing added here; the sensor readings and swap in use come with the
// fixture.
std::unique_ptr<QWidget> makeStudioEveryChipScreen() {
    return std::make_unique<StudioWindowScreen>(app::KillSidebarTab::apps, app::StudioWindow::defaultSize, true);
}

std::unique_ptr<QWidget> makeStudioCommandMenuSheet() {
    return std::make_unique<CommandMenuSheet>();
}

std::unique_ptr<QWidget> makeQuickKillPanelSheet(const std::string& query) {
    return std::make_unique<PanelSheet>(
        [](app::KillStudioViewModel& viewModel, QWidget* parent) -> QWidget* {
            auto* view = new app::FloatingQuickKillHUDView(
                viewModel, [] {}, nullptr, parent);
            // Fixed because the sheet takes its own size from the panel: 640 by 480 plus the 24
            // margin on each side gives 688 by 528.
            view->setFixedSize(640, 480);
            return view;
        },
        query);
}

// No fixed size is set here, unlike the quick kill panel, so the popover's own size decides the
// sheet's. The callbacks are empty, so calling them has no effect.
std::unique_ptr<QWidget> makeMenuBarPopoverSheet(bool longNames) {
    return std::make_unique<PanelSheet>(
        [](app::KillStudioViewModel& viewModel, QWidget* parent) -> QWidget* {
            return new app::MenuBarKillPopoverView(
                viewModel, [] {}, [] {}, nullptr, parent);
        },
        "", longNames);
}

// The three flags stand for no extra focus session, no command menu and long names. The long-names
// fixture already brings its own session, and the window also gets the search text that narrows
// the list.
std::unique_ptr<QWidget> makeLongNamesScreen(app::KillSidebarTab tab, bool minimumSize) {
    return std::make_unique<StudioWindowScreen>(
        tab, minimumSize ? app::StudioWindow::minimumContentSize : app::StudioWindow::defaultSize, false, false, true);
}

// Same panel size as the ordinary sheet, with an empty query, so the two pictures can be compared
// for how the long names fit.
std::unique_ptr<QWidget> makeLongNamesQuickKillPanelSheet() {
    return std::make_unique<PanelSheet>(
        [](app::KillStudioViewModel& viewModel, QWidget* parent) -> QWidget* {
            auto* view = new app::FloatingQuickKillHUDView(
                viewModel, [] {}, nullptr, parent);
            view->setFixedSize(640, 480);
            return view;
        },
        "", true);
}

} // namespace zorv::testing
