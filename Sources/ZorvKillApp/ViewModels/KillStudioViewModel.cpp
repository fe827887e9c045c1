#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include "ZorvKillApp/ViewModels/ProcessListRules.hpp"
#include "ZorvKillCore/Models/PresetNames.hpp"
#include "ZorvKillCore/Services/ProcessActionBatch.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvSuiteTelemetryBus.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <exception>

namespace zorv::app {

namespace {

using namespace std::chrono_literals;

constexpr double minimumBaseIntervalSeconds = 1.0;
constexpr double automationMinimumSeconds = 8.0;
constexpr double idleMinimumSeconds = 20.0;
constexpr double automationFactor = 3.0;
constexpr double idleFactor = 8.0;

std::chrono::milliseconds milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000.0)));
}

// The outcome of an act whose process is no longer the one chosen: nothing was done.
KillOperationResult exitedResult(KillAction action, const ProcessEntry& target, ZorvLanguage language) {
    KillOperationResult result;
    result.action = action;
    result.targetName = target.name;
    result.rootPID = target.pid;
    result.targetEnded = true;
    result.message = zorvText(target.name + " has exited.", target.name + " artık çalışmıyor.", {}, language);
    return result;
}

// The entry an act runs on once its process was read afresh as `live`: the snapshot's own entry when
// it lists that very process, with the protection marks of either reading; otherwise the fresh one.
ProcessEntry actingEntry(const ProcessEntry& chosen, const ProcessEntry& live,
                         const std::vector<ProcessEntry>& allProcesses) {
    const bool listed = std::any_of(allProcesses.begin(), allProcesses.end(), [&](const ProcessEntry& p) {
        return p.pid == chosen.pid && p.startTime == chosen.startTime;
    });
    if (!listed) {
        return live;
    }
    ProcessEntry entry = chosen;
    entry.isCriticalSystemProcess = chosen.isCriticalSystemProcess || live.isCriticalSystemProcess;
    entry.isOwnProcess = chosen.isOwnProcess || live.isOwnProcess;
    // A guard rule matches by the executable, which a pass that read only the troubled processes in
    // full may not have read for this one.
    if (!entry.executableKnown && live.executableKnown) {
        entry.executablePath = live.executablePath;
        entry.executableKnown = true;
    }
    return entry;
}

// The rules every act of one request runs under, read once for it.
struct ActRules {
    std::vector<GuardedAppRule> guards;
    std::optional<std::string> guardProblem; // the guard list could not be read: nothing it protects is acted on
    bool protectCritical = true;
    bool bypassUserGuard = false;
};

// What an act whose request could not be carried out says: `why`, and nothing done.
KillOperationResult failedResult(const PendingProcessAction& request, const std::string& why) {
    KillOperationResult result;
    result.action = request.action;
    result.targetName = request.process.name;
    result.rootPID = request.process.pid;
    result.message = why;
    return result;
}

// One act off the GUI thread: the process read afresh and acted on as read (see `performAction`), or
// with `throughAdministrator` its priority restored through the administrator prompt. `request` is
// left holding the entry the act ran on.
KillOperationResult actOn(KillStudioServices& services, PendingProcessAction& request,
                          const std::vector<ProcessEntry>& allProcesses, const ActRules& rules,
                          bool throughAdministrator, ZorvLanguage language) {
    const auto live = services.readProcess(request.process.pid);
    if (rules.guardProblem) {
        auto result = failedResult(request, *rules.guardProblem);
        result.blockedByProtection = true;
        return result;
    }
    if (!live || live->startTime != request.process.startTime) {
        return exitedResult(request.action, request.process, language);
    }
    request.process = actingEntry(request.process, *live, allProcesses);
    return throughAdministrator ? services.restorePriorityAsAdministrator(request.process, allProcesses,
                                                                          rules.protectCritical, rules.guards)
                                : services.executeAction(request.action, request.process, allProcesses,
                                                         rules.protectCritical, rules.guards, rules.bypassUserGuard);
}

} // namespace

KillStudioViewModel::KillStudioViewModel(std::shared_ptr<KillHistoryAndGuardStore> store,
                                         std::shared_ptr<KillStudioServices> services, Executor& executor,
                                         QObject* parent)
    // Step 1, the services, is done by whoever made `services`; step 2, the private state, by the
    // member initialisers.
    : QObject(parent), store_(std::move(store)), services_(std::move(services)), executor_(executor),
      homeFolder_(platform::paths::home().string()) {
    applyDefaults(); // step 3; step 4 kept the stores
    reloadPersistedState();
    startAutoFreeze();
    wireNotificationDispatcher();
    registerHotkeys();
    registerSuiteObservers();
    // The command-line tool announces every change it makes to the state file: take it up and
    // refresh at once instead of waiting for the next pass.
    QPointer<KillStudioViewModel> self(this);
    dataChangedObserver_ = services_->observeDataChanged([self] {
        if (!self) {
            return;
        }
        self->store_->reload();
        self->reloadPersistedState();
        self->refreshNow();
    });
    startPolling();
    // The crash reports are scanned once at start-up, after the first refresh was queued, so the
    // sidebar's badge counts them from the first publish on, not only once their tab is opened.
    executor_.onMain([self] {
        if (self) {
            self->refreshCrashReports();
        }
    });
    services_->log(ZorvLogLevel::info, "ZorvKill initialized (zero-prompt startup, adaptive polling active)");
}

KillStudioViewModel::~KillStudioViewModel() {
    ++pollGeneration_;
    pollTimer_.cancel();
    // However the app ends short of a crash, nothing it paused stays stopped.
    autoFreezeCoordinator_.reset();
    services_->pausedProcesses().resumeAll();
}

void KillStudioViewModel::applyDefaults() {
    const std::int64_t physicalMemory = services_->physicalMemoryBytes();
    ProcessSnapshot initialSnapshot;
    initialSnapshot.timestamp = services_->now();
    initialSnapshot.totalMemoryBytes = physicalMemory;
    snapshot.set(std::move(initialSnapshot));

    ZorvVirtualMemorySummary summary;
    summary.physicalTotalBytes = physicalMemory;
    summary.swapEncrypted = true;
    summary.pressureLevel = "normal";
    virtualMemorySummary.set(std::move(summary));

    ThermalBatterySnapshot thermal;
    thermal.batteryPercent = 100;
    thermal.isCharging = true;
    thermalBattery.set(thermal);

    ResourceUsageReport report;
    report.range = UsageTimeRange::last24h;
    report.generatedAt = snapshot().timestamp;
    report.hostPhysicalMemoryBytes = physicalMemory;
    analyticsReport.set(std::move(report));

    settings.set(ZorvKillSettings{});
    language.set(services_->currentLanguage());
    launchAtLogin.set(services_->isLaunchAtLoginEnabled());
}

void KillStudioViewModel::registerHotkeys() {
    // The hot keys and the suite commands ask through these signals; the toggles answer them.
    connect(this, &KillStudioViewModel::quickKillHUDToggleRequested, this, &KillStudioViewModel::toggleQuickKillHUD);
    connect(this, &KillStudioViewModel::crosshairToggleRequested, this, &KillStudioViewModel::toggleCrosshairTargeting);
    // A combination another program holds is simply absent; without X there are none at all.
    QPointer<KillStudioViewModel> self(this);
    services_->registerHotkey(quickKillHotkey, [self] {
        if (self) {
            emit self->quickKillHUDToggleRequested();
        }
    });
    services_->registerHotkey(crosshairHotkey, [self] {
        if (self) {
            emit self->crosshairToggleRequested();
        }
    });
}

void KillStudioViewModel::reloadPersistedState() {
    ZorvKillPersistedState state = store_->snapshot();
    logs.set(std::move(state.logs));
    guardedRules.set(std::move(state.guardedRules));
    watchdogRules.set(std::move(state.watchdogRules));
    autoFreezeRules.set(std::move(state.autoFreezeRules));
    focusProfiles.set(std::move(state.focusProfiles));
    settings.set(state.settings);
    stateFileProblem.set(store_->protectionProblem());
}

// MARK: polling loop

std::chrono::milliseconds KillStudioViewModel::pollingDelay(double refreshIntervalSeconds, bool windowOrPanelVisible,
                                                            bool automationActive) {
    const double base = std::isnan(refreshIntervalSeconds)
                            ? minimumBaseIntervalSeconds
                            : std::max(refreshIntervalSeconds, minimumBaseIntervalSeconds);
    if (windowOrPanelVisible) {
        return milliseconds(std::min(base, 1e9));
    }
    if (automationActive) {
        return milliseconds(std::min(std::max(automationFactor * base, automationMinimumSeconds), 1e9));
    }
    return milliseconds(std::min(std::max(idleFactor * base, idleMinimumSeconds), 1e9));
}

void KillStudioViewModel::startPolling() {
    pollTimer_.cancel();
    const std::uint64_t generation = ++pollGeneration_;
    QPointer<KillStudioViewModel> self(this);
    // The first pass runs once the GUI thread is free, never inside the caller.
    executor_.onMain([self, generation] {
        if (self) {
            self->pollPass(generation);
        }
    });
}

void KillStudioViewModel::pollPass(std::uint64_t generation) {
    if (generation != pollGeneration_) {
        return; // a newer loop took over
    }
    if (isPollingPaused()) {
        scheduleNextPass(generation);
        return;
    }
    QPointer<KillStudioViewModel> self(this);
    refreshNow([self, generation] {
        if (self) {
            // Only the loop's own passes rescan the ports: a refresh asked for by a command rescans them itself.
            self->followPortsWithPolling();
            self->scheduleNextPass(generation);
        }
    });
}

void KillStudioViewModel::scheduleNextPass(std::uint64_t generation) {
    if (generation != pollGeneration_) {
        return;
    }
    const bool automationActive =
        !autoFrozenPIDs().empty() ||
        std::any_of(watchdogRules().begin(), watchdogRules().end(), [](const WatchdogRule& r) { return r.isEnabled; });
    const bool windowSeen = isStudioWindowVisible() && !studioWindowCovered_;
    const auto delay =
        pollingDelay(settings().refreshIntervalSeconds, windowSeen || quickKillPanelVisible_, automationActive);
    QPointer<KillStudioViewModel> self(this);
    pollTimer_ = executor_.after(delay, [self, generation] {
        if (self) {
            self->pollPass(generation);
        }
    });
}

// MARK: refresh

KillStudioRefreshInputs KillStudioViewModel::refreshInputs() const {
    KillStudioRefreshInputs inputs;
    inputs.runawayCPUThreshold = settings().runawayCPUThreshold;
    inputs.language = language();
    inputs.watchdogRules = watchdogRules();
    inputs.guardedRules = guardedRules();
    inputs.protectCritical = settings().protectCriticalSystemProcesses;
    // The report is for the window alone (its analytics screen and the sidebar's count of tracked
    // apps): while only the tray shows, the passes leave it be, and the pass that the window's
    // showing starts builds it afresh.
    inputs.rebuildUsageReport =
        isStudioWindowVisible() && (selectedTab() == KillSidebarTab::analytics24h || analyticsReport().apps.empty());
    inputs.analyticsRange = analyticsRange();
    inputs.analyticsFocus = analyticsFocus();
    inputs.autoFrozenPIDs.assign(autoFrozenPIDs().begin(), autoFrozenPIDs().end());
    if (activeFocusSession()) {
        inputs.activeFocusProfileName = activeFocusSession()->profileName;
        inputs.reclaimedFocusBytes = activeFocusSession()->reclaimedMemoryBytes;
    }
    inputs.listeningPortCount = static_cast<std::int64_t>(listeningPorts().size());
    return inputs;
}

KillStudioRefreshResult KillStudioViewModel::runRefresh(KillStudioServices& services,
                                                        const KillStudioRefreshInputs& inputs) {
    KillStudioRefreshResult result;
    // The kernel's memory file is read once: the snapshot and the swap summary share the reading.
    const auto memory = services.readMemory();
    result.snapshot = services.captureSnapshot(inputs.runawayCPUThreshold, memory, inputs.language);
    const auto& processes = result.snapshot.processes;
    const Date sampledAt = result.snapshot.timestamp;
    services.recordUsage(result.snapshot);
    if (inputs.rebuildUsageReport) {
        result.usageReport =
            services.buildUsageReport(inputs.analyticsRange, inputs.analyticsFocus, processes, services.now());
    }
    result.leakAlerts = services.detectLeaks(processes, sampledAt, leakMinimumGrowthBytes, leakMinimumSpanSeconds);
    for (auto& [pid, alert] : result.leakAlerts) {
        const auto found = std::find_if(processes.begin(), processes.end(),
                                        [pid = pid](const ProcessEntry& p) { return p.pid == pid; });
        alert.startTime = found != processes.end() ? found->startTime : 0;
    }
    result.watchdogEvents = services.evaluateWatchdog(inputs.watchdogRules, processes, inputs.guardedRules,
                                                      inputs.protectCritical, sampledAt);
    result.thermalBattery = services.sampleThermalBattery();
    // The RAM app's status file is read once: the summary takes the status the pass shows.
    static_assert(siblingStatusMaxAgeSeconds == ZorvSuiteTelemetryBus::summaryMaxAgeSeconds);
    result.ramStatus = services.readRAMStatus(sampledAt, siblingStatusMaxAgeSeconds);
    result.virtualMemorySummary = services.summarizeVirtualMemory(sampledAt, result.ramStatus, memory);
    result.pulseStatus = services.readPulseStatus(sampledAt, siblingStatusMaxAgeSeconds);
    for (const ZorvSuiteApp app : {ZorvSuiteApp::zorvRAM, ZorvSuiteApp::zorvPulse}) {
        if (services.isSuiteAppInstalled(app)) {
            result.installedSuiteApps.insert(app);
        }
    }

    ZorvKillLiveStatus status;
    status.timestamp = sampledAt;
    status.senderPID = services.ownPID();
    status.totalProcessCount = static_cast<std::int64_t>(processes.size());
    status.unresponsiveCount = result.snapshot.unresponsiveCount;
    status.problematicCount = result.snapshot.problematicCount;
    for (const auto& process : processes) {
        if (status.unresponsiveAppNames.size() == liveStatusMaxUnresponsiveNames) {
            break;
        }
        if (process.healthState == ProcessHealthState::notResponding) {
            status.unresponsiveAppNames.push_back(process.name);
        }
    }
    status.memoryLeakCount = static_cast<std::int64_t>(result.leakAlerts.size());
    status.autoFrozenPIDs = inputs.autoFrozenPIDs;
    status.activeFocusProfileName = inputs.activeFocusProfileName;
    status.reclaimedFocusBytes = inputs.reclaimedFocusBytes;
    status.listeningPortCount = inputs.listeningPortCount;
    services.publishKillStatus(status);
    return result;
}

void KillStudioViewModel::refreshNow(Completion completion) {
    // The refresh runs on value copies; the services object stays alive with the job.
    auto job = [services = services_, inputs = refreshInputs(), executor = &executor_,
                self = QPointer<KillStudioViewModel>(this), completion = std::move(completion)]() mutable {
        std::optional<KillStudioRefreshResult> result;
        std::string failure;
        try {
            result = runRefresh(*services, inputs);
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "unknown error";
        }
        executor->onMain([self, result = std::move(result), failure = std::move(failure),
                          completion = std::move(completion)]() mutable {
            if (!self) {
                return;
            }
            // A failed pass publishes nothing at all, so the screens never show half of one.
            if (result) {
                self->publish(std::move(*result));
            } else {
                self->services_->log(ZorvLogLevel::warn, "Refresh failed: " + failure);
            }
            if (completion) {
                completion();
            }
        });
    };
    executor_.background(WorkPool::refresh, std::move(job));
}

void KillStudioViewModel::publish(KillStudioRefreshResult&& result) {
    struct Publishing {
        bool& flag;
        ~Publishing() { flag = false; }
    };
    {
        publishingRefresh_ = true;
        const Publishing publishing{publishingRefresh_};
        publishResults(std::move(result));
    }
    emit refreshPublished();
}

void KillStudioViewModel::publishResults(KillStudioRefreshResult&& result) {
    // The pass's values move in: a copy of every process entry cost the GUI thread more than the rest
    // of the publish together.
    snapshot.set(std::move(result.snapshot));
    thermalBattery.set(result.thermalBattery);
    memoryLeakAlerts.set(std::map<std::int32_t, MemoryLeakAlert>(result.leakAlerts.begin(), result.leakAlerts.end()));
    virtualMemorySummary.set(std::move(result.virtualMemorySummary));
    suiteRAMStatus.set(std::move(result.ramStatus));
    suitePulseStatus.set(std::move(result.pulseStatus));
    installedSuiteApps.set(std::move(result.installedSuiteApps));
    if (result.usageReport) {
        analyticsReport.set(std::move(*result.usageReport));
    }
    if (!result.watchdogEvents.empty()) {
        handleWatchdogEvents(result.watchdogEvents);
    }
    pruneTicksLeftBehind();
    recordGuardRuleExecutables();
    if (selectedPID()) {
        const std::int32_t pid = *selectedPID();
        const auto& processes = snapshot().processes;
        if (std::none_of(processes.begin(), processes.end(), [pid](const ProcessEntry& p) { return p.pid == pid; })) {
            selectedPID.set(std::nullopt);
            selectedDetail.set(std::nullopt);
        }
    }
}

void KillStudioViewModel::handleWatchdogEvents(const std::vector<WatchdogTriggerEvent>& events) {
    for (const auto& event : events) {
        std::vector<WatchdogTriggerEvent> recent = recentWatchdogEvents();
        recent.insert(recent.begin(), event);
        if (recent.size() > maxRecentWatchdogEvents) {
            recent.resize(maxRecentWatchdogEvents);
        }
        recentWatchdogEvents.set(std::move(recent));

        notificationDispatcher_->postProcessAlert("ZorvKill \u2022 " + presetDisplayName(event.rule.name, language()),
                                                  event.summary, event.process.pid, event.process.startTime,
                                                  settings().enableDesktopNotifications);
        switch (event.rule.action) {
        case WatchdogResponseAction::notifyOnly:
            showToast(event.summary, true);
            break;
        case WatchdogResponseAction::throttleLowPriority:
            performAction(KillAction::throttleLowPriority, event.process, false);
            break;
        case WatchdogResponseAction::suspendProcess:
            performAction(KillAction::suspend, event.process, false);
            break;
        case WatchdogResponseAction::forceKillTree:
            performAction(KillAction::killTree, event.process, false);
            break;
        }
    }
}

// MARK: process actions

void KillStudioViewModel::performAction(KillAction action, const ProcessEntry& process, bool bypassUserGuard,
                                        Completion done) {
    performActionThrough(action, process, bypassUserGuard, false, std::move(done));
}

void KillStudioViewModel::performActionThrough(KillAction action, const ProcessEntry& process, bool bypassUserGuard,
                                               bool throughAdministrator, Completion done, ActionReport report) {
    PausedProcessLedger& ledger = services_->pausedProcesses();
    if (action == KillAction::suspend && process.startTime != 0) {
        // On record before the signal goes out, so a quit or a crash while it is paused continues it.
        ledger.note(process.pid, process.startTime);
    }
    auto job = [services = services_, store = store_, executor = &executor_, self = QPointer<KillStudioViewModel>(this),
                request = PendingProcessAction{process, action}, allProcesses = snapshot().processes,
                protect = settings().protectCriticalSystemProcesses, bypassUserGuard, language = language(),
                throughAdministrator, done = std::move(done), report = std::move(report)]() mutable {
        KillOperationResult result;
        try {
            // The guard list as the file holds it now, as the tool reads it: a rule the tool just added,
            // or a file that just turned unreadable, counts for this very act.
            store->reload();
            const auto guards = store->snapshot().guardedRules;
            // While the guard list cannot be read, nothing it might protect is acted on.
            const auto guardProblem =
                bypassUserGuard ? std::nullopt : ProcessActionBatch::guardListRefusal(*store, request.action);
            result = actOn(*services, request, allProcesses, {guards, guardProblem, protect, bypassUserGuard},
                           throughAdministrator, language);
        } catch (const std::exception& error) {
            result = failedResult(request, error.what());
        }
        store->appendLog(ProcessActionBatch::logEntryFor(request.process, request.action, result));
        executor->onMain([self, request, result, done, report] {
            if (self) {
                self->notePauseOutcome(request, result);
                self->handleActionResult(request, result, report);
                if (done) {
                    done();
                }
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

void KillStudioViewModel::performActions(KillAction action, std::vector<ProcessEntry> targets) {
    if (targets.size() == 1) {
        performAction(action, targets.front(), false);
        return;
    }
    if (action == KillAction::suspend) {
        for (const auto& target : targets) {
            if (target.startTime != 0) {
                services_->pausedProcesses().note(target.pid, target.startTime);
            }
        }
    }
    auto job = [services = services_, store = store_, executor = &executor_, self = QPointer<KillStudioViewModel>(this),
                action, targets = std::move(targets), allProcesses = snapshot().processes,
                protect = settings().protectCriticalSystemProcesses, language = language()] {
        ActRules rules{{}, std::nullopt, protect, false};
        try {
            store->reload();
            rules.guards = store->snapshot().guardedRules;
            rules.guardProblem = ProcessActionBatch::guardListRefusal(*store, action);
        } catch (const std::exception& error) {
            rules.guardProblem = error.what();
        }
        // One entry per target with what finally became of it, written in one change; a target that
        // had ended on its own before the act reached it goes into none.
        std::vector<PendingProcessAction> requests;
        for (const auto& target : targets) {
            requests.push_back({target, action});
        }
        auto batch = ProcessActionBatch::run(action, targets, allProcesses, *store, [&](ProcessEntry& target) {
            PendingProcessAction request{target, action};
            KillOperationResult result;
            try {
                result = actOn(*services, request, allProcesses, rules, false, language);
            } catch (const std::exception& error) {
                result = failedResult(request, error.what());
            }
            target = request.process;
            return result;
        });
        // Told in the order the targets were chosen: the batch keeps that order among those it tried
        // and among those that had ended, and each is the target of the same id and start time.
        std::vector<KillOperationResult> results;
        auto tried = batch.attempts.begin();
        auto ended = batch.ended.begin();
        for (auto& request : requests) {
            const auto isRequest = [&](const ProcessActionAttempt& attempt) {
                return attempt.process.pid == request.process.pid &&
                       attempt.process.startTime == request.process.startTime;
            };
            auto& next = tried != batch.attempts.end() && isRequest(*tried) ? tried : ended;
            request.process = next->process;
            results.push_back(std::move(next->result));
            ++next;
        }
        executor->onMain([self, requests = std::move(requests), results = std::move(results)] {
            if (!self) {
                return;
            }
            for (std::size_t index = 0; index < requests.size(); ++index) {
                self->notePauseOutcome(requests[index], results[index]);
                self->handleActionResult(requests[index], results[index]);
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

void KillStudioViewModel::notePauseOutcome(const PendingProcessAction& request, const KillOperationResult& result) {
    PausedProcessLedger& ledger = services_->pausedProcesses();
    const bool pausedNow = request.action == KillAction::suspend && result.succeeded;
    // A quit continues a paused process so it can end: it no longer stays paused by this app either.
    const bool runsAgain = (request.action == KillAction::resume ||
                            (request.action == KillAction::gracefulQuit && request.process.isStopped())) &&
                           result.succeeded;
    if ((request.action == KillAction::suspend && !pausedNow) || runsAgain) {
        // Nothing of it stays paused by this app: off the record (only while it is still this process).
        ledger.forget(request.process.pid, request.process.startTime);
    }
}

void KillStudioViewModel::handleActionResult(const PendingProcessAction& request, const KillOperationResult& result,
                                             const ActionReport& report) {
    reloadPersistedState();
    const std::string action(rawValue(request.action));
    const std::string target = request.process.name;
    const std::string pid = std::to_string(request.process.pid);
    if (!result.succeeded && result.requiresAdminPrivilege && request.action != KillAction::adminForceKill) {
        pendingAdminEscalation.set(request);
        services_->log(ZorvLogLevel::warn,
                       "Action " + action + " on PID " + pid + " (" + target + ") requires admin privileges");
    } else {
        if (!report) {
            showToast(result.message, !result.succeeded);
        }
        if (result.succeeded) {
            services_->log(ZorvLogLevel::info, "Action " + action + " succeeded on " + target + " (PID " + pid +
                                                   ", affected " + std::to_string(result.affectedPIDs.size()) + ")");
        } else {
            services_->log(ZorvLogLevel::warn,
                           "Action " + action + " failed on " + target + " (PID " + pid + "): " + result.message +
                               (result.systemDetail.empty() ? std::string() : " [" + result.systemDetail + "]"));
        }
    }
    if (report) {
        report(result);
    }
    QPointer<KillStudioViewModel> self(this);
    executor_.after(refreshAfterActionDelay, [self] {
        if (self) {
            self->refreshNow();
        }
    });
}

// MARK: preferences, toasts and window visibility

void KillStudioViewModel::showToast(const std::string& message, bool isError) {
    toastDismissal_.cancel();
    toastMessage.set(message);
    toastIsError.set(isError);
    QPointer<KillStudioViewModel> self(this);
    toastDismissal_ = executor_.after(toastDuration, [self] {
        if (self) {
            self->toastMessage.set(std::nullopt);
        }
    });
}

void KillStudioViewModel::setLanguage(ZorvLanguage newLanguage) {
    language.set(newLanguage);
    services_->setCurrentLanguage(newLanguage);
}

void KillStudioViewModel::toggleLanguage() {
    setLanguage(language() == ZorvLanguage::tr ? ZorvLanguage::en : ZorvLanguage::tr);
}

void KillStudioViewModel::toggleLaunchAtLogin() {
    const bool wanted = !launchAtLogin();
    if (!services_->setLaunchAtLogin(wanted)) {
        showToast(t("Could not update the launch-at-login autostart entry", "Oturum açılış ayarı güncellenemedi"),
                  true);
        return;
    }
    launchAtLogin.set(wanted);
    showToast(wanted ? t("Launch at login enabled", "Oturum açılışında başlatma açıldı")
                     : t("Launch at login disabled", "Oturum açılışında başlatma kapatıldı"),
              false);
}

void KillStudioViewModel::requestAccessibilityPermission() {
    // On X11 reaching the display is the permission: nothing prompts and no settings page opens, but
    // the steps stay the same so another desktop can fill them in. The toast says what holds, not what
    // was asked for.
    const bool granted = services_->isAccessibilityGranted(true);
    services_->openAccessibilitySettings();
    if (granted) {
        showToast(t("'Not Responding' detection is active: the X display answers the hung-window check.",
                    "'Yanıt Vermiyor' tespiti aktif: X ekranı donmuş pencere denetimine yanıt veriyor."),
                  false);
        return;
    }
    showToast(t("'Not Responding' detection needs an X display (X11 or XWayland); this session has none.",
                "'Yanıt Vermiyor' tespiti bir X ekranı (X11 veya XWayland) gerektirir; bu oturumda yok."),
              true);
}

void KillStudioViewModel::setStudioWindowVisible(bool visible) {
    if (isStudioWindowVisible() == visible) {
        return;
    }
    isStudioWindowVisible.set(visible);
    if (visible) {
        QPointer<KillStudioViewModel> self(this);
        executor_.onMain([self] {
            if (self) {
                self->refreshNow();
            }
        });
    }
}

void KillStudioViewModel::setStudioWindowCovered(bool covered) {
    if (studioWindowCovered_ == covered) {
        return;
    }
    studioWindowCovered_ = covered;
    // The loop may be waiting out a hidden window's long pause: it starts again from a pass now.
    if (!covered && isStudioWindowVisible()) {
        startPolling();
    }
}

std::string KillStudioViewModel::t(std::string_view en, std::string_view trText) const {
    return zorvText(en, trText, {}, language());
}

// MARK: process lists

std::vector<ProcessEntry> KillStudioViewModel::filteredProcesses() const {
    return ProcessListRules::filteredProcesses(
        snapshot().processes, {selectedTab(), quickFilter(), searchQuery(), sortMode()}, &listedNameKeys_);
}

std::vector<std::uint32_t> KillStudioViewModel::filteredPositions() const {
    return ProcessListRules::filteredPositions(
        snapshot().processes, {selectedTab(), quickFilter(), searchQuery(), sortMode()}, &listedNameKeys_);
}

std::vector<ProcessEntry> KillStudioViewModel::hudFilteredProcesses() const {
    return ProcessListRules::hudFilteredProcesses(snapshot().processes, hudSearchQuery());
}

std::vector<ProcessEntry> KillStudioViewModel::problematicProcesses() const {
    return ProcessListRules::problematicProcesses(snapshot().processes);
}

std::vector<ProcessEntry> KillStudioViewModel::runningAppsForQuickAccess() const {
    return ProcessListRules::runningAppsForQuickAccess(snapshot().processes);
}

} // namespace zorv::app
