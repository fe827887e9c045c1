#pragma once

#include "ZorvKillApp/Services/AutoFreezeDesktop.hpp"
#include "ZorvKillApp/Services/PausedProcessLedger.hpp"
#include "ZorvKillApp/ViewModels/KillStudioDesktop.hpp"
#include "ZorvKillApp/ViewModels/ProcessIdentity.hpp"
#include "ZorvKillCore/Models/CrashAutopsyReport.hpp"
#include "ZorvKillCore/Models/FileLockOwnerEntry.hpp"
#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Models/KillAction.hpp"
#include "ZorvKillCore/Models/ListeningPortEntry.hpp"
#include "ZorvKillCore/Models/MemoryLeakAlert.hpp"
#include "ZorvKillCore/Models/ProcessInspectionDetail.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Models/StartupItem.hpp"
#include "ZorvKillCore/Models/StartupToggleResult.hpp"
#include "ZorvKillCore/Models/ThermalBatterySnapshot.hpp"
#include "ZorvKillCore/Models/UsageReportRecords.hpp"
#include "ZorvKillCore/Models/WatchdogRecords.hpp"
#include "ZorvKillCore/Services/PortAndLockScannerService.hpp"
#include "ZorvKillCore/Services/ProcessActionBatch.hpp"
#include "ZorvKillCore/Services/ShellProcessRestarter.hpp"
#include "ZorvKillCore/Services/UnlockRefusal.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvHotkeyDescriptor.hpp"
#include "ZorvKit/System/ZorvKillLiveStatus.hpp"
#include "ZorvKit/System/ZorvPulseLiveStatus.hpp"
#include "ZorvKit/System/ZorvRAMLiveStatus.hpp"
#include "ZorvKit/System/ZorvSuiteApp.hpp"
#include "ZorvKit/System/ZorvSuiteCommandEnvelope.hpp"
#include "ZorvKit/System/ZorvSuiteCommandKind.hpp"
#include "ZorvKit/System/ZorvSuiteCommandResult.hpp"
#include "ZorvKit/System/ZorvVirtualMemorySummary.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKit/Utilities/ZorvLogEntry.hpp"
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/Notifications.hpp"
#include "ZorvPlatform/SystemFolders.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorv::app {

// Everything the studio view model reaches outside itself: the core services it owns, the suite
// buses, the hot keys, the log and the desktop's settings. The running app uses
// `KillStudioSystemServices`; tests give fakes, so the view model runs headless on a virtual clock.
//
// The refresh steps are called on the refresh pool, one refresh at a time or overlapping, with value
// copies: they must be safe from any thread (the core services hold their own locks). Everything else
// is called on the GUI thread.
class KillStudioServices {
public:
    // Held while a listener or observer lasts; released, it stops.
    class Subscription {
    public:
        virtual ~Subscription() = default;
    };
    using Handler = std::function<void()>;
    using LeakAlerts = std::unordered_map<std::int32_t, MemoryLeakAlert>;

    virtual ~KillStudioServices() = default;

    // Refresh steps (any thread).
    // The machine's memory, read once a pass and handed to the snapshot and the summary.
    virtual platform::host::MemoryFigures readMemory() = 0;
    // The pass names apps and gives reasons in `language`, the interface's.
    virtual ProcessSnapshot captureSnapshot(double runawayCPUThreshold, const platform::host::MemoryFigures& memory,
                                            ZorvLanguage language) = 0;
    virtual void recordUsage(const ProcessSnapshot& snapshot) = 0;
    virtual ResourceUsageReport buildUsageReport(UsageTimeRange range, UsageMetricFocus focus,
                                                 const std::vector<ProcessEntry>& processes, Date referenceDate) = 0;
    virtual LeakAlerts detectLeaks(const std::vector<ProcessEntry>& processes, Date at, std::int64_t minimumGrowthBytes,
                                   double minimumSpanSeconds) = 0;
    virtual std::vector<WatchdogTriggerEvent> evaluateWatchdog(const std::vector<WatchdogRule>& rules,
                                                               const std::vector<ProcessEntry>& processes,
                                                               const std::vector<GuardedAppRule>& guardedRules,
                                                               bool protectCritical, Date at) = 0;
    virtual ThermalBatterySnapshot sampleThermalBattery() = 0;
    virtual ZorvVirtualMemorySummary readVirtualMemorySummary(Date now) = 0;
    // The same with the RAM app's status the caller read for `now`, fresh for the summary's 18 s, and
    // the machine's memory the pass read.
    virtual ZorvVirtualMemorySummary summarizeVirtualMemory(Date now, const std::optional<ZorvRAMLiveStatus>& ramStatus,
                                                            const platform::host::MemoryFigures& memory) = 0;
    virtual std::optional<ZorvRAMLiveStatus> readRAMStatus(Date now, double maxAgeSeconds) = 0;
    virtual std::optional<ZorvPulseLiveStatus> readPulseStatus(Date now, double maxAgeSeconds) = 0;
    virtual void publishKillStatus(const ZorvKillLiveStatus& status) = 0;
    // The wall clock, read afresh.
    virtual Date now() = 0;
    virtual std::int32_t ownPID() = 0;

    // A process action (blocking pool): the shared action service with the protection rules.
    virtual KillOperationResult executeAction(KillAction action, const ProcessEntry& target,
                                              const std::vector<ProcessEntry>& allProcesses, bool protectCritical,
                                              const std::vector<GuardedAppRule>& guardedRules,
                                              bool bypassUserGuard) = 0;
    // Raises the process tree back to normal CPU priority through the administrator prompt (blocking pool,
    // for as long as the dialog is open), after the same protection rules.
    virtual KillOperationResult restorePriorityAsAdministrator(const ProcessEntry& target,
                                                               const std::vector<ProcessEntry>& allProcesses,
                                                               bool protectCritical,
                                                               const std::vector<GuardedAppRule>& guardedRules) = 0;
    // A fresh reading of one process (blocking pool): named and marked as the snapshot names and marks
    // its processes (critical, own process, owner), with its start time; none when no process has the
    // id. Every act checks its process against this just before it runs.
    virtual std::optional<ProcessEntry> readProcess(std::int32_t pid) = 0;
    // How many seconds ago the process with that id started (blocking pool); none when there is none.
    virtual std::optional<double> processAgeSeconds(std::int32_t pid) = 0;
    // When the process with that id started (clock ticks after boot); none when there is none. One
    // small read: safe on the GUI thread.
    virtual std::optional<std::uint64_t> processStartTime(std::int32_t pid) = 0;

    // Restarts a shell process of the desktop (blocking pool): asks it to quit, ends it after a grace period, waits
    // for the session to start it again and otherwise starts it from the command line it had. Every signal goes
    // through `executeAction` with the guard list honoured and the start time checked.
    virtual ShellProcessRestart restartShellProcess(const ProcessEntry& target,
                                                    const std::vector<ProcessEntry>& allProcesses, bool protectCritical,
                                                    const std::vector<GuardedAppRule>& guardedRules) = 0;

    // The screens' scans and changes (blocking pool unless said otherwise): the core services the
    // command-line tool uses too.
    // The inspector's slow part, with the diagnostic reports of the last 15 minutes read afresh.
    virtual ProcessInspectionDetail inspectProcess(const ProcessEntry& process,
                                                   const std::vector<ProcessEntry>& allProcesses) = 0;
    // The tool's unlock (`ProcessActionBatch::unlock`), for the unlocker's rows, the file manager and
    // the bus: the process table read first, so a holder is the process that had its id before the look
    // for holders began, then each path resolved as the kernel resolves it and refused when it leads
    // nowhere or when ending everything that holds it would take the system or the session down, and
    // the holders that may be ended force-killed, each once, with their kill-log entries in `store`.
    virtual UnlockResult unlock(const UnlockRequest& request, std::shared_ptr<KillHistoryAndGuardStore> store) = 0;
    // The path with its folder resolved as the kernel resolves it and its last name kept (see
    // `files::resolvedFolderPath`), when that item exists; none when it leads to nothing.
    virtual std::optional<std::string> existingPath(const std::string& path) = 0;
    // Why `path` leads to no item, as the kernel says; an empty code when it reaches one.
    virtual std::error_code whyUnresolved(const std::string& path) = 0;
    virtual PortScan scanListeningPorts(const std::vector<ProcessEntry>& knownProcesses) = 0;
    virtual std::vector<FileLockOwnerEntry> scanFileLocks(const std::string& path,
                                                          const std::vector<ProcessEntry>& knownProcesses) = 0;
    virtual std::vector<CrashAutopsyReport> scanCrashReports(int limit) = 0;
    // GUI thread: at most `maxBytes` of the report.
    virtual std::string readCrashReportPreview(const std::string& path, std::int64_t maxBytes) = 0;
    // GUI thread: true when the report was the user's own and went to the Trash.
    virtual bool trashCrashReport(const std::string& path) = 0;
    virtual std::vector<StartupItem> loadStartupItems(bool includeBTM) = 0;
    // The load with the deep scan; `shortfall` is what the scan could not read (root's crontab when the
    // administrator prompt was dismissed or failed), empty when it read everything.
    virtual std::vector<StartupItem> loadStartupItemsDeep(std::string& shortfall) = 0;
    // GUI thread: the item's file as text, or the service's unreadable-file message.
    virtual std::string readStartupFilePreview(const std::string& path) = 0;
    virtual StartupToggleResult setStartupItemEnabled(bool enabled, const StartupItem& item) = 0;
    virtual StartupToggleResult addLoginApp(const std::filesystem::path& application) = 0;
    virtual StartupToggleResult moveStartupItemToTrash(const StartupItem& item) = 0;
    // Starts the item now as its session or the machine would (an entry's Exec line, a unit through the service
    // manager, a machine's unit through the administrator prompt); the message says what happened.
    virtual StartupToggleResult launchStartupItem(const StartupItem& item) = 0;
    // GUI thread: erases the recorded usage history (the store takes its own lock).
    virtual void clearUsageHistory() = 0;

    // GUI thread.
    // File panels, clipboard, file manager and launchers.
    virtual KillStudioDesktop& desktop() = 0;
    virtual std::int64_t physicalMemoryBytes() = 0;
    virtual ZorvLanguage currentLanguage() = 0;
    virtual void setCurrentLanguage(ZorvLanguage language) = 0;
    virtual bool isLaunchAtLoginEnabled() = 0;
    virtual bool setLaunchAtLogin(bool enabled) = 0;
    virtual bool isAccessibilityGranted(bool prompt) = 0;
    virtual void openAccessibilitySettings() = 0;
    // None when the system refuses the combination (or no display offers hot keys).
    virtual std::optional<std::uint32_t> registerHotkey(const ZorvHotkeyDescriptor& descriptor, Handler action) = 0;
    // The command-line tool's data-changed announcement for this app.
    virtual std::unique_ptr<Subscription> observeDataChanged(Handler handler) = 0;
    // The app's own log, category "general".
    virtual void log(ZorvLogLevel level, const std::string& message) = 0;

    // Suite commands and the siblings' live status (the kit's command and telemetry buses).
    // One command for a sibling, with every argument of the command bus's `execute` and `send`.
    struct SuiteCommandRequest {
        ZorvSuiteCommandKind kind = ZorvSuiteCommandKind::ramSmartOffload;
        ZorvSuiteApp from = ZorvSuiteApp::zorvKill;
        ZorvSuiteApp to = ZorvSuiteApp::zorvKill;
        std::optional<std::int32_t> targetPID;
        std::optional<std::string> targetName;
        std::optional<std::string> payload;
        bool launchIfNeeded = false;
        bool bringToFront = false;
        std::vector<std::string> extraCLISearchDirectories; // `execute` only
        double timeoutSeconds = 0;                          // `execute` only
        bool operator==(const SuiteCommandRequest&) const = default;
    };
    using SuiteCommandHandler = std::function<void(const ZorvSuiteCommandEnvelope&)>;
    // GUI thread: the envelopes addressed to this app, handed to `handler` on the GUI thread; an
    // envelope written before listening began is picked up once shortly after.
    virtual std::unique_ptr<Subscription> listenForSuiteCommands(SuiteCommandHandler handler) = 0;
    // GUI thread: `handler` runs on the GUI thread for every sibling's telemetry announcement.
    virtual std::unique_ptr<Subscription> observeTelemetryUpdates(Handler handler) = 0;
    // Blocking pool: delivers the command and waits for the sibling (at most the request's time-out).
    virtual ZorvSuiteCommandResult executeSuiteCommand(const SuiteCommandRequest& request) = 0;
    // GUI thread: hands the command over without waiting; true when it was.
    virtual bool sendSuiteCommand(const SuiteCommandRequest& request) = 0;
    virtual bool isSuiteAppInstalled(ZorvSuiteApp app) = 0;
    // GUI thread: the desktop's notification server, for the view model's notification dispatcher.
    virtual platform::Notifications& notifications() = 0;
    // Automation (GUI thread): the desktop the auto-freeze coordinator watches, and the record of the
    // processes the app paused on its own (which also sends their stop and continue signals).
    virtual std::shared_ptr<AutoFreezeDesktop> autoFreezeDesktop() = 0;
    virtual PausedProcessLedger& pausedProcesses() = 0;
};

} // namespace zorv::app
