#pragma once

#include "ZorvKillApp/Services/AutoFreezeCoordinator.hpp"
#include "ZorvKillApp/Services/Executor.hpp"
#include "ZorvKillApp/Services/NotificationDispatcher.hpp"
#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"
#include "ZorvKillApp/ViewModels/KillStudioInstruments.hpp"
#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"
#include "ZorvKillApp/ViewModels/KillStudioServices.hpp"
#include "ZorvKillApp/ViewModels/ProcessIdentity.hpp"
#include "ZorvKillApp/ViewModels/Published.hpp"
#include "ZorvKillCore/Models/AutoFreezeAppRule.hpp"
#include "ZorvKillCore/Models/CrashAutopsyReport.hpp"
#include "ZorvKillCore/Models/FileLockOwnerEntry.hpp"
#include "ZorvKillCore/Models/FocusRecords.hpp"
#include "ZorvKillCore/Models/KillLogEntry.hpp"
#include "ZorvKillCore/Models/ListeningPortEntry.hpp"
#include "ZorvKillCore/Models/ProcessInspectionDetail.hpp"
#include "ZorvKillCore/Models/StartupItem.hpp"
#include "ZorvKillCore/Models/ZorvKillSettings.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/ProcessControl.hpp"

#include <QObject>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorv::app {

// A process and the action waiting on the user's answer (kill confirmation, administrator offer).
struct PendingProcessAction {
    ProcessEntry process;
    KillAction action = KillAction::forceKill;
    // The sidebar's restart of a shell process (the file manager, the panel) rather than the action alone.
    bool restartsShellProcess = false;
    bool operator==(const PendingProcessAction&) const = default;
};

// What one refresh reads on the GUI thread before it leaves it.
struct KillStudioRefreshInputs {
    double runawayCPUThreshold = 95;
    ZorvLanguage language = ZorvLanguage::en; // the interface's, for the names and reasons of the pass
    std::vector<WatchdogRule> watchdogRules;
    std::vector<GuardedAppRule> guardedRules;
    bool protectCritical = true;
    bool rebuildUsageReport = false;
    UsageTimeRange analyticsRange = UsageTimeRange::last24h;
    UsageMetricFocus analyticsFocus = UsageMetricFocus::cpu;
    std::vector<std::int32_t> autoFrozenPIDs;
    std::optional<std::string> activeFocusProfileName;
    std::int64_t reclaimedFocusBytes = 0;
    std::int64_t listeningPortCount = 0;
};

// What one refresh brings back to the GUI thread, in the order it is published.
struct KillStudioRefreshResult {
    ProcessSnapshot snapshot;
    std::optional<ResourceUsageReport> usageReport;
    KillStudioServices::LeakAlerts leakAlerts;
    std::vector<WatchdogTriggerEvent> watchdogEvents;
    ThermalBatterySnapshot thermalBattery;
    ZorvVirtualMemorySummary virtualMemorySummary;
    std::optional<ZorvRAMLiveStatus> ramStatus;
    std::optional<ZorvPulseLiveStatus> pulseStatus;
    // The sibling apps the health card offers to open that are installed (a look into the file system
    // that stays off the GUI thread).
    std::set<ZorvSuiteApp> installedSuiteApps;
};

// The one object behind every screen of the app: it owns the services (through `KillStudioServices`),
// mirrors the persisted state, runs the adaptive polling loop and publishes what the screens show.
// A published property announces through `propertyChanged` each assignment that changes its value. Lives on the GUI
// thread; work that may block runs on the executor's pools with value copies and comes back with `onMain`, guarded so a
// result that arrives after the view model is gone is dropped.
class KillStudioViewModel final : public QObject, private PublishedObserver<KillStudioProperty> {
    Q_OBJECT
public:
    template <class T> using Prop = Published<T, KillStudioProperty>;
    using Completion = std::function<void()>;

    static constexpr std::size_t maxRecentWatchdogEvents = 40;
    static constexpr std::chrono::milliseconds toastDuration{3200};
    static constexpr std::chrono::milliseconds refreshAfterActionDelay{250};
    static constexpr double siblingStatusMaxAgeSeconds = 18.0;
    static constexpr std::int64_t leakMinimumGrowthBytes = 150'000'000;
    static constexpr double leakMinimumSpanSeconds = 180.0;
    static constexpr std::size_t liveStatusMaxUnresponsiveNames = 6;
    static constexpr double watchdogCooldownSeconds = 180.0;
    // Option-command-K and option-command-X, as key codes and modifier masks of the kit's descriptor.
    static constexpr ZorvHotkeyDescriptor quickKillHotkey{40, 0x900};
    static constexpr ZorvHotkeyDescriptor crosshairHotkey{7, 0x900};

    // Builds and wires the view model in the documented order; the first refresh and the polling
    // loop start once the GUI thread is free again.
    KillStudioViewModel(std::shared_ptr<KillHistoryAndGuardStore> store, std::shared_ptr<KillStudioServices> services,
                        Executor& executor, QObject* parent = nullptr);
    ~KillStudioViewModel() override;

    // The time on the view model's clock (a virtual one in tests), for screens that time what the user does.
    Executor::Clock::time_point now() const { return executor_.now(); }

    // Process list and selection
    Prop<ProcessSnapshot> snapshot{this, KillStudioProperty::snapshot};
    Prop<KillSidebarTab> selectedTab{this, KillStudioProperty::selectedTab, KillSidebarTab::apps};
    Prop<ProcessSortMode> sortMode{this, KillStudioProperty::sortMode, ProcessSortMode::health};
    Prop<ProcessQuickFilter> quickFilter{this, KillStudioProperty::quickFilter, ProcessQuickFilter::all};
    // The process search of the selected tab: each list tab keeps its own, so a text typed on one tab
    // does not filter the next one (`selectedTab` changes swap it).
    Prop<std::string> searchQuery{this, KillStudioProperty::searchQuery};
    Prop<std::string> hudSearchQuery{this, KillStudioProperty::hudSearchQuery};
    Prop<std::optional<std::int32_t>> selectedPID{this, KillStudioProperty::selectedPID};
    Prop<std::set<std::int32_t>> selectedPIDs{this, KillStudioProperty::selectedPIDs};
    Prop<std::optional<ProcessInspectionDetail>> selectedDetail{this, KillStudioProperty::selectedDetail};
    Prop<bool> isLoadingDetail{this, KillStudioProperty::isLoadingDetail, false};
    // System state
    Prop<ZorvVirtualMemorySummary> virtualMemorySummary{this, KillStudioProperty::virtualMemorySummary};
    Prop<std::optional<ZorvRAMLiveStatus>> suiteRAMStatus{this, KillStudioProperty::suiteRAMStatus};
    Prop<std::optional<ZorvPulseLiveStatus>> suitePulseStatus{this, KillStudioProperty::suitePulseStatus};
    // ZorvRAM and ZorvPulse as far as they are installed, read at every refresh.
    Prop<std::set<ZorvSuiteApp>> installedSuiteApps{this, KillStudioProperty::installedSuiteApps};
    Prop<ThermalBatterySnapshot> thermalBattery{this, KillStudioProperty::thermalBattery};
    Prop<std::map<std::int32_t, MemoryLeakAlert>> memoryLeakAlerts{this, KillStudioProperty::memoryLeakAlerts};
    // Automation
    Prop<std::vector<WatchdogRule>> watchdogRules{this, KillStudioProperty::watchdogRules};
    Prop<std::vector<WatchdogTriggerEvent>> recentWatchdogEvents{this, KillStudioProperty::recentWatchdogEvents};
    Prop<std::vector<AutoFreezeAppRule>> autoFreezeRules{this, KillStudioProperty::autoFreezeRules};
    Prop<std::set<std::int32_t>> autoFrozenPIDs{this, KillStudioProperty::autoFrozenPIDs};
    Prop<std::vector<FocusProfile>> focusProfiles{this, KillStudioProperty::focusProfiles};
    Prop<std::optional<ActiveFocusSession>> activeFocusSession{this, KillStudioProperty::activeFocusSession};
    // Crash reports
    Prop<std::vector<CrashAutopsyReport>> crashReports{this, KillStudioProperty::crashReports};
    Prop<bool> isLoadingCrashReports{this, KillStudioProperty::isLoadingCrashReports, false};
    Prop<std::optional<std::string>> inspectedCrashTitle{this, KillStudioProperty::inspectedCrashTitle};
    Prop<std::optional<std::string>> inspectedCrashContent{this, KillStudioProperty::inspectedCrashContent};
    // Usage analytics
    Prop<UsageTimeRange> analyticsRange{this, KillStudioProperty::analyticsRange, UsageTimeRange::last24h};
    Prop<UsageMetricFocus> analyticsFocus{this, KillStudioProperty::analyticsFocus, UsageMetricFocus::cpu};
    Prop<std::string> analyticsSearchQuery{this, KillStudioProperty::analyticsSearchQuery};
    Prop<ResourceUsageReport> analyticsReport{this, KillStudioProperty::analyticsReport};
    // Startup items
    Prop<std::vector<StartupItem>> startupItems{this, KillStudioProperty::startupItems};
    Prop<StartupCategoryFilter> startupCategoryFilter{this, KillStudioProperty::startupCategoryFilter,
                                                      StartupCategoryFilter::all};
    Prop<std::string> startupSearchQuery{this, KillStudioProperty::startupSearchQuery};
    Prop<bool> isLoadingStartupItems{this, KillStudioProperty::isLoadingStartupItems, false};
    Prop<std::set<std::string>> togglingStartupItemIDs{this, KillStudioProperty::togglingStartupItemIDs};
    Prop<std::optional<std::string>> inspectedPlistTitle{this, KillStudioProperty::inspectedPlistTitle};
    Prop<std::optional<std::string>> inspectedPlistContent{this, KillStudioProperty::inspectedPlistContent};
    Prop<bool> didIncludeBTMScan{this, KillStudioProperty::didIncludeBTMScan, false};
    // Ports and file locks
    Prop<std::vector<ListeningPortEntry>> listeningPorts{this, KillStudioProperty::listeningPorts};
    // Why the latest scan could not read the socket tables (see `PortScan`); 0 when it read them.
    Prop<int> listeningPortsReadError{this, KillStudioProperty::listeningPortsReadError, 0};
    Prop<std::string> portSearchQuery{this, KillStudioProperty::portSearchQuery};
    Prop<bool> isLoadingPorts{this, KillStudioProperty::isLoadingPorts, false};
    Prop<std::string> inspectedLockPath{this, KillStudioProperty::inspectedLockPath};
    Prop<std::vector<FileLockOwnerEntry>> fileLockOwners{this, KillStudioProperty::fileLockOwners};
    Prop<bool> isScanningFileLocks{this, KillStudioProperty::isScanningFileLocks, false};
    // Window shell
    Prop<bool> isPollingPaused{this, KillStudioProperty::isPollingPaused, false};
    Prop<bool> isStudioWindowVisible{this, KillStudioProperty::isStudioWindowVisible, true};
    Prop<bool> isCrosshairActive{this, KillStudioProperty::isCrosshairActive, false};
    Prop<std::optional<std::string>> toastMessage{this, KillStudioProperty::toastMessage};
    Prop<bool> toastIsError{this, KillStudioProperty::toastIsError, false};
    Prop<std::optional<PendingProcessAction>> pendingConfirmation{this, KillStudioProperty::pendingConfirmation};
    Prop<std::optional<PendingProcessAction>> pendingAdminEscalation{this, KillStudioProperty::pendingAdminEscalation};
    // Preferences and persisted lists
    Prop<std::vector<KillLogEntry>> logs{this, KillStudioProperty::logs};
    Prop<std::vector<GuardedAppRule>> guardedRules{this, KillStudioProperty::guardedRules};
    // Why the guard list and settings in the state file cannot be read, in a few English words (see
    // `KillHistoryAndGuardStore::protectionProblem`); none while they can. Meanwhile the Guard List and
    // Settings take no changes and `protectionNotice` says so.
    Prop<std::optional<std::string>> stateFileProblem{this, KillStudioProperty::stateFileProblem};
    Prop<ZorvKillSettings> settings{this, KillStudioProperty::settings};
    Prop<ZorvLanguage> language{this, KillStudioProperty::language, ZorvLanguage::en};
    Prop<bool> launchAtLogin{this, KillStudioProperty::launchAtLogin, false};

    // Copies the store's state into the published lists and settings, one announcement each.
    void reloadPersistedState();

    // Polling loop and refresh.
    void startPolling();
    // One refresh; `completion` runs on the GUI thread once its results are published (or, when
    // sampling failed, once it is known that nothing will be).
    void refreshNow(Completion completion = {});
    void handleWatchdogEvents(const std::vector<WatchdogTriggerEvent>& events);
    // The wait after a polling pass: the base interval (at least 1 s; not a number counts as 1 s)
    // while the studio window or the quick-kill panel is visible; otherwise at least 8 s (3 x base)
    // while automation needs samples, else at least 20 s (8 x base).
    static std::chrono::milliseconds pollingDelay(double refreshIntervalSeconds, bool windowOrPanelVisible,
                                                  bool automationActive);
    // True while a refresh's results are being announced, one property after another; `refreshPublished`
    // follows the last of them. A screen that shows several of them can bring itself up to date once.
    bool isPublishingRefresh() const { return publishingRefresh_; }
    // The refresh steps off the GUI thread, in their order; publishes the app's live status.
    static KillStudioRefreshResult runRefresh(KillStudioServices& services, const KillStudioRefreshInputs& inputs);

    // A process action without confirmation: runs on the blocking pool, logs it in the kill log, then
    // reloads the persisted state, reports the outcome (or offers the administrator kill) and refreshes
    // 0.25 s later. `done` runs on the GUI thread after the outcome was handled.
    // Just before it runs, the process is read afresh: when its id no longer names the process that
    // started at the entry's start time, nothing is done and the outcome says it has exited. A process
    // the snapshot does not list acts as read then, so the critical list, the own-process rule and the
    // guard list judge it like a listed one. A pause is put on record (see `PausedProcessLedger`) before
    // it is sent, a resume takes it off, so a pause by hand is undone on quit or after a crash.
    void performAction(KillAction action, const ProcessEntry& process, bool bypassUserGuard, Completion done = {});

    // The crash card's scan size and preview length; the wait before a port or lock list is rescanned
    // after one of its owners was acted on.
    static constexpr std::int64_t crashPreviewMaxBytes = 48'000;
    static constexpr int crashScanLimit = 50;
    static constexpr std::chrono::milliseconds rescanAfterKillDelay{350};

    // Selection and the inspector.
    // The live entry of the selected process in the current snapshot.
    std::optional<ProcessEntry> selectedProcess() const;
    void selectProcess(const std::optional<ProcessEntry>& process);
    // Loads the inspector's detail off the GUI thread; published only while the process is still
    // the selected one and no newer selection asked for another load. A load runs the open-files
    // lister, so few run at once: one per process, at most `maxDetailLoadsInFlight` in all; a
    // selection that finds no free place waits for one, and only the newest selection waits.
    void loadDetail(const ProcessEntry& process);
    static constexpr std::size_t maxDetailLoadsInFlight = 2;
    void jumpToProcess(std::int32_t pid);
    // The inspector's crash and hang reports: shown selected in the file manager as they are, without
    // checking that the file is still there and without a toast.
    void revealReportFile(const std::string& path);

    // Process actions by the user: confirmation, the administrator offer, actions by id and in bulk.
    void requestAction(KillAction action, const ProcessEntry& process, bool skipConfirmation = false);
    void confirmPendingAction();
    void confirmAdminEscalation();
    // Acts on the process a row, menu, notification or window showed: the snapshot's entry for it when
    // the snapshot lists that very process, else an entry read afresh just before the act (see
    // `performAction`). An id taken over by another process since is left alone.
    void killByPID(const ProcessIdentity& process, KillAction action);
    // A sibling app's request to act on a process by id (and name, when it gives one): the process
    // is read afresh, and one started after the request was written, or by another name, is not its
    // target and is left alone with a toast saying the named process has exited.
    void killForSuiteRequest(std::int32_t pid, const std::optional<std::string>& name, Date writtenAt,
                             KillAction action);
    // Acts on the ticked rows that are still the processes ticked (the marks of rows that left the
    // snapshot, or whose id another process took, are dropped at every refresh).
    void killSelectedProcesses(KillAction action);
    // Whether the process still runs as the one shown (its id and start time), read afresh.
    bool isStillRunning(const ProcessIdentity& process) const;
    // Those of `processes` that still run as listed: what a menu or popover opened now may offer.
    std::vector<ProcessEntry> stillRunning(std::vector<ProcessEntry> processes) const;
    void killAllProblematic();
    // Restarts the first process of the snapshot with this name (ignoring case), after the confirmation when
    // confirmations are on: politely, through the guarded action path, and back by the session or from its command
    // line; the toast says which.
    void restartSystemShellProcess(const std::string& name);
    static ProcessEntry placeholderEntry(std::int32_t pid, std::uint32_t uid);

    // Guard list, settings, kill log, crash reports, paths.
    // The standing notice, in the interface language, that the Guard List and Settings take no changes
    // because the state file cannot be read; none while it can.
    std::optional<std::string> protectionNotice() const;
    bool isGuarded(const ProcessEntry& process) const;
    void toggleGuard(const ProcessEntry& process);
    void removeGuardRule(const ZorvUUID& id);
    void saveSettings(const ZorvKillSettings& newSettings);
    void refreshCrashReports(Completion completion = {});
    void inspectCrashReport(const CrashAutopsyReport& report);
    void trashCrashReport(const CrashAutopsyReport& report);
    void clearLogs();
    void exportLogsCSV();
    void revealInFinder(const ProcessEntry& process);
    void revealPathInFinder(const std::string& path);
    void copyPID(const ProcessEntry& process);
    void copyPath(const std::string& text);
    void copyCommandLine(const ProcessEntry& process);
    void openFolderInTerminal(const std::string& path);

    // Startup items.
    void refreshStartupItems(bool includeBTM, Completion completion = {});
    void runDeepBTMStartupScan();
    void toggleStartupItem(const StartupItem& item, bool enabled);
    void openLoginItemsSystemSettings();
    void promptAddLoginApp();
    void removeStartupItemToTrash(const StartupItem& item);
    void inspectStartupPlist(const StartupItem& item);
    void launchStartupAppNow(const StartupItem& item);
    std::vector<StartupItem> filteredStartupItems() const;
    std::int64_t enabledStartupCount() const;
    // While the pointer is over the startup list its rows stay where they are: a reload keeps the order
    // shown (new items go last), so a second click on the same spot reaches the same item. Letting go
    // sorts the list as the service sorts it.
    void holdStartupOrder(bool held);
    bool isStartupOrderHeld() const { return startupOrderHeld_; }

    // The startup screen's kills of an item's running instance (the row's button and its menu): the
    // action by id, then the list reloaded 0.3 s later, whatever became of the kill. An item that
    // runs nothing is left alone.
    static constexpr std::chrono::milliseconds reloadStartupAfterKillDelay{300};
    void killStartupItemInstance(const StartupItem& item, KillAction action);

    // Ports, file locks and the file-manager services. While the ports tab is shown in the visible
    // studio window, each refresh of the polling loop rescans the ports too, without the spinner, so
    // a new listener shows up (and a closed one goes) without the rescan button.
    void refreshListeningPorts(Completion completion = {});
    std::vector<ListeningPortEntry> filteredListeningPorts() const;
    void chooseFileToUnlock();
    // With `saysWhenNone` false (the rescan after an unlock), a scan that finds no holder only updates
    // the list: the toast of the unlock stays.
    void scanLocks(const std::string& path, bool saysWhenNone = true);
    // A port whose listener is another user's process (`ownerHidden`) names no process to act on: the
    // toast says so and gives the tool's advice, and nothing is signalled or logged.
    void killPortOwner(const ListeningPortEntry& entry, KillAction action);
    // What a port held by another user's process needs: the administrator, through the tool.
    static std::string hiddenPortOwnerAdvice(std::int64_t port, ZorvLanguage language);
    // The one toast of an unlock from the file manager, and whether it tells of a failure: the holders
    // ended, each act that failed (its own message), the holders left running and what was refused.
    static std::pair<std::string, bool> unlockSummary(const std::vector<std::string>& ended,
                                                      const std::vector<std::string>& failures,
                                                      const std::vector<SparedHolder>& spared,
                                                      const std::optional<std::string>& refusal, ZorvLanguage language);
    // A row's Unlock (force kill) is the tool's unlock of the inspected path limited to that holder, as
    // the row showed it (id and start time): it ends the holder only while it still holds the path, and
    // refuses what the tool refuses. The administrator's kill goes to `killByPID`. The inspected path
    // is rescanned once the act is back.
    void killFileLockOwner(const FileLockOwnerEntry& entry, KillAction action);
    void handleFinderForceKillService(const std::vector<std::filesystem::path>& paths);
    // The tool's unlock of every path at once (each holder ended once), under the guard list and the
    // critical-process setting; `requester`, the program that asked (a second start of the app, a file
    // manager) and the processes that started it, by id and start time, is left running like what
    // started this app. One toast says what the whole request did.
    void handleFinderUnlockFileService(const std::vector<std::filesystem::path>& paths,
                                       const std::vector<platform::SeenProcess>& requester = {});

    // Usage analytics.
    void rebuildAnalyticsReport();
    std::vector<AppUsageSummary> filteredAnalyticsApps() const;
    void killAllProcessesForAnalyticsApp(const AppUsageSummary& app, KillAction action);
    void clearAnalyticsHistory();
    void exportAnalyticsCSV();

    // Automation: auto-freeze and watchdog rules, focus profiles, and what the app paused on its own.
    // An enabled auto-freeze rule matches the process (by its desktop-file id or its name).
    bool isAutoFreezeEnabled(const ProcessEntry& process) const;
    // Adds an enabled rule for the process's app, or flips the rule it already has; the coordinator
    // follows at once.
    void toggleAutoFreeze(const ProcessEntry& process);
    void removeAutoFreezeRule(const ZorvUUID& id);
    void wakeAllAutoFrozen();
    void toggleWatchdogRule(const ZorvUUID& id);
    void updateWatchdogRuleAction(const ZorvUUID& id, WatchdogResponseAction action);
    // The name is trimmed ("Custom Rule" when blank), the duration raised to 5 s, a blank filter
    // dropped (any other filter kept as typed); the threshold is stored as given.
    void addCustomWatchdogRule(const std::string& name, WatchdogConditionKind condition, double threshold,
                               std::int64_t durationSeconds, WatchdogResponseAction action,
                               const std::string& appFilter);
    void deleteWatchdogRule(const ZorvUUID& id);
    // The rule composer's threshold text as a number: "," read as "." and the whole text one finite
    // decimal number (optional sign, digits, fraction, exponent); anything else gives 100.
    static double watchdogThresholdFromText(std::string_view text);
    // The (at most 4) processes drawing the most power now: CPU share x 10 + wake-ups / 5000.
    std::vector<ProcessEntry> topPowerDrainApps() const;
    // Restores a session in force, then freezes or quits the profile's running apps and records the
    // new session (or says that none of them runs).
    void activateFocusProfile(const FocusProfile& profile);
    // Continues what the session froze (again once suspends still under way have ended) and reopens
    // the apps it quit; nothing without a session.
    void restoreActiveFocusSession();
    void addAppToFocusProfile(const ZorvUUID& profileID, const std::string& appName);
    void removeAppFromFocusProfile(const ZorvUUID& profileID, const std::string& appName);
    AutoFreezeCoordinator& autoFreezeCoordinator() { return *autoFreezeCoordinator_; }
    // The orderly quit's part: every auto-frozen app continues and the focus session is restored, so
    // no process the app paused stays stopped behind it.
    void resumePausedProcessesForQuit();

    // Preferences, toasts and window visibility.
    void showToast(const std::string& message, bool isError);
    void setLanguage(ZorvLanguage newLanguage);
    void toggleLanguage();
    void toggleLaunchAtLogin();
    void requestAccessibilityPermission();
    void setStudioWindowVisible(bool visible);
    // Whether other windows cover all of the shown studio window: it then sets the polling cadence
    // like a hidden window, and its uncovering refreshes at once. Its screens stay as they are.
    void setStudioWindowCovered(bool covered);
    std::string t(std::string_view en, std::string_view tr) const;
    // The quick-kill panel reports its visibility here; it sets the polling cadence like the window.
    void setQuickKillPanelVisible(bool visible) { quickKillPanelVisible_ = visible; }

    // Suite commands received and sent. Commands from siblings arrive through `handleSuiteCommand`; the
    // four senders through `execute` return at once and report on the GUI thread when the sibling has
    // answered (toast, log line, and for the RAM app a refresh shortly after).
    static constexpr double suiteCommandTimeoutSeconds = 45.0;
    static constexpr std::chrono::milliseconds refreshAfterRAMCommandDelay{250};
    static constexpr std::chrono::milliseconds refreshAfterSmartOffloadDelay{300};
    void handleSuiteCommand(const ZorvSuiteCommandEnvelope& envelope);
    void freezeProcessInZorvRAM(const ProcessEntry& process);
    void thawAllInZorvRAM();
    void runZorvRAMSmartOffload();
    void blockProcessInZorvWall(const ProcessEntry& process);
    void revealPathInZorvFinder(const std::string& path);
    bool isFrozenByZorvRAM(const ProcessEntry& process) const;

    // The user's home folder as looked up once at start, which the rows show as "~" in front of a path
    // (looking it up is no plain read under the administrator's id, and lists shorten many paths).
    const std::string& homeFolder() const { return homeFolder_; }

    // The process lists of the screens, computed afresh at every read.
    std::vector<ProcessEntry> filteredProcesses() const;
    // Where the entries of `filteredProcesses` stand in `snapshot().processes`, in its order.
    std::vector<std::uint32_t> filteredPositions() const;
    // The search text alone empties the selected tab's list: without it some process would show.
    bool searchHidesEveryProcess() const;
    // The quick filter alone empties the selected tab's list: with "All" some process would show.
    bool quickFilterHidesEveryProcess() const;
    std::vector<ProcessEntry> hudFilteredProcesses() const;
    std::vector<ProcessEntry> problematicProcesses() const;
    std::vector<ProcessEntry> runningAppsForQuickAccess() const;

    // The quick-kill panel and the crosshair, and the menu-bar summaries. Both toggles drop a call that
    // comes within `instrumentToggleInterval` of the last one they took (a hot key, a menu and a suite
    // command may fire together). Without instruments (headless) the toggles change nothing.
    static constexpr std::chrono::milliseconds instrumentToggleInterval{250};
    void setInstruments(std::shared_ptr<KillStudioInstruments> instruments);
    void toggleCrosshairTargeting();
    void stopCrosshairTargeting();
    void toggleQuickKillHUD();
    void hideQuickKillHUD();
    bool isQuickKillHUDVisible() const;
    // The troubled-process count for the tray icon's badge (0 included); none when the badge is off.
    std::optional<std::int64_t> menuBarProblemBadge() const;
    // "<cpu>%·<ram>%" in whole percent, or empty when the telemetry setting is off.
    std::string menuBarTelemetrySummary() const;

signals:
    void propertyChanged(zorv::app::KillStudioProperty property);
    // The global hot keys: the quick-kill panel and the crosshair answer these.
    void quickKillHUDToggleRequested();
    void crosshairToggleRequested();
    // The quick-kill panel or the crosshair is about to come up and take the keyboard: a popup open
    // now (the tray icon's popover) closes first, or it would keep the keyboard from them.
    void instrumentOpening();
    // A suite command asks for the studio window: the app answers with `zorvReopenStudioWindow`.
    void studioWindowReopenRequested();
    // A refresh's results have all been announced (see `isPublishingRefresh`).
    void refreshPublished();

private:
    void propertyDidChange(KillStudioProperty property) override {
        if (property == KillStudioProperty::selectedTab) {
            swapTabSearch();
        }
        if (property == KillStudioProperty::selectedPIDs) {
            noteTickedStartTimes();
        }
        emit propertyChanged(property);
    }
    void swapTabSearch();
    // Ticks: the start time of each ticked process as the snapshot showed it when it was ticked.
    void noteTickedStartTimes();
    void pruneTicksLeftBehind();

    void applyDefaults();
    void registerHotkeys();
    void pollPass(std::uint64_t generation);
    void scheduleNextPass(std::uint64_t generation);
    KillStudioRefreshInputs refreshInputs() const;
    void publish(KillStudioRefreshResult&& result);
    void publishResults(KillStudioRefreshResult&& result);
    void scanListeningPorts(bool showsProgress, Completion completion);
    void followPortsWithPolling();
    // Why nothing that holds `path` is ended (see `UnlockRefusal`), in the interface language.
    std::string unlockRefusal(const std::string& path, const UnlockRefusal& refusal) const;
    // What one act of a larger request did, handed to the request instead of a toast of its own.
    using ActionReport = std::function<void(const KillOperationResult&)>;
    void handleActionResult(const PendingProcessAction& request, const KillOperationResult& result,
                            const ActionReport& report = {});
    // `killByPID`, reporting to `report` instead of a toast.
    void killByPIDReporting(const ProcessIdentity& process, KillAction action, ActionReport report);
    // Runs `request` through the services' unlock off the GUI thread, with the guard list read afresh,
    // and tells the outcome: for a row's holder (`row`) as any act on a process is told, otherwise in
    // one toast. `done` runs on the GUI thread afterwards.
    void unlock(UnlockRequest request, std::optional<ProcessIdentity> row, Completion done);
    void tellUnlock(const UnlockRequest& request, const UnlockResult& outcome,
                    const std::optional<ProcessIdentity>& row);
    // What of an unlock was refused, in the interface language: the first path refused, the first whose
    // look was cut short, a guard list that cannot be read; none when nothing was.
    std::optional<std::string> unlockRefusals(const UnlockRequest& request, const UnlockResult& outcome) const;
    // Gives each guard rule kept without an executable the one its processes in this snapshot run, once
    // they all run the same program (and script), so the tool matches it without a display too.
    void recordGuardRuleExecutables();
    // True, after saying so in a toast, while the Guard List and Settings take no changes.
    bool refusesProtectionChange();
    // Shows the item in the file manager, or says plainly that nothing could.
    void revealOrSay(const std::string& path);
    // `performAction`, or with `throughAdministrator` the priority restore through the administrator prompt.
    void performActionThrough(KillAction action, const ProcessEntry& process, bool bypassUserGuard,
                              bool throughAdministrator, Completion done, ActionReport report = {});
    // `performAction` on each of `targets`, one request: the acts run in turn off the GUI thread, a
    // tree kill's target below another target is ended by that one's kill (and tried alone only should
    // it not be), and the log gets one entry per target with its outcome, none for a target that had
    // ended on its own.
    void performActions(KillAction action, std::vector<ProcessEntry> targets);
    void runShellRestart(const ProcessEntry& process);
    // The toast text saying what of the desktop's startup settings opened, and whether nothing did.
    std::pair<std::string, bool> startupSettingsReport(const KillStudioDesktop::OpenedStartupSettings& opened) const;
    // Keeps the record of paused processes in step with a pause or resume that has finished.
    void notePauseOutcome(const PendingProcessAction& request, const KillOperationResult& result);
    // Writes a CSV through the save panel and reports it; nothing happens when the panel is cancelled.
    void exportCSV(const std::string& proposedName, const std::string& text, std::string_view doneEN,
                   std::string_view doneTR);

public:
    // Where the save panel of an export starts: the documents folder, else the home folder.
    static std::filesystem::path exportFolder();

private:
    void afterDelay(std::chrono::milliseconds delay, Completion work);
    // Suite commands: the bus listeners of construction, the peers' status and the senders' one path.
    void registerSuiteObservers();
    void wireNotificationDispatcher();
    void refreshSuiteRAMFromPeerNotification();
    struct SuiteCommandReport;
    void executeSuiteCommand(KillStudioServices::SuiteCommandRequest request, SuiteCommandReport report);

    const std::shared_ptr<KillHistoryAndGuardStore> store_;
    const std::shared_ptr<KillStudioServices> services_;
    Executor& executor_;
    const std::string homeFolder_;

    bool quickKillPanelVisible_ = false;
    bool studioWindowCovered_ = false;
    bool publishingRefresh_ = false;
    // The search texts of the tabs not shown, and the tab whose text `searchQuery` holds.
    std::map<KillSidebarTab, std::string> searchByTab_;
    KillSidebarTab searchTab_ = KillSidebarTab::apps;
    // The collation keys of the listed names, kept from one refresh's sort to the next (main thread).
    mutable text::SortKeyMemo listedNameKeys_;
    int portScansUnderWay_ = 0;        // the polling loop adds no port scan while one runs
    ScheduledWork pollTimer_;          // the loop's one pending wake
    std::uint64_t pollGeneration_ = 0; // bumped by every start; a stale pass ends itself
    ScheduledWork toastDismissal_;     // the pending toast dismissal
    std::unique_ptr<KillStudioServices::Subscription> dataChangedObserver_;
    std::unique_ptr<KillStudioServices::Subscription> suiteCommandObserver_;
    std::unique_ptr<KillStudioServices::Subscription> telemetryUpdateObserver_;
    // Desktop alerts with kill and pause buttons; a chosen button comes back as `killByPID`.
    std::unique_ptr<NotificationDispatcher> notificationDispatcher_;
    // The inspector's detail loads (KillStudioViewModelSelection.cpp).
    void startDetailLoad(const ProcessEntry& process);
    void detailLoadFinished(std::int32_t pid, ProcessInspectionDetail detail);
    std::set<std::int32_t> detailLoadsInFlight_;    // by pid
    std::optional<ProcessEntry> detailLoadWaiting_; // the newest selection, when it found no free place
    std::optional<std::int32_t> detailWanted_;      // the process of the newest selection
    // The quick-kill panel and the crosshair (KillStudioViewModelInstruments.cpp).
    std::shared_ptr<KillStudioInstruments> instruments_;
    std::unique_ptr<KillStudioCrosshair> crosshairController_;
    std::unique_ptr<KillStudioQuickKillPanel> quickHUDController_;
    std::optional<Executor::Clock::time_point> lastHUDToggleAt_;
    std::optional<Executor::Clock::time_point> lastCrosshairToggleAt_;

    // Loads the startup items, with the deep scan when asked; `completion` gets what the deep scan could not read.
    void loadStartupItems(bool includeBTM, std::function<void(const std::string& shortfall)> completion);
    std::map<std::int32_t, std::uint64_t> tickedStartTimes_; // by pid, for every id in `selectedPIDs`
    bool startupOrderHeld_ = false;                          // see `holdStartupOrder`

    // Automation.
    void startAutoFreeze();
    void reconfigureAutoFreeze();
    void focusSuspendSettled(std::int32_t pid);
    std::unique_ptr<AutoFreezeCoordinator> autoFreezeCoordinator_;
    // Focus suspends sent and not yet finished, by pid; a restore that meets one continues that
    // process again once it has finished, so a late suspend never outlives its session.
    std::map<std::int32_t, int> focusSuspendsUnderWay_;
    std::set<std::int32_t> resumeWhenSuspendSettles_;
};

} // namespace zorv::app
