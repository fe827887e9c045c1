/*
 * Builds the ports-and-locks and startup-manager screens over made-up data from fake services,
 * ready to be drawn. A shared base holds the fake, the store, the hand-driven executor and the
 * view model. Each screen fills the fake first, makes the view model, asks it to refresh and
 * drains the executor, then builds the view over the loaded state and hands it to place(). The
 * base deletes the placed widget before its own members go. The language is read while a screen is
 * being built, so callers set it beforehand.
 */
#include "Renders/PortsAndStartupSheets.hpp"

#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Support/FakeKillStudioServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/ListeningPortsPanel.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/PortsAndLocksView.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DisplayedPath.hpp"
#include "ZorvKillApp/Views/StartupManagerView/PlistInspectorSheet.hpp"
#include "ZorvKillApp/Views/StartupManagerView/StartupManagerView.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace zorv::testing {

namespace {

// The order counts: PortsAndLocksScreen closes postgres by erasing the second entry. The entries
// differ in protocol, state and address (loopback, wildcard, IPv6), and avahi-daemon has no
// executable path.
std::vector<ListeningPortEntry> fixturePorts(const std::string& home) {
    return {
        {4120, "node", home + "/projects/site/node_modules/.bin/node", "TCP", 3000, "127.0.0.1", "127.0.0.1:3000",
         "LISTEN"},
        {2210, "postgres", "/usr/lib/postgresql/15/bin/postgres", "TCP", 5432, "127.0.0.1", "127.0.0.1:5432", "LISTEN"},
        {733, "avahi-daemon", "", "UDP", 5353, "*", "*:5353", "BOUND"},
        {6020, "python3", "/usr/bin/python3.11", "TCP", 8080, "*", "*:8080", "LISTEN"},
        {1804, "cupsd", "/usr/sbin/cupsd", "TCP", 631, "[::1]", "[::1]:631", "LISTEN"},
    };
}

// Each owner holds the same path, the one that is scanned. Pids 4120 and 6020 also appear among
// the ports; bash has no executable path and holds the path as its cwd, not by a numbered
// descriptor.
std::vector<FileLockOwnerEntry> fixtureOwners(const std::string& held) {
    return {
        {4120, "node", "/usr/bin/node", "23r", held},
        {5311, "tail", "/usr/bin/tail", "3r", held},
        {6020, "bash", "", "cwd", held},
    };
}

// A screen with everything it draws from: the fake services, the virtual clock and the view model.
// The screen goes first, so nothing of it outlives the view model it reads.
class FixtureScreen : public ZorvGroundBackground {
public:
    FixtureScreen()
        : ZorvGroundBackground(ZorvProductPalette::deepCrimson),
          store_(std::make_shared<KillHistoryAndGuardStore>(folder_ / "state.json")) {
        fake_->nextSnapshot.timestamp = fake_->clock;
    }

    // Left to Qt, the child would be deleted in the QWidget base destructor, after viewModel_ is
    // gone. Deleting it here also takes it off its parent's list, so it isn't deleted twice.
    ~FixtureScreen() override { delete screen_; }

protected:
    // Call it once, after the fake is filled and before the view is built: a second call would
    // destroy the model that an existing view refers to.
    app::KillStudioViewModel& makeViewModel() {
        viewModel_ = std::make_unique<app::KillStudioViewModel>(store_, fake_, executor_);
        executor_.runUntilIdle();
        viewModel_->setLanguage(ZorvLanguage::current());
        return *viewModel_;
    }

    void place(QWidget* screen) {
        screen_ = screen;
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen_);
    }

    // Members are made in this order and destroyed in reverse: store_ needs the folder's path, and
    // the view model goes before the executor, fake and store it was given.
    TemporaryFolder folder_;
    std::shared_ptr<KillHistoryAndGuardStore> store_;
    std::shared_ptr<FakeKillStudioServices> fake_ = std::make_shared<FakeKillStudioServices>();
    ManualAppExecutor executor_;
    std::unique_ptr<app::KillStudioViewModel> viewModel_;
    QWidget* screen_ = nullptr;
};

class PortsAndLocksScreen final : public FixtureScreen {
public:
    PortsAndLocksScreen(bool narrow, bool portClosesUnderPointer) {
        const std::string home = app::currentHomePath();
        fake_->ports = fixturePorts(home);
        const std::string held = home + "/Documents/quarterly-report.ods";
        fake_->lockOwners = fixtureOwners(held);
        auto& viewModel = makeViewModel();
        viewModel.refreshListeningPorts();
        viewModel.scanLocks(held);
        // Runs what both requests queued, so the view is built over loaded ports and owners.
        executor_.runUntilIdle();
        auto* view = new app::PortsAndLocksView(viewModel, this);
        place(view);
        resize(narrow ? 660 : 1020, 700);
        if (portClosesUnderPointer) {
            // The pointer rests on the list when postgres's port closes: its row stays, marked closed.
            QEvent enter(QEvent::Enter);
            // sendEvent delivers at once, so the pointer is known to be inside before the refresh
            // that drops the port.
            QApplication::sendEvent(view->portsPanel().portList().viewport(), &enter);
            // Index 1 is postgres (pid 2210); the next refresh is left with node, avahi-daemon,
            // python3 and cupsd.
            fake_->ports.erase(fake_->ports.begin() + 1);
            viewModel.refreshListeningPorts();
            executor_.runUntilIdle();
        }
    }
};

StartupItem startupItem(std::string id, StartupItemKind kind, std::string name, bool enabled) {
    StartupItem item;
    item.id = std::move(id);
    item.kind = kind;
    item.displayName = std::move(name);
    item.isEnabled = enabled;
    return item;
}

// Notes has to stay first, because the inspector opens the front item. Between them the items
// cover running, kept alive, managed in system settings only, needing an admin, missing its
// executable and switched off.
std::vector<StartupItem> fixtureStartupItems(const std::string& home) {
    std::vector<StartupItem> items;
    StartupItem notes = startupItem("loginApp:notes", StartupItemKind::loginApp, "Notes", true);
    notes.label = "org.example.Notes";
    notes.developerName = "Example Org";
    notes.executablePath = "/usr/bin/notes";
    notes.plistPath = home + "/.config/autostart/org.example.Notes.desktop";
    notes.runningPID = 4120;
    items.push_back(notes);
    StartupItem sync = startupItem("userAgent:sync", StartupItemKind::userAgent, "Cloud Sync", true);
    sync.label = "cloud-sync.service";
    sync.executablePath = home + "/.local/bin/cloud-sync";
    sync.plistPath = home + "/.config/systemd/user/cloud-sync.service";
    sync.keepAlive = true;
    items.push_back(sync);
    StartupItem helper = startupItem("smLoginHelper:helper", StartupItemKind::smLoginHelper, "Clipboard Helper", true);
    helper.label = "org.example.ClipboardHelper";
    helper.managedInSystemSettingsOnly = true;
    items.push_back(helper);
    StartupItem printer = startupItem("globalAgent:print", StartupItemKind::globalAgent, "Print Applet", true);
    printer.label = "print-applet";
    printer.executablePath = "/usr/bin/print-applet";
    printer.plistPath = "/etc/xdg/autostart/print-applet.desktop";
    printer.requiresAdminToToggle = true;
    items.push_back(printer);
    StartupItem backup = startupItem("userAgent:backup", StartupItemKind::userAgent, "Backup", false);
    backup.label = "backup.timer";
    backup.executablePath = "/opt/backup/bin/backup-run";
    backup.plistPath = home + "/.config/systemd/user/backup.service";
    backup.isExecutableMissing = true;
    items.push_back(backup);
    StartupItem daemon = startupItem("systemDaemon:cups", StartupItemKind::systemDaemon, "cups", false);
    daemon.label = "cups.service";
    daemon.executablePath = "/usr/sbin/cupsd";
    daemon.plistPath = "/lib/systemd/system/cups.service";
    daemon.requiresAdminToToggle = true;
    items.push_back(daemon);
    return items;
}

class StartupManagerScreen final : public FixtureScreen {
public:
    explicit StartupManagerScreen(bool withInspector) {
        fake_->startupItems = fixtureStartupItems(app::currentHomePath());
        auto& viewModel = makeViewModel();
        viewModel.refreshStartupItems(false);
        executor_.runUntilIdle();
        // Set by hand after the refresh, with no switch started, so the Print Applet row stays in
        // its switching state. The id must match the fixture's.
        viewModel.togglingStartupItemIDs.set({"globalAgent:print"});
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new app::StartupManagerView(viewModel, row);
        // A fixed size keeps the inspector's picture from squeezing the view in the shared row.
        view->setFixedSize(1020, 700);
        layout->addWidget(view);
        if (withInspector) {
            viewModel.inspectStartupPlist(fake_->startupItems.front());
            // The desktop entry's own text, as the real services read it.
            viewModel.inspectedPlistContent.set("[Desktop Entry]\nType=Application\nName=Notes\nExec=/usr/bin/notes "
                                                "--background\nX-GNOME-Autostart-enabled=true\n");
            auto* sheet = view->inspector();
            // The sheet is grabbed without waiting for the event loop, so its pending layout is
            // carried out now.
            sheet->layout()->activate();
            auto* picture = new QLabel(row);
            picture->setPixmap(sheet->grab());
            layout->addWidget(picture, 0, Qt::AlignTop);
        }
        // The row is what the base deletes, and the view inside it goes along, still ahead of the
        // view model.
        place(row);
        // With the inspector the width is 1690: 1020 for the view and 670 for the picture and the
        // gap.
        resize(withInspector ? 1020 + 660 + 10 : 1020, 700);
    }
};

} // namespace

std::unique_ptr<QWidget> makeStartupManagerScreen(bool withInspector) {
    return std::make_unique<StartupManagerScreen>(withInspector);
}

std::unique_ptr<QWidget> makePortsAndLocksScreen(bool narrow, bool portClosesUnderPointer) {
    return std::make_unique<PortsAndLocksScreen>(narrow, portClosesUnderPointer);
}

} // namespace zorv::testing
