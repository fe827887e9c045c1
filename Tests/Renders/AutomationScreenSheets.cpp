/*
 * Builds the studio's tabs over fake services and fixed figures, so they can be drawn without a
 * real system behind them. ScreenHost does the shared work: it fills a store in a temporary
 * folder, sets up the fakes, makes the view model over both, drains the virtual executor and only
 * then lets a callback build the screen. The factories pass that callback, in one case with a
 * preparation step, and hand the host out as a plain QWidget that owns what it needs. The raw
 * report sheet goes without a host, since it is given its text directly. A QApplication has to
 * exist first.
 */
#include "Renders/AutomationScreenSheets.hpp"

#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Support/FakeKillStudioServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/AutopsyAndWatchdogView.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/CrashAutopsyPresenter.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/CrashRawReportSheet.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/ThermalRadarCard.hpp"
#include "ZorvKillApp/Views/KillHistoryView/KillHistoryView.hpp"
#include "ZorvKillApp/Views/KillSettingsView/KillSettingsView.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>

namespace zorv::testing {

namespace {

using namespace std::chrono_literals;

// Shared by the stored Deep Work profile and the session that ScreenHost marks as active, so the
// session refers to a profile the store holds. It differs from run to run but stays the same
// within one.
const ZorvUUID focusProfileID = ZorvUUID::random();

// Counts back from one fixed instant instead of the system clock, so the fixture times are equal
// on each run; fixtureTime(12) is twelve minutes before that instant.
Date fixtureTime(int minutesBack) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000)) -
           std::chrono::minutes(minutesBack);
}

// Memory is the same 600 MB for each process, so the entries differ only in PID, name and CPU
// share.
ProcessEntry consumer(std::int32_t pid, std::string name, double cpu) {
    ProcessEntry process;
    process.pid = pid;
    process.ppid = 1;
    process.name = std::move(name);
    process.kind = ProcessKind::regularApp;
    process.cpuPercent = cpu;
    process.memoryBytes = 600'000'000;
    process.isOwnedByCurrentUser = true;
    return process;
}

// The names tie in with the rest of the fixture: editor, browser and player have the same PIDs in
// the log as in the snapshot that ScreenHost sets up, so change them in both places.
void fillStore(KillHistoryAndGuardStore& store) {
    store.addGuardRule({ZorvUUID::random(), "Terminal", std::string("org.example.Terminal"), "terminal"});
    store.addGuardRule({ZorvUUID::random(), "backup-agent", std::nullopt, "backup-agent"});
    // Five different actions, with one refused entry (indexer) so that the log shows a failure
    // too. The detail texts are stored in English whatever the current language is.
    const std::vector<std::tuple<std::string, std::int32_t, KillAction, bool, std::string>> entries = {
        {"editor", 4120, KillAction::forceKill, true, "Sent SIGKILL to editor (PID 4120)."},
        {"browser", 2210, KillAction::killTree, true, "Killed browser and 6 child processes."},
        {"indexer", 733, KillAction::suspend, false, "indexer is a critical system process and is protected."},
        {"player", 6020, KillAction::resume, true, "Resumed player (PID 6020)."},
        {"build-helper", 5311, KillAction::throttleLowPriority, true, "Lowered build-helper's priority to +15."},
    };
    int minutes = 60; // appended oldest first, so the newest entry heads the log
    for (const auto& [name, pid, action, succeeded, detail] : entries) {
        KillLogEntry entry;
        entry.id = ZorvUUID::random();
        // Lowered before use: editor gets 60 - 7 = 53 minutes back, browser 46, and build-helper,
        // the last one, 25.
        entry.timestamp = fixtureTime(minutes -= 7);
        entry.processName = name;
        entry.pid = pid;
        entry.action = action;
        entry.succeeded = succeeded;
        entry.detail = detail;
        store.appendLog(entry);
    }
    ZorvKillSettings settings;
    settings.confirmBeforeKill = true;
    store.updateSettings(settings);

    // The three rules differ in condition and response. This one names no process, while the other
    // two are tied to browser and editor.
    WatchdogRule cpu{ZorvUUID::random(),
                     "Runaway CPU",
                     true,
                     WatchdogConditionKind::sustainedHighCPU,
                     95.9,
                     60,
                     WatchdogResponseAction::throttleLowPriority,
                     std::nullopt};
    WatchdogRule memory{ZorvUUID::random(),
                        "Browser memory",
                        false,
                        WatchdogConditionKind::memoryLimitExceeded,
                        6,
                        120,
                        WatchdogResponseAction::notifyOnly,
                        std::string("browser")};
    WatchdogRule hung{ZorvUUID::random(),
                      "Frozen editor",
                      true,
                      WatchdogConditionKind::notResponding,
                      0,
                      30,
                      WatchdogResponseAction::forceKillTree,
                      std::string("editor")};
    store.saveWatchdogRules({cpu, memory, hung});
    // The player rule names the process that ScreenHost lists as frozen under PID 6020.
    store.saveAutoFreezeRules({{ZorvUUID::random(), "Chat", std::string("org.example.Chat"), "chat", true},
                               {ZorvUUID::random(), "player", std::nullopt, "player", false}});
    // The active session in ScreenHost repeats the name Deep Work and lists two of its three apps,
    // Chat and player, as affected.
    store.saveFocusProfiles({{focusProfileID, "Deep Work", FocusActionMode::freeze, {"Chat", "player", "Mail"}},
                             {ZorvUUID::random(), "Gaming", FocusActionMode::quit, {"browser", "editor"}}});
}

// Five reports of five different kinds, newest first, from 12 to 900 minutes back. Each carries
// its summary in both languages, so the same list serves either one.
std::vector<CrashAutopsyReport> fixtureReports() {
    std::vector<CrashAutopsyReport> reports;
    auto add = [&](std::string app, CrashReportKind kind, std::string code, std::optional<std::string> thread,
                   bool userOwned, int minutesBack, std::string en, std::string tr) {
        CrashAutopsyReport report;
        // Copied rather than moved, because the file name is still to be built from it.
        report.appName = app;
        report.fileName = app + "-2027-01-15-102345.ips";
        // The folder follows the ownership flag, so the path and isUserOwnedFile cannot disagree.
        report.filePath =
            (userOwned ? "/home/ada/.local/state/DiagnosticReports/" : "/Library/Logs/DiagnosticReports/") +
            report.fileName;
        report.kind = kind;
        report.exceptionCode = std::move(code);
        report.faultingThread = std::move(thread);
        report.timestamp = fixtureTime(minutesBack);
        report.humanSummaryEN = std::move(en);
        report.humanSummaryTR = std::move(tr);
        // Gives each report its own size: 48,213 + 12 * 1000 = 60,213 bytes for Editor, and
        // 948,213 for shell.
        report.fileSizeBytes = 48'213 + minutesBack * 1000;
        report.isUserOwnedFile = userOwned;
        reports.push_back(report);
    };
    add("Editor", CrashReportKind::crash, "EXC_BAD_ACCESS (SIGSEGV)", "Thread 0 Crashed:: Dispatch queue: main-thread",
        true, 12, "The app read memory it did not own and was stopped.",
        "Uygulama kendisine ait olmayan belleği okudu ve durduruldu.");
    add("Viewer", CrashReportKind::hang, "Hang 9.3s", std::nullopt, true, 55,
        "The app stopped answering for 9 seconds and was sampled.", "Uygulama 9 saniye yanıt vermedi ve örneklendi.");
    add("Worker", CrashReportKind::cpuResource, "CPU 92% over 180s", std::nullopt, false, 140,
        "The app used far more CPU than allowed for a long time.",
        "Uygulama uzun süre izin verilenden çok daha fazla CPU kullandı.");
    add("JetsamEvent", CrashReportKind::jetsamMemory, "OOM kill", std::nullopt, false, 300,
        "System ran low on memory and the system terminated this app to protect stability.",
        "Sistem belleği dolduğu için sistem kararlılığı korumak adına uygulamayı kapattı.");
    add("shell", CrashReportKind::diagnostic, "diag", std::nullopt, true, 900,
        "Diagnostic snapshot captured by the system for abnormal behavior.",
        "Sistem tarafından anormal davranış veya kaynak kullanımı raporu kaydedildi.");
    return reports;
}

// One tab over fake services, the virtual clock and a view model with fixture state; the screen goes
// first, so nothing of it outlives the view model it reads.
class ScreenHost final : public ZorvGroundBackground {
public:
    using Make = std::function<QWidget*(app::KillStudioViewModel&, QWidget*)>;

    // The order matters: store and fakes are filled before the view model is made, and its state
    // is set before the screen is built. The widget that make returns must come from new, as the
    // destructor deletes it.
    explicit ScreenHost(const Make& make, const std::function<void(app::KillStudioViewModel&)>& prepare = {})
        : ZorvGroundBackground(ZorvProductPalette::deepCrimson),
          store_(std::make_shared<KillHistoryAndGuardStore>(folder_ / "state.json")) {
        fillStore(*store_);
        fake_->nextSnapshot.timestamp = fake_->clock;
        // makeThermalRadarMenuSheet changes these entries by position and counts on editor being
        // at 0 and browser at 1.
        fake_->nextSnapshot.processes = {consumer(4120, "editor", 97.4), consumer(2210, "browser", 37.5),
                                         consumer(6020, "player", 8.2)};
        fake_->crashReports = fixtureReports();
        // The third size is the difference of the first two: 2.1 - 0.9 = 1.2 billion bytes.
        MemoryLeakAlert grower{2210, "browser", 900'000'000, 2'100'000'000, 1'200'000'000, 12.34, 360};
        MemoryLeakAlert slow{6020, "player", 300'000'000, 520'000'000, 220'000'000, 1.05, 900};
        // Keyed by PID; both keys belong to processes of the snapshot above.
        fake_->nextLeakAlerts = {{2210, grower}, {6020, slow}};
        viewModel_ = std::make_unique<app::KillStudioViewModel>(store_, fake_, executor_);
        // Work queued while the view model was made runs out here, before the values below are
        // set, so it cannot land on top of them.
        executor_.runUntilIdle();
        viewModel_->setLanguage(ZorvLanguage::current());
        // From here on the published values are set straight on the view model, without going
        // through the fake services.
        viewModel_->thermalBattery.set({ThermalLevel::fair, true, 42, false, true, 37.5});
        ActiveFocusSession session;
        session.profileID = focusProfileID;
        session.profileName = "Deep Work";
        session.reclaimedMemoryBytes = 1'250'000'000;
        session.affectedAppNames = {"Chat", "player"};
        viewModel_->activeFocusSession.set(session);
        // 6020 is the player of the snapshot; no process in it has the PID 7001.
        viewModel_->autoFrozenPIDs.set({6020, 7001});
        // The default for prepare is an empty std::function, which would throw if called.
        if (prepare) {
            prepare(*viewModel_);
        }
        // Finishes what prepare queued, so that the screen is built over settled state.
        executor_.runUntilIdle();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        screen_ = make(*viewModel_, this);
        layout->addWidget(screen_);
        resize(1000, 740);
        // Runs whatever building and sizing the screen queued, so a picture taken right afterwards
        // does not miss it.
        executor_.runUntilIdle();
    }

    // Left to Qt, the screen would be deleted as a child by the QWidget base destructor, which
    // runs only after the members, the view model among them, are gone. Deleting it here also
    // takes it off the parent's child list, so it is not deleted twice.
    ~ScreenHost() override { delete screen_; }

    QWidget* screen() const { return screen_; }
    app::KillStudioViewModel& viewModel() { return *viewModel_; }
    FakeKillStudioServices& fake() { return *fake_; }
    ManualAppExecutor& executor() { return executor_; }

private:
    // Members are destroyed in reverse order: the view model goes before the executor and the
    // services it was given, and the folder goes last, after the store whose state file lies in
    // it.
    TemporaryFolder folder_;
    std::shared_ptr<KillHistoryAndGuardStore> store_;
    std::shared_ptr<FakeKillStudioServices> fake_ = std::make_shared<FakeKillStudioServices>();
    ManualAppExecutor executor_;
    std::unique_ptr<app::KillStudioViewModel> viewModel_;
    QWidget* screen_ = nullptr;
};

// Laid out at its size first, so the scroll range is known.
void scrollToEnd(ScreenHost& host) {
    host.show();
    QApplication::processEvents();
    // Works only for a screen that contains a scroll area, as the autopsy and settings screens
    // must.
    auto* scroll = host.screen()->findChild<QScrollArea*>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
}

} // namespace

// Asks for the crash reports in the preparation step, so the constructor drains that request
// before the view exists. QWidget's virtual destructor makes sure that ScreenHost's own teardown
// runs when the caller drops the returned pointer.
std::unique_ptr<QWidget> makeAutopsyScreen(bool scrolledToEnd) {
    auto host = std::make_unique<ScreenHost>(
        [](app::KillStudioViewModel& viewModel, QWidget* parent) -> QWidget* {
            return new app::AutopsyAndWatchdogView(viewModel, parent);
        },
        [](app::KillStudioViewModel& viewModel) { viewModel.refreshCrashReports(); });
    if (scrolledToEnd) {
        scrollToEnd(*host);
    }
    return host;
}

// The sheet alone at its own size, as the screen fills it for an inspected report.
std::unique_ptr<QWidget> makeAutopsyRawReportSheet() {
    std::string report = "{\"app_name\":\"Editor\",\"timestamp\":\"2027-01-15 10:23:45.00 +0000\"}\n";
    report += "Process:               Editor [4120]\nPath:                  /usr/bin/editor\n";
    report += "Exception Type:        EXC_BAD_ACCESS (SIGSEGV)\nTermination Reason:    Namespace SIGNAL, Code 11\n\n";
    // Thirty lines give the sheet a long body. Frame 2, for example, gets the address
    // 0x00007f100074 (100000 + 2 * 37) and the offset 24.
    for (int frame = 0; frame < 30; ++frame) {
        report += std::to_string(frame) + "   libeditor.so    0x00007f" + std::to_string(100000 + frame * 37) +
                  " render_frame + " + std::to_string(frame * 12) + "\n";
    }
    auto sheet = std::make_unique<app::CrashRawReportSheet>([] {}, [] {});
    // Not the plain QWidget::show(): this overload takes the contents the sheet is to display.
    sheet->show(app::makeCrashRawSheet(std::string("Editor \u2014 Editor-2027-01-15-102345.ips"), report,
                                       ZorvLanguage::current()));
    return sheet;
}

// Needs no preparation step, since the log is already in the store when the view model is made.
std::unique_ptr<QWidget> makeKillHistoryScreen() {
    return std::make_unique<ScreenHost>([](app::KillStudioViewModel& viewModel, QWidget* parent) -> QWidget* {
        return new app::KillHistoryView(viewModel, parent);
    });
}

std::unique_ptr<QWidget> makeKillSettingsScreen(bool scrolledToEnd) {
    auto host = std::make_unique<ScreenHost>([](app::KillStudioViewModel& viewModel, QWidget* parent) -> QWidget* {
        return new app::KillSettingsView(viewModel, parent);
    });
    if (scrolledToEnd) {
        scrollToEnd(*host);
    }
    return host;
}

// A menu is a window of its own, so a picture of the host would not include it. It is therefore
// grabbed separately and placed in a label beside the card.
std::unique_ptr<QWidget> makeThermalRadarMenuSheet() {
    // Both pointers are set by the callback, which ScreenHost's constructor runs before it
    // returns, so they can be used as soon as the host exists.
    app::ThermalRadarCard* radar = nullptr;
    QLabel* picture = nullptr;
    auto host = std::make_unique<ScreenHost>([&](app::KillStudioViewModel& viewModel, QWidget* parent) -> QWidget* {
        auto* sheet = new QWidget(parent);
        auto* row = new QHBoxLayout(sheet);
        row->setContentsMargins(24, 24, 24, 24);
        row->setSpacing(16);
        radar = new app::ThermalRadarCard(viewModel, sheet);
        radar->setFixedWidth(460);
        row->addWidget(radar, 0, Qt::AlignTop);
        picture = new QLabel(sheet);
        row->addWidget(picture, 0, Qt::AlignTop);
        row->addStretch(1);
        return sheet;
    });
    // The row needs its final place on screen before a position in it can be mapped for the menu.
    host->show();
    QApplication::processEvents();
    // The QPointer turns null if the refresh deletes the menu, so the check further down does not
    // touch a dead object.
    const QPointer<QMenu> menu = radar->makeConsumerMenu(0);
    // popup returns at once; exec would block until the menu closed and leave no chance to refresh
    // beneath it.
    menu->popup(radar->consumerRows().front()->mapToGlobal(QPoint(30, 10)));
    // A refresh under the open menu: new figures, the first two consumers change places.
    auto& processes = host->fake().nextSnapshot.processes;
    // editor falls from 97.4 to 31.0 and browser rises from 37.5 to 64.2, so browser now leads,
    // while player stays at 8.2.
    processes[0].cpuPercent = 31.0;
    processes[1].cpuPercent = 64.2;
    // First the refresh, then the executor's queued work, then Qt's events: the update has gone
    // all the way through before the menu is checked.
    host->viewModel().refreshNow();
    host->executor().runUntilIdle();
    QApplication::processEvents();
    if (!menu.isNull() && menu->isVisible()) {
        picture->setPixmap(menu->grab());
        menu->close();
    } else {
        // A menu that closed shows up in the picture as this text instead of ending the run.
        picture->setText("the row menu closed on the refresh");
    }
    host->resize(1000, 560);
    return host;
}

} // namespace zorv::testing
