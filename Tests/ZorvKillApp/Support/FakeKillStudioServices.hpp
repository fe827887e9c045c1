#pragma once

#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Support/FakeAutoFreezeDesktop.hpp"
#include "ZorvKillApp/Support/FakeKillStudioDesktop.hpp"
#include "ZorvKillApp/Support/FakeNotifications.hpp"
#include "ZorvKillApp/ViewModels/KillStudioServices.hpp"

#include <map>
#include <set>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorv::testing {

// The studio view model's outside world for tests: every call is written to `journal` (shared with
// the test, so property announcements can go into the same list), and each answer is a field the
// test sets. Single-threaded, like the manual executor that drives it.
class FakeKillStudioServices final : public app::KillStudioServices {
public:
    std::vector<std::string> journal;

    ProcessSnapshot nextSnapshot;
    bool failCapture = false;                    // captureSnapshot throws
    std::optional<ZorvLanguage> captureLanguage; // the language the latest pass was asked in
    std::vector<WatchdogTriggerEvent> nextWatchdogEvents;
    LeakAlerts nextLeakAlerts;
    std::optional<ZorvRAMLiveStatus> ramStatus;
    Date clock = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
    std::int64_t physicalMemory = 17'179'869'184;
    ZorvLanguage language = ZorvLanguage::en;
    bool launchAtLogin = false;
    bool acceptLaunchAtLogin = true;
    bool refuseHotkeys = false;
    KillOperationResult actionResult;
    // Pause and resume actions signal their target for real (the test's own children only), and
    // answer as the signal went unless `actionResults` scripts the target.
    bool pauseForReal = false;
    // Answers by target pid, before `actionResult`.
    std::map<std::int32_t, KillOperationResult> actionResults;
    std::map<std::int32_t, ProcessInspectionDetail> details; // by pid; others get an empty detail
    // What each unlock answers, by the request's first path; any other request finds nothing to end
    // (one empty look per path). The requests, in order.
    std::map<std::string, UnlockResult> unlockResults;
    std::vector<UnlockRequest> unlockRequests;
    std::set<std::string> missingPaths; // paths that lead nowhere; every other one exists as given
    // Paths that lead nowhere for another reason than a missing item (ENOTDIR, ELOOP, …).
    std::map<std::string, std::errc> unresolvedPaths;
    std::vector<ListeningPortEntry> ports;
    int portsReadError = 0; // the scan's `readError`: ports then none
    std::vector<FileLockOwnerEntry> lockOwners;
    std::vector<std::string> lockScans; // paths scanned
    std::vector<CrashAutopsyReport> crashReports;
    bool trashAccepts = true;
    std::vector<std::string> trashedReports;
    std::vector<StartupItem> startupItems;
    std::vector<bool> startupScans; // the includeBTM flag of each load
    std::string deepScanShortfall;  // what the next deep scans report they could not read
    StartupToggleResult startupResult;
    std::vector<std::pair<bool, std::string>> startupToggles; // wanted state and item id
    std::vector<std::filesystem::path> addedLoginApps;
    std::vector<std::string> trashedStartupItems;
    std::vector<std::string> launchedStartupItems;               // item ids
    ShellProcessRestart shellRestart;                            // what the next restarts answer
    std::vector<std::vector<GuardedAppRule>> shellRestartGuards; // the guard list each restart was given
    StartupToggleResult launchResult{true, false, "Launched"};
    int usageHistoryClears = 0;
    std::vector<AppUsageSummary> usageApps; // the rows of every report built
    // When set, every report built is this one, for the range asked (its rows replace `usageApps`).
    std::optional<ResourceUsageReport> usageReport;
    std::vector<std::pair<UsageTimeRange, UsageMetricFocus>> usageReportRequests;
    FakeKillStudioDesktop desktopFake;

    std::vector<ZorvKillLiveStatus> publishedStatuses;
    std::vector<std::pair<KillAction, std::int32_t>> actions;
    // The priority restores through the administrator prompt, by pid, and what they answer.
    std::vector<std::int32_t> administratorRestores;
    KillOperationResult administratorRestoreResult;
    std::vector<bool> bypassFlags;                        // the guard-list bypass of each action
    std::vector<std::vector<GuardedAppRule>> guardsGiven; // the guard list each action was handed
    std::vector<std::uint64_t> actionStartTimes;          // the start time each action was to check
    // What a fresh reading of a process finds: these entries first, then `nextSnapshot`'s, else a bare
    // entry under the id (start time 0, named "PID <pid>"); none for the ids in `goneProcesses`. Ages in
    // seconds by pid; a process without one has run for a day.
    std::map<std::int32_t, ProcessEntry> liveProcesses;
    std::set<std::int32_t> goneProcesses;
    std::map<std::int32_t, double> processAges;
    std::vector<std::int32_t> freshReads;              // the ids read afresh, in order
    std::function<void(const ProcessEntry&)> onAction; // sees each action's target as it runs
    std::vector<Handler> hotkeyActions;
    Handler dataChanged;
    std::vector<std::pair<ZorvLogLevel, std::string>> logLines;

    platform::host::MemoryFigures readMemory() override;
    ProcessSnapshot captureSnapshot(double runawayCPUThreshold, const platform::host::MemoryFigures& memory,
                                    ZorvLanguage language) override;
    void recordUsage(const ProcessSnapshot& snapshot) override;
    ResourceUsageReport buildUsageReport(UsageTimeRange range, UsageMetricFocus focus,
                                         const std::vector<ProcessEntry>& processes, Date referenceDate) override;
    LeakAlerts detectLeaks(const std::vector<ProcessEntry>& processes, Date at, std::int64_t minimumGrowthBytes,
                           double minimumSpanSeconds) override;
    std::vector<WatchdogTriggerEvent> evaluateWatchdog(const std::vector<WatchdogRule>& rules,
                                                       const std::vector<ProcessEntry>& processes,
                                                       const std::vector<GuardedAppRule>& guardedRules,
                                                       bool protectCritical, Date at) override;
    ThermalBatterySnapshot sampleThermalBattery() override;
    ZorvVirtualMemorySummary readVirtualMemorySummary(Date now) override;
    ZorvVirtualMemorySummary summarizeVirtualMemory(Date now, const std::optional<ZorvRAMLiveStatus>& ramStatus,
                                                    const platform::host::MemoryFigures& memory) override;
    std::optional<ZorvRAMLiveStatus> readRAMStatus(Date now, double maxAgeSeconds) override;
    std::optional<ZorvPulseLiveStatus> readPulseStatus(Date now, double maxAgeSeconds) override;
    void publishKillStatus(const ZorvKillLiveStatus& status) override;
    Date now() override { return clock; }
    std::int32_t ownPID() override { return 4242; }
    KillOperationResult executeAction(KillAction action, const ProcessEntry& target,
                                      const std::vector<ProcessEntry>& allProcesses, bool protectCritical,
                                      const std::vector<GuardedAppRule>& guardedRules, bool bypassUserGuard) override;
    KillOperationResult restorePriorityAsAdministrator(const ProcessEntry& target,
                                                       const std::vector<ProcessEntry>& allProcesses,
                                                       bool protectCritical,
                                                       const std::vector<GuardedAppRule>& guardedRules) override;
    std::optional<ProcessEntry> readProcess(std::int32_t pid) override;
    std::optional<double> processAgeSeconds(std::int32_t pid) override;
    std::optional<std::uint64_t> processStartTime(std::int32_t pid) override;

    ProcessInspectionDetail inspectProcess(const ProcessEntry& process,
                                           const std::vector<ProcessEntry>& allProcesses) override;
    UnlockResult unlock(const UnlockRequest& request, std::shared_ptr<KillHistoryAndGuardStore> store) override;
    std::optional<std::string> existingPath(const std::string& path) override;
    std::error_code whyUnresolved(const std::string& path) override;
    PortScan scanListeningPorts(const std::vector<ProcessEntry>& knownProcesses) override;
    std::vector<FileLockOwnerEntry> scanFileLocks(const std::string& path,
                                                  const std::vector<ProcessEntry>& knownProcesses) override;
    std::vector<CrashAutopsyReport> scanCrashReports(int limit) override;
    std::string readCrashReportPreview(const std::string& path, std::int64_t maxBytes) override;
    bool trashCrashReport(const std::string& path) override;
    std::vector<StartupItem> loadStartupItems(bool includeBTM) override;
    ShellProcessRestart restartShellProcess(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                            bool protectCritical,
                                            const std::vector<GuardedAppRule>& guardedRules) override;
    std::vector<StartupItem> loadStartupItemsDeep(std::string& shortfall) override;
    std::string readStartupFilePreview(const std::string& path) override;
    StartupToggleResult setStartupItemEnabled(bool enabled, const StartupItem& item) override;
    StartupToggleResult addLoginApp(const std::filesystem::path& application) override;
    StartupToggleResult moveStartupItemToTrash(const StartupItem& item) override;
    StartupToggleResult launchStartupItem(const StartupItem& item) override;
    void clearUsageHistory() override;

    app::KillStudioDesktop& desktop() override { return desktopFake; }
    std::int64_t physicalMemoryBytes() override { return physicalMemory; }
    ZorvLanguage currentLanguage() override { return language; }
    void setCurrentLanguage(ZorvLanguage newLanguage) override;
    bool isLaunchAtLoginEnabled() override { return launchAtLogin; }
    bool setLaunchAtLogin(bool enabled) override;
    bool isAccessibilityGranted(bool prompt) override;
    void openAccessibilitySettings() override;
    std::optional<std::uint32_t> registerHotkey(const ZorvHotkeyDescriptor& descriptor, Handler action) override;
    std::unique_ptr<Subscription> observeDataChanged(Handler handler) override;
    void log(ZorvLogLevel level, const std::string& message) override;

    // Suite buses: the handlers the view model registered, the commands it sent and the answers.
    SuiteCommandHandler suiteCommandHandler;
    Handler telemetryUpdated;
    std::vector<SuiteCommandRequest> executedSuiteCommands;
    std::vector<SuiteCommandRequest> sentSuiteCommands;
    ZorvSuiteCommandResult suiteCommandResult;
    std::set<ZorvSuiteApp> installedSuiteApps;
    ZorvVirtualMemorySummary virtualMemorySummary; // what every summary read answers
    // What readMemory answers, and what the last snapshot and summary were given.
    platform::host::MemoryFigures memory{8LL << 30, 3LL << 30, 64LL << 20};
    std::optional<platform::host::MemoryFigures> memoryGivenToSnapshot;
    std::optional<platform::host::MemoryFigures> memoryGivenToSummary;
    std::unique_ptr<Subscription> listenForSuiteCommands(SuiteCommandHandler handler) override;
    std::unique_ptr<Subscription> observeTelemetryUpdates(Handler handler) override;
    ZorvSuiteCommandResult executeSuiteCommand(const SuiteCommandRequest& request) override;
    bool sendSuiteCommand(const SuiteCommandRequest& request) override;
    bool isSuiteAppInstalled(ZorvSuiteApp app) override { return installedSuiteApps.count(app) != 0; }

    FakeNotifications notificationServer;
    platform::Notifications& notifications() override { return notificationServer; }
    // Automation: a desktop the test sets, and a real record of paused processes (real signals, so
    // only the test's own children may be named) in a folder of its own.
    std::shared_ptr<FakeAutoFreezeDesktop> autoFreezeDesktopFake = std::make_shared<FakeAutoFreezeDesktop>();
    TemporaryFolder ledgerFolder;
    app::PausedProcessLedger ledger{ledgerFolder.path()};
    std::shared_ptr<app::AutoFreezeDesktop> autoFreezeDesktop() override { return autoFreezeDesktopFake; }
    app::PausedProcessLedger& pausedProcesses() override { return ledger; }

private:
    std::optional<ProcessEntry> liveEntry(std::int32_t pid) const;
};

} // namespace zorv::testing
