/*
 * Declares the object through which the studio view model reaches the machine, with its core
 * services held as members so that what they learn in one pass is there for the next. Data moves
 * by argument: readMemory's figures go into captureSnapshot and summarizeVirtualMemory, and
 * process lists go from the caller into the leak, watchdog, report, action and scan calls. The
 * usage history is shared with whoever supplied it, and the two suite buses are only referred to.
 * The accessors near the end hand out the same service instances, so other screens work on the
 * same state.
 */
#pragma once

#include "ZorvKillApp/Services/KillStudioSystemDesktop.hpp"
#include "ZorvKillApp/ViewModels/KillStudioServices.hpp"
#include "ZorvKillCore/Services/CrashAutopsyService.hpp"
#include "ZorvKillCore/Services/MemoryLeakDetectorService.hpp"
#include "ZorvKillCore/Services/PortAndLockScannerService.hpp"
#include "ZorvKillCore/Services/ProcessActionService.hpp"
#include "ZorvKillCore/Services/ProcessInspectorService.hpp"
#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"
#include "ZorvKillCore/Services/StartupItemsService.hpp"
#include "ZorvKillCore/Services/ThermalAndBatteryService.hpp"
#include "ZorvKillCore/Services/WatchdogRuleEngine.hpp"
#include "ZorvKit/System/ZorvGlobalHotkeyManager.hpp"
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"
#include "ZorvKit/System/ZorvSuiteTelemetryBus.hpp"
#include "ZorvKit/Utilities/ZorvAppLogger.hpp"

#include <memory>

namespace zorv::app {

// The studio view model's services on this machine: the core services the command-line tool uses
// too, the suite buses, the kit's hot keys and log. Made on the GUI thread (the hot-key manager
// installs its handler there); the refresh steps may run on any thread, each core service guarding
// its own state.
class KillStudioSystemServices : public KillStudioServices {
public:
    // The two buses default to the process-wide ones; tests hand their own (a private root). `appFamily`
    // is the process the lock scans and unlocks take for this app (tests name another): its own and its
    // descendants' holds are never listed, and unlocking spares only what started it (the app's process
    // group and session are the desktop's).
    KillStudioSystemServices(
        std::shared_ptr<ResourceUsageHistoryStore> usageHistoryStore,
        ZorvSuiteTelemetryBus& telemetryBus = ZorvSuiteTelemetryBus::shared(),
        ZorvSuiteCommandBus& commandBus = ZorvSuiteCommandBus::shared(),
        OwnProcessFamily appFamily = OwnProcessFamily::current(OwnProcessFamily::Reach::ancestors));

    // One reading can serve a whole pass: captureSnapshot and summarizeVirtualMemory take the
    // figures as an argument.
    platform::host::MemoryFigures readMemory() override;
    ProcessSnapshot captureSnapshot(double runawayCPUThreshold, const platform::host::MemoryFigures& memory,
                                    ZorvLanguage language) override;
    void recordUsage(const ProcessSnapshot& snapshot) override;
    // `referenceDate` is given by the caller; this layer does not put the current time in its
    // place.
    ResourceUsageReport buildUsageReport(UsageTimeRange range, UsageMetricFocus focus,
                                         const std::vector<ProcessEntry>& processes, Date referenceDate) override;
    // Call it with successive lists and rising times, since the thresholds concern growth in bytes
    // over a span of seconds, which a single list cannot show.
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
    // Both the present time and the age limit are the caller's, so several reads in a pass can be
    // measured from one instant. The result is empty when the bus has no status to give.
    std::optional<ZorvRAMLiveStatus> readRAMStatus(Date now, double maxAgeSeconds) override;
    std::optional<ZorvPulseLiveStatus> readPulseStatus(Date now, double maxAgeSeconds) override;
    void publishKillStatus(const ZorvKillLiveStatus& status) override;
    Date now() override;
    std::int32_t ownPID() override;
    // `allProcesses` and `guardedRules` are the caller's copies; an action is judged by the rules
    // handed in, not by rules looked up here.
    KillOperationResult executeAction(KillAction action, const ProcessEntry& target,
                                      const std::vector<ProcessEntry>& allProcesses, bool protectCritical,
                                      const std::vector<GuardedAppRule>& guardedRules, bool bypassUserGuard) override;
    KillOperationResult restorePriorityAsAdministrator(const ProcessEntry& target,
                                                       const std::vector<ProcessEntry>& allProcesses,
                                                       bool protectCritical,
                                                       const std::vector<GuardedAppRule>& guardedRules) override;
    // Empty for an id below 1 and for a process that is not found, so a caller has to expect a
    // process to vanish between two looks.
    std::optional<ProcessEntry> readProcess(std::int32_t pid) override;
    std::optional<double> processAgeSeconds(std::int32_t pid) override;
    // The system reuses process ids, so an id alone does not prove it is still the same process;
    // the start time beside it does tell two holders of one id apart.
    std::optional<std::uint64_t> processStartTime(std::int32_t pid) override;

    ShellProcessRestart restartShellProcess(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                            bool protectCritical,
                                            const std::vector<GuardedAppRule>& guardedRules) override;
    ProcessInspectionDetail inspectProcess(const ProcessEntry& process,
                                           const std::vector<ProcessEntry>& allProcesses) override;
    // Takes no process list, unlike the scans: it captures its own table at the start, because an
    // older one could name the wrong holder for a reused id.
    UnlockResult unlock(const UnlockRequest& request, std::shared_ptr<KillHistoryAndGuardStore> store) override;
    std::error_code whyUnresolved(const std::string& path) override;
    // Gives the resolved path, or nothing both when the path cannot be resolved and when no item
    // is there. whyUnresolved is the follow-up for the first case.
    std::optional<std::string> existingPath(const std::string& path) override;
    PortScan scanListeningPorts(const std::vector<ProcessEntry>& knownProcesses) override;
    std::vector<FileLockOwnerEntry> scanFileLocks(const std::string& path,
                                                  const std::vector<ProcessEntry>& knownProcesses) override;
    std::vector<CrashAutopsyReport> scanCrashReports(int limit) override;
    std::string readCrashReportPreview(const std::string& path, std::int64_t maxBytes) override;
    bool trashCrashReport(const std::string& path) override;
    std::vector<StartupItem> loadStartupItems(bool includeBTM) override;
    std::vector<StartupItem> loadStartupItemsDeep(std::string& shortfall) override;
    // The string is either the file's text or a localized message that it could not be read; the
    // return value does not say which.
    std::string readStartupFilePreview(const std::string& path) override;
    StartupToggleResult setStartupItemEnabled(bool enabled, const StartupItem& item) override;
    StartupToggleResult addLoginApp(const std::filesystem::path& application) override;
    StartupToggleResult moveStartupItemToTrash(const StartupItem& item) override;
    StartupToggleResult launchStartupItem(const StartupItem& item) override;
    void clearUsageHistory() override;

    // The same object as systemDesktop(), seen through the interface that lacks setPanels. Panels
    // installed there are therefore the ones used by calls made here.
    KillStudioDesktop& desktop() override { return desktop_; }
    // The app installs its file panels and clipboard here.
    KillStudioSystemDesktop& systemDesktop() { return desktop_; }
    std::int64_t physicalMemoryBytes() override;
    ZorvLanguage currentLanguage() override;
    void setCurrentLanguage(ZorvLanguage language) override;
    bool isLaunchAtLoginEnabled() override;
    bool setLaunchAtLogin(bool enabled) override;
    bool isAccessibilityGranted(bool prompt) override;
    void openAccessibilitySettings() override;
    // An empty result means no registration id was obtained, so the hot key must not be taken as
    // active.
    std::optional<std::uint32_t> registerHotkey(const ZorvHotkeyDescriptor& descriptor, Handler action) override;
    // Keep the returned subscription for as long as the changes are wanted, as dropping it ends
    // the observation. It is null when the bus gave no observation; the same holds for
    // listenForSuiteCommands and observeTelemetryUpdates.
    std::unique_ptr<Subscription> observeDataChanged(Handler handler) override;
    void log(ZorvLogLevel level, const std::string& message) override;
    std::unique_ptr<Subscription> listenForSuiteCommands(SuiteCommandHandler handler) override;
    std::unique_ptr<Subscription> observeTelemetryUpdates(Handler handler) override;
    ZorvSuiteCommandResult executeSuiteCommand(const SuiteCommandRequest& request) override;
    // Returns only a bool; use executeSuiteCommand when the outcome of the command matters or a
    // timeout has to apply.
    bool sendSuiteCommand(const SuiteCommandRequest& request) override;
    bool isSuiteAppInstalled(ZorvSuiteApp app) override;
    // Belongs to the platform layer, not to this object, unlike the desktop and the ledger below.
    platform::Notifications& notifications() override { return platform::Notifications::system(); }
    // Hands out a share, so a holder may keep the desktop beyond the life of this object.
    std::shared_ptr<AutoFreezeDesktop> autoFreezeDesktop() override { return autoFreezeDesktop_; }
    // A plain reference to a member, valid only while this object lives.
    PausedProcessLedger& pausedProcesses() override { return pausedProcesses_; }

    // The services the other screens' operations use.
    const ProcessInspectorService& inspectorService() const { return inspectorService_; }
    const StartupItemsService& startupService() const { return startupService_; }
    // Carries the `appFamily` given at construction; a scanner made elsewhere would need the same
    // family to treat the app's own processes alike.
    const PortAndLockScannerService& portAndLockService() const { return portAndLockService_; }
    const CrashAutopsyService& crashAutopsyService() const { return crashAutopsyService_; }
    // Copy the pointer to keep the store alive; the reference itself ends with this object.
    const std::shared_ptr<ResourceUsageHistoryStore>& usageHistoryStore() const { return usageHistoryStore_; }

private:
    // Made in this order.
    ProcessSnapshotService snapshotService_;
    // Carries out executeAction and restorePriorityAsAdministrator, and through the former the
    // steps of a shell restart.
    ProcessActionService actionService_;
    ProcessInspectorService inspectorService_;
    StartupItemsService startupService_;
    PortAndLockScannerService portAndLockService_;
    // The const fixes the pointer and not the store, which recordUsage and clearUsageHistory still
    // change. Other holders of the store see those changes.
    const std::shared_ptr<ResourceUsageHistoryStore> usageHistoryStore_;
    MemoryLeakDetectorService leakDetector_;
    // Made with the view model's cooldown and kept for all passes.
    WatchdogRuleEngine watchdogEngine_;
    CrashAutopsyService crashAutopsyService_;
    ThermalAndBatteryService thermalBatteryService_;
    ZorvAppLogger logger_;
    ZorvGlobalHotkeyManager hotkeyManager_;
    // References, so this object neither owns nor ends the buses, and a bus handed in by a test
    // has to be destroyed after it.
    ZorvSuiteTelemetryBus& telemetryBus_;
    ZorvSuiteCommandBus& commandBus_;
    // Its destructor joins the runs of xdg-open still going, so destroying this object can wait on
    // them. Members go in reverse order, so the services, logger and hot keys declared above still
    // exist during that wait.
    KillStudioSystemDesktop desktop_;
    // Made here and not in the constructor's list, once for each services object;
    // autoFreezeDesktop() then shares this one instance.
    std::shared_ptr<AutoFreezeDesktop> autoFreezeDesktop_ = makeAutoFreezeSystemDesktop();
    PausedProcessLedger pausedProcesses_;
    // The kernel's memory figures, read at every pass through a file kept open.
    platform::host::MemoryReader memoryReader_;
};

} // namespace zorv::app
