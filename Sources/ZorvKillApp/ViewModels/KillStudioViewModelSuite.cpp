// The studio view model's side of the suite: commands that sibling apps send to this one, the
// commands it sends to the RAM, firewall and file-manager siblings, and the peers' live status; and
// the desktop alerts whose buttons act on a process.
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <QPointer>
#include <algorithm>
#include <exception>
#include <filesystem>

namespace zorv::app {

namespace {

bool existsOnDisk(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

bool inSnapshot(const ProcessSnapshot& snapshot, std::int32_t pid) {
    return std::any_of(snapshot.processes.begin(), snapshot.processes.end(),
                       [pid](const ProcessEntry& p) { return p.pid == pid; });
}

// A command naming a process needs one the system could own: ids 0 and 1 are never acted on.
std::optional<std::int32_t> usableTarget(const ZorvSuiteCommandEnvelope& envelope) {
    if (!envelope.targetPID || *envelope.targetPID < 2) {
        return std::nullopt;
    }
    return envelope.targetPID;
}

} // namespace

// How one sent command is reported once the sibling has answered: the texts used when the bus gives
// no summary, the log line's beginning, and for the RAM app the wait before the refresh that shows
// the change.
struct KillStudioViewModel::SuiteCommandReport {
    std::string succeededEN;
    std::string succeededTR;
    std::string failedEN;
    std::string failedTR;
    std::string logPrefix;
    std::optional<std::chrono::milliseconds> refreshAfter;
};

void KillStudioViewModel::registerSuiteObservers() {
    QPointer<KillStudioViewModel> self(this);
    suiteCommandObserver_ = services_->listenForSuiteCommands([self](const ZorvSuiteCommandEnvelope& envelope) {
        if (self) {
            self->handleSuiteCommand(envelope);
        }
    });
    telemetryUpdateObserver_ = services_->observeTelemetryUpdates([self] {
        if (self) {
            self->refreshSuiteRAMFromPeerNotification();
        }
    });
}

void KillStudioViewModel::wireNotificationDispatcher() {
    notificationDispatcher_ = std::make_unique<NotificationDispatcher>(
        services_->notifications(), executor_, [services = services_] { return services->now(); });
    QPointer<KillStudioViewModel> self(this);
    // A button chosen on an alert acts like any kill without confirmation, on the process the alert
    // was about: one that has since ended and left its id to another is not touched.
    notificationDispatcher_->setOnNotificationAction(
        [self](std::int32_t pid, KillAction action, std::uint64_t startTime) {
            if (self) {
                self->killByPID({pid, startTime, {}}, action);
            }
        });
    // Start-up sets notifications up without asking the user anything.
    notificationDispatcher_->configureIfPossible(language(), false);
}

// MARK: commands received

void KillStudioViewModel::handleSuiteCommand(const ZorvSuiteCommandEnvelope& envelope) {
    QPointer<KillStudioViewModel> self(this);
    switch (envelope.kind) {
    case ZorvSuiteCommandKind::killAllFrozen:
        killAllProblematic();
        break;
    case ZorvSuiteCommandKind::killOpenCrosshair:
        // A repeated command never closes a crosshair that is already open.
        if (!isCrosshairActive()) {
            emit crosshairToggleRequested();
        }
        break;
    case ZorvSuiteCommandKind::killToggleQuickHUD:
        emit quickKillHUDToggleRequested();
        break;
    case ZorvSuiteCommandKind::killProcessTree: {
        const auto pid = usableTarget(envelope);
        if (!pid) {
            return;
        }
        killForSuiteRequest(*pid, envelope.targetName, envelope.timestamp, KillAction::killTree);
        const std::string name = envelope.targetName.value_or("PID " + std::to_string(*pid));
        const std::string app(rawValue(envelope.sourceApp));
        showToast(zorvText("Killing " + name + " tree (requested by " + app + ")",
                           app + " isteğiyle " + name + " süreç ağacı öldürülüyor", {}, language()),
                  false);
        break;
    }
    case ZorvSuiteCommandKind::killInspectPID: {
        const auto pid = usableTarget(envelope);
        if (!pid) {
            return;
        }
        emit studioWindowReopenRequested();
        if (inSnapshot(snapshot(), *pid)) {
            jumpToProcess(*pid);
            return;
        }
        // A process newer than the last refresh: look again once a refresh has seen it.
        refreshNow([self, pid = *pid] {
            if (self) {
                self->jumpToProcess(pid);
            }
        });
        break;
    }
    case ZorvSuiteCommandKind::killOpenAnalytics24h:
        selectedTab.set(KillSidebarTab::analytics24h);
        rebuildAnalyticsReport();
        emit studioWindowReopenRequested();
        break;
    case ZorvSuiteCommandKind::killOpenStartup:
        selectedTab.set(KillSidebarTab::startup);
        emit studioWindowReopenRequested();
        break;
    case ZorvSuiteCommandKind::killOpenPorts:
        selectedTab.set(KillSidebarTab::portsAndLocks);
        emit studioWindowReopenRequested();
        executor_.onMain([self] {
            if (self) {
                self->refreshListeningPorts();
            }
        });
        break;
    default:
        break; // another app's command: nothing at all
    }
}

void KillStudioViewModel::refreshSuiteRAMFromPeerNotification() {
    const Date now = services_->now();
    auto status = services_->readRAMStatus(now, siblingStatusMaxAgeSeconds);
    auto summary = services_->readVirtualMemorySummary(now);
    // Only a change is published, so a peer's announcement that changes nothing redraws nothing.
    if (!(status == suiteRAMStatus())) {
        suiteRAMStatus.set(std::move(status));
    }
    if (!(summary == virtualMemorySummary())) {
        virtualMemorySummary.set(std::move(summary));
    }
}

bool KillStudioViewModel::isFrozenByZorvRAM(const ProcessEntry& process) const {
    const auto& frozen = virtualMemorySummary().frozenPIDs;
    return std::find(frozen.begin(), frozen.end(), process.pid) != frozen.end();
}

// MARK: commands sent

namespace {

KillStudioServices::SuiteCommandRequest headlessRequest(ZorvSuiteCommandKind kind, ZorvSuiteApp to) {
    KillStudioServices::SuiteCommandRequest request;
    request.kind = kind;
    request.from = ZorvSuiteApp::zorvKill;
    request.to = to;
    request.launchIfNeeded = true;
    request.bringToFront = false;
    request.timeoutSeconds = KillStudioViewModel::suiteCommandTimeoutSeconds;
    return request;
}

} // namespace

void KillStudioViewModel::freezeProcessInZorvRAM(const ProcessEntry& process) {
    auto request = headlessRequest(ZorvSuiteCommandKind::ramFreezePID, ZorvSuiteApp::zorvRAM);
    request.targetPID = process.pid;
    request.targetName = process.name;
    const std::string& name = process.name;
    executeSuiteCommand(
        std::move(request),
        {"Frozen " + name + " via ZorvRAM CLI", name + " ZorvRAM CLI ile donduruldu", "ZorvRAM CLI unavailable",
         "ZorvRAM CLI bulunamadı",
         "ZorvRAM freeze PID " + std::to_string(process.pid) + " (" + name + "): ", refreshAfterRAMCommandDelay});
}

void KillStudioViewModel::thawAllInZorvRAM() {
    const std::string en = "Resumed frozen apps via ZorvRAM CLI";
    const std::string tr = "ZorvRAM CLI donuk uygulamaları uyandırdı";
    executeSuiteCommand(headlessRequest(ZorvSuiteCommandKind::ramThawAll, ZorvSuiteApp::zorvRAM),
                        {en, tr, en, tr, "ZorvRAM thaw-all: ", refreshAfterRAMCommandDelay});
}

void KillStudioViewModel::runZorvRAMSmartOffload() {
    const std::string en = "Completed ZorvRAM Smart RAM Offload";
    const std::string tr = "ZorvRAM Akıllı RAM Açma tamamlandı";
    executeSuiteCommand(headlessRequest(ZorvSuiteCommandKind::ramSmartOffload, ZorvSuiteApp::zorvRAM),
                        {en, tr, en, tr, "ZorvRAM smart offload: ", refreshAfterSmartOffloadDelay});
}

void KillStudioViewModel::blockProcessInZorvWall(const ProcessEntry& process) {
    auto request = headlessRequest(ZorvSuiteCommandKind::wallBlockProcess, ZorvSuiteApp::zorvWall);
    request.targetPID = process.pid;
    request.targetName = process.name;
    request.payload = process.executablePath;
    const std::string& name = process.name;
    executeSuiteCommand(std::move(request),
                        {"Blocked " + name + " network access via ZorvWall CLI",
                         name + " ağ erişimi ZorvWall CLI ile engellendi", "ZorvWall CLI unavailable",
                         "ZorvWall CLI bulunamadı", "ZorvWall block " + name + ": ", std::nullopt});
}

void KillStudioViewModel::executeSuiteCommand(KillStudioServices::SuiteCommandRequest request,
                                              SuiteCommandReport report) {
    // The bus may wait for a sibling's tool up to the time-out: that happens on the blocking pool, and
    // the answer comes back to the GUI thread.
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this),
                request = std::move(request), report = std::move(report)] {
        ZorvSuiteCommandResult result;
        try {
            result = services->executeSuiteCommand(request);
        } catch (const std::exception& error) {
            result.succeeded = false;
            result.stderr = error.what();
        }
        executor->onMain([self, result, report] {
            if (!self) {
                return;
            }
            const std::string text = !result.summary.empty()
                                         ? result.summary
                                         : (result.succeeded ? self->t(report.succeededEN, report.succeededTR)
                                                             : self->t(report.failedEN, report.failedTR));
            self->showToast(text, !result.succeeded);
            self->services_->log(ZorvLogLevel::info,
                                 report.logPrefix + "ok=" + (result.succeeded ? "true" : "false") + " " + text);
            if (report.refreshAfter) {
                self->afterDelay(*report.refreshAfter, [self] {
                    if (self) {
                        self->refreshNow();
                    }
                });
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

void KillStudioViewModel::revealPathInZorvFinder(const std::string& path) {
    if (!existsOnDisk(path)) {
        showToast(t("File not found on disk", "Dosya diskte bulunamadı"), true);
        return;
    }
    // Installation, not a running copy, decides: an installed file manager is started if need be.
    if (services_->isSuiteAppInstalled(ZorvSuiteApp::zorvFinder)) {
        KillStudioServices::SuiteCommandRequest request;
        request.kind = ZorvSuiteCommandKind::finderRevealPath;
        request.from = ZorvSuiteApp::zorvKill;
        request.to = ZorvSuiteApp::zorvFinder;
        request.payload = path;
        request.launchIfNeeded = true;
        request.bringToFront = true;
        services_->sendSuiteCommand(request); // its answer is not reported
        return;
    }
    revealOrSay(path);
}

} // namespace zorv::app
