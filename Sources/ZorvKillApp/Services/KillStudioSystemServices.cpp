/*
 * Connects the studio view model's calls to the services that do the work on this machine: process
 * snapshots and actions, startup items, crash reports, the suite buses, the log and the kit's
 * settings. Figures and process lists pass through the caller, which hands the result of one call
 * to the next, so this object keeps little besides the service objects. Where a call does more
 * than forward, it is for order or for failure: restartShellProcess reads the command line before
 * ending anything, unlock takes its process table before looking for holders, and the observing
 * calls turn a missing observation into a null subscription.
 */
#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"

#include "ZorvKillApp/Services/SystemShellRestart.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillCore/Services/ProcessActionBatch.hpp"
#include "ZorvKillCore/Services/UnresponsiveDetectorService.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvLaunchAtLogin.hpp"
#include "ZorvKit/System/ZorvPermissionCenter.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/PathResolution.hpp"
#include "ZorvPlatform/Processes.hpp"

#include <filesystem>
#include <unistd.h>

namespace zorv::app {

namespace {

// 2 * 1024 * 1024 is 2,097,152 bytes. The product is worked out in int and widened afterwards, so
// a limit above 2,147,483,647 needs a 64-bit first factor.
constexpr std::uint64_t logFileBytes = 2 * 1024 * 1024;
constexpr int rotatedLogFiles = 5;
// 900 seconds is 15 minutes, the span inspectProcess asks the detector for; a larger value widens
// the set of reports the inspector is given.
constexpr double recentDiagnosticsWindowSeconds = 900;

// Lets a bus observation travel as the view model's own Subscription type, which knows nothing of
// the platform's announcements. It has no calls of its own: holding the object holds the
// observation, and destroying it destroys the observation too.
class ObservationSubscription final : public KillStudioServices::Subscription {
public:
    explicit ObservationSubscription(std::unique_ptr<platform::Announcements::Observation> observation)
        : observation_(std::move(observation)) {}

private:
    // The sole owner, so the observation lasts exactly as long as this subscription.
    std::unique_ptr<platform::Announcements::Observation> observation_;
};

} // namespace

// `usageHistoryStore` must not be null, since recordUsage, buildUsageReport and clearUsageHistory
// dereference it directly. The buses are kept as references and have to outlive this object. The
// members left out of the list are default-made, or made by the initializer at their declaration,
// in declaration order; a member added here belongs at its declared place in the list, because the
// order written here does not decide when it is made.
KillStudioSystemServices::KillStudioSystemServices(std::shared_ptr<ResourceUsageHistoryStore> usageHistoryStore,
                                                   ZorvSuiteTelemetryBus& telemetryBus, ZorvSuiteCommandBus& commandBus,
                                                   OwnProcessFamily appFamily)
    : snapshotService_(std::make_shared<UnresponsiveDetectorService>()), portAndLockService_(std::move(appFamily)),
      usageHistoryStore_(std::move(usageHistoryStore)), watchdogEngine_(KillStudioViewModel::watchdogCooldownSeconds),
      logger_("ZorvKill", std::nullopt, logFileBytes, rotatedLogFiles), telemetryBus_(telemetryBus),
      commandBus_(commandBus) {}

// Reads through the one reader kept in this object; physicalMemoryBytes does not use it.
platform::host::MemoryFigures KillStudioSystemServices::readMemory() {
    return memoryReader_.read();
}

// Takes `memory` from the caller instead of reading it again, so the snapshot and the caller's
// other steps can rest on the same figures. The language is handed in too, which leaves the
// snapshot independent of a switch made by setCurrentLanguage while it is being taken.
ProcessSnapshot KillStudioSystemServices::captureSnapshot(double runawayCPUThreshold,
                                                          const platform::host::MemoryFigures& memory,
                                                          ZorvLanguage language) {
    return snapshotService_.captureSnapshot(runawayCPUThreshold, memory, language);
}

// Writes to the same store that buildUsageReport reads, so a snapshot has to be recorded here
// before a report can take account of it.
void KillStudioSystemServices::recordUsage(const ProcessSnapshot& snapshot) {
    usageHistoryStore_->recordSnapshot(snapshot);
}

ResourceUsageReport KillStudioSystemServices::buildUsageReport(UsageTimeRange range, UsageMetricFocus focus,
                                                               const std::vector<ProcessEntry>& processes,
                                                               Date referenceDate) {
    return usageHistoryStore_->buildReport(range, focus, processes, referenceDate);
}

// The detector is a member because growth is judged between passes: `at` dates this list, and
// `minimumSpanSeconds` can only be met with lists from earlier calls. A detector made for each
// call would have nothing to compare with.
KillStudioServices::LeakAlerts KillStudioSystemServices::detectLeaks(const std::vector<ProcessEntry>& processes,
                                                                     Date at, std::int64_t minimumGrowthBytes,
                                                                     double minimumSpanSeconds) {
    return leakDetector_.ingestAndDetect(processes, at, minimumGrowthBytes, minimumSpanSeconds);
}

// Uses the one engine that was given the cooldown at construction. Keep it across passes: a new
// engine for each call would know of no earlier trigger to count the cooldown from.
std::vector<WatchdogTriggerEvent> KillStudioSystemServices::evaluateWatchdog(
    const std::vector<WatchdogRule>& rules, const std::vector<ProcessEntry>& processes,
    const std::vector<GuardedAppRule>& guardedRules, bool protectCritical, Date at) {
    return watchdogEngine_.evaluate(rules, processes, guardedRules, protectCritical, at);
}

ThermalBatterySnapshot KillStudioSystemServices::sampleThermalBattery() {
    return thermalBatteryService_.sample();
}

ZorvVirtualMemorySummary KillStudioSystemServices::readVirtualMemorySummary(Date now) {
    return telemetryBus_.readVirtualMemorySummary(now);
}

// The overload for a caller that already holds the RAM status and memory figures of its pass;
// readVirtualMemorySummary hands the bus the time alone. An empty `ramStatus` is passed on as it
// is.
ZorvVirtualMemorySummary
KillStudioSystemServices::summarizeVirtualMemory(Date now, const std::optional<ZorvRAMLiveStatus>& ramStatus,
                                                 const platform::host::MemoryFigures& memory) {
    return telemetryBus_.readVirtualMemorySummary(now, ramStatus, memory);
}

std::optional<ZorvRAMLiveStatus> KillStudioSystemServices::readRAMStatus(Date now, double maxAgeSeconds) {
    return telemetryBus_.readRAMStatus(now, maxAgeSeconds);
}

std::optional<ZorvPulseLiveStatus> KillStudioSystemServices::readPulseStatus(Date now, double maxAgeSeconds) {
    return telemetryBus_.readPulseStatus(now, maxAgeSeconds);
}

void KillStudioSystemServices::publishKillStatus(const ZorvKillLiveStatus& status) {
    telemetryBus_.publishKillStatus(status);
}

// Wall-clock time, which can step backwards when the system clock is set, so the difference of two
// results may be negative.
Date KillStudioSystemServices::now() {
    return std::chrono::system_clock::now();
}

std::int32_t KillStudioSystemServices::ownPID() {
    return static_cast<std::int32_t>(::getpid());
}

// `bypassUserGuard` is passed straight on, so the decision to override the user's guard rules
// rests with the caller; restartShellProcess fixes it to false.
KillOperationResult KillStudioSystemServices::executeAction(KillAction action, const ProcessEntry& target,
                                                            const std::vector<ProcessEntry>& allProcesses,
                                                            bool protectCritical,
                                                            const std::vector<GuardedAppRule>& guardedRules,
                                                            bool bypassUserGuard) {
    return actionService_.execute(action, target, allProcesses, protectCritical, guardedRules, bypassUserGuard);
}

// Has no bypass flag, unlike executeAction: the guard rules and `protectCritical` are handed over
// with no way to ask for an exception.
KillOperationResult KillStudioSystemServices::restorePriorityAsAdministrator(
    const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses, bool protectCritical,
    const std::vector<GuardedAppRule>& guardedRules) {
    return actionService_.restoreNormalPriorityAsAdministrator(target, allProcesses, protectCritical, guardedRules);
}

ShellProcessRestart KillStudioSystemServices::restartShellProcess(const ProcessEntry& target,
                                                                  const std::vector<ProcessEntry>& allProcesses,
                                                                  bool protectCritical,
                                                                  const std::vector<GuardedAppRule>& guardedRules) {
    // The command line is read before the process is asked to end: afterwards it is gone.
    const auto commandLine = commandLineOf(target);
    // Every step acts on the same target and the same process list, both taken before the restart
    // began. The lambda captures by reference, which holds because the steps are used up within
    // this call; they must not be stored for later.
    const auto steps = systemShellRestartSteps(target, [&](KillAction action) {
        // The false keeps the user's guard in force, so a restart gains no right that a plain
        // action on the same process would lack.
        return executeAction(action, target, allProcesses, protectCritical, guardedRules, false);
    });
    // The command line goes in beside the steps, since by the time the process has ended it can no
    // longer be read from it.
    return ShellProcessRestarter::run(target.name, commandLine, steps, {});
}

std::optional<ProcessEntry> KillStudioSystemServices::readProcess(std::int32_t pid) {
    // Process ids start at 1, while 0 and negative numbers stand for process groups in calls such
    // as kill. readProcess(0) therefore returns nothing without a lookup.
    if (pid < 1) {
        return std::nullopt;
    }
    // One id is asked for, so the answer is either empty, when no such process is found, or has
    // its entry at the front.
    auto found = snapshotService_.namedProcesses({pid});
    if (found.empty()) {
        return std::nullopt;
    }
    // The vector is local and about to go, so its entry can be moved out instead of copied.
    return std::move(found.front());
}

std::optional<double> KillStudioSystemServices::processAgeSeconds(std::int32_t pid) {
    return platform::processAgeSeconds(pid);
}

std::optional<std::uint64_t> KillStudioSystemServices::processStartTime(std::int32_t pid) {
    return platform::processStartTime(pid);
}

// `allProcesses` comes from the caller and may be older than the reports, which are gathered
// during this call.
ProcessInspectionDetail KillStudioSystemServices::inspectProcess(const ProcessEntry& process,
                                                                 const std::vector<ProcessEntry>& allProcesses) {
    // A detector of its own for each load, so the reports are read afresh every time.
    UnresponsiveDetectorService detector;
    return inspectorService_.inspect(process, allProcesses,
                                     detector.recentDiagnosticReports(recentDiagnosticsWindowSeconds));
}

UnlockResult KillStudioSystemServices::unlock(const UnlockRequest& request,
                                              std::shared_ptr<KillHistoryAndGuardStore> store) {
    // The table first: a holder is named by the start time of the process that had its id before the
    // look began, and one that is not in it started during the look and is no holder we saw.
    const ProcessSnapshot before = snapshotService_.actSnapshot();
    // The batch is made for this one request and holds its share of the store until the unlock
    // returns. It gets the scanner member, which was built with the app's own process family, and
    // not a new one that would lack it.
    return ProcessActionBatch(std::move(store)).unlock(request, before, portAndLockService_);
}

std::optional<std::string> KillStudioSystemServices::existingPath(const std::string& path) {
    const auto resolved = platform::files::resolvedFolderPath(path);
    std::error_code error;
    // symlink_status looks at the last component itself, so a link left in that place counts as
    // existing even when its target is gone. The error code overload keeps a failed look from
    // throwing; a status that could not be obtained ends as no path.
    if (!resolved || !std::filesystem::exists(std::filesystem::symlink_status(*resolved, error))) {
        return std::nullopt;
    }
    // Returns the resolved form, not the text passed in, so the two may differ for the same item.
    return resolved;
}

// Explains a failed resolution only. existingPath also returns nothing when the path resolves but
// no item is there, and that case is not told apart here.
std::error_code KillStudioSystemServices::whyUnresolved(const std::string& path) {
    return platform::files::whyUnresolved(path);
}

PortScan KillStudioSystemServices::scanListeningPorts(const std::vector<ProcessEntry>& knownProcesses) {
    return portAndLockService_.scanListeningPorts(knownProcesses);
}

std::vector<FileLockOwnerEntry>
KillStudioSystemServices::scanFileLocks(const std::string& path, const std::vector<ProcessEntry>& knownProcesses) {
    return portAndLockService_.scanFileLocks(path, knownProcesses);
}

std::vector<CrashAutopsyReport> KillStudioSystemServices::scanCrashReports(int limit) {
    return crashAutopsyService_.scanRecentReports(limit);
}

std::string KillStudioSystemServices::readCrashReportPreview(const std::string& path, std::int64_t maxBytes) {
    return crashAutopsyService_.readRawPreview(path, maxBytes);
}

bool KillStudioSystemServices::trashCrashReport(const std::string& path) {
    return crashAutopsyService_.trashUserReport(path);
}

std::vector<StartupItem> KillStudioSystemServices::loadStartupItems(bool includeBTM) {
    return startupService_.loadAllStartupItems(includeBTM);
}

// The same load as loadStartupItems(true), with `shortfall` passed along for the service to write
// to.
std::vector<StartupItem> KillStudioSystemServices::loadStartupItemsDeep(std::string& shortfall) {
    return startupService_.loadAllStartupItems(true, &shortfall);
}

std::string KillStudioSystemServices::readStartupFilePreview(const std::string& path) {
    // Autostart entries and unit files are text already and are shown as they are; only a property
    // list is read as one (and converted to XML when it is binary).
    if (std::filesystem::path(path).extension() == ".plist") {
        return startupService_.readPlistPreview(path);
    }
    // The test is whether the read succeeded, not how much it gave: an empty file yields an empty
    // preview and no message. The bytes pass through repairUtf8 because a file on disk need not be
    // valid UTF-8.
    if (const auto bytes = platform::files::read(path)) {
        return text::repairUtf8(*bytes);
    }
    // The message names the file by its kind, as the startup screen does.
    const std::string extension = std::filesystem::path(path).extension().string();
    // The comparison is exact, case included: "a.desktop" matches, while "a.DESKTOP" falls through
    // to the general message.
    if (extension == ".desktop") {
        return zorvText("Unable to read this desktop entry.", "Bu masaüstü girdisi okunamadı.");
    }
    // Unit types are tried before the cron test, so /etc/systemd/system/cron.service is called a
    // unit file although its path contains "cron".
    for (const char* unit : {".service", ".timer", ".socket", ".path", ".target", ".mount"}) {
        if (extension == unit) {
            return zorvText("Unable to read this unit file.", "Bu birim dosyası okunamadı.");
        }
    }
    // Crontabs have no extension to go by, so the whole path is searched: /etc/cron.d/backup
    // matches through its folder name.
    if (path.find("cron") != std::string::npos) {
        return zorvText("Unable to read this crontab.", "Bu crontab okunamadı.");
    }
    return zorvText("Unable to read this startup file.", "Bu başlangıç dosyası okunamadı.");
}

StartupToggleResult KillStudioSystemServices::setStartupItemEnabled(bool enabled, const StartupItem& item) {
    return startupService_.setEnabled(enabled, item);
}

StartupToggleResult KillStudioSystemServices::addLoginApp(const std::filesystem::path& application) {
    return startupService_.addLoginApp(application);
}

StartupToggleResult KillStudioSystemServices::moveStartupItemToTrash(const StartupItem& item) {
    return startupService_.moveUserAgentToTrash(item);
}

StartupToggleResult KillStudioSystemServices::launchStartupItem(const StartupItem& item) {
    return startupService_.launchNow(item);
}

void KillStudioSystemServices::clearUsageHistory() {
    usageHistoryStore_->clearHistory();
}

// Makes its own reading and keeps only the total, so it needs no earlier readMemory call.
std::int64_t KillStudioSystemServices::physicalMemoryBytes() {
    return platform::host::memory().totalBytes;
}

ZorvLanguage KillStudioSystemServices::currentLanguage() {
    return ZorvLanguage::current();
}

// Set through a static function and not kept in this object, so currentLanguage reads it back from
// the same place.
void KillStudioSystemServices::setCurrentLanguage(ZorvLanguage language) {
    ZorvLanguage::setCurrent(language);
}

bool KillStudioSystemServices::isLaunchAtLoginEnabled() {
    return ZorvLaunchAtLogin::isEnabled();
}

bool KillStudioSystemServices::setLaunchAtLogin(bool enabled) {
    return ZorvLaunchAtLogin::setEnabled(enabled);
}

bool KillStudioSystemServices::isAccessibilityGranted(bool prompt) {
    return ZorvPermissionCenter::isAccessibilityGranted(prompt);
}

void KillStudioSystemServices::openAccessibilitySettings() {
    ZorvPermissionCenter::openSystemSettings(ZorvSystemPermissionKind::accessibility);
}

std::optional<std::uint32_t> KillStudioSystemServices::registerHotkey(const ZorvHotkeyDescriptor& descriptor,
                                                                      Handler action) {
    return hotkeyManager_.registerHotkey(descriptor, std::move(action));
}

// Listens under this app's own identity on the suite command bus.
std::unique_ptr<KillStudioServices::Subscription> KillStudioSystemServices::observeDataChanged(Handler handler) {
    auto observation = commandBus_.observeDataChanged(ZorvSuiteApp::zorvKill, std::move(handler));
    // A null observation must stay a null subscription: wrapped, it would look to the caller like
    // a live one.
    if (!observation) {
        return nullptr;
    }
    return std::make_unique<ObservationSubscription>(std::move(observation));
}

// Every message sent through here is filed under the one category "general".
void KillStudioSystemServices::log(ZorvLogLevel level, const std::string& message) {
    logger_.log(level, "general", message);
}

// MARK: suite buses

std::unique_ptr<KillStudioServices::Subscription>
KillStudioSystemServices::listenForSuiteCommands(SuiteCommandHandler handler) {
    // Without a session bus there is no observation, but the catch-up read still runs once.
    auto observation = commandBus_.startListening(ZorvSuiteApp::zorvKill, std::move(handler));
    if (!observation) {
        return nullptr;
    }
    return std::make_unique<ObservationSubscription>(std::move(observation));
}

std::unique_ptr<KillStudioServices::Subscription> KillStudioSystemServices::observeTelemetryUpdates(Handler handler) {
    auto observation = telemetryBus_.observeTelemetryUpdates(std::move(handler));
    if (!observation) {
        return nullptr;
    }
    return std::make_unique<ObservationSubscription>(std::move(observation));
}

// Passes the fields by position, so a change in the order of the bus's parameters has to be
// followed here and in sendSuiteCommand. The search directories and the timeout go only with this
// call, which brings back a full result.
ZorvSuiteCommandResult KillStudioSystemServices::executeSuiteCommand(const SuiteCommandRequest& request) {
    return commandBus_.execute(request.kind, request.from, request.to, request.targetPID, request.targetName,
                               request.payload, request.launchIfNeeded, request.bringToFront,
                               request.extraCLISearchDirectories, request.timeoutSeconds);
}

// Reports a bare bool; the request's extraCLISearchDirectories and timeoutSeconds are not used on
// this route.
bool KillStudioSystemServices::sendSuiteCommand(const SuiteCommandRequest& request) {
    return commandBus_.send(request.kind, request.from, request.to, request.targetPID, request.targetName,
                            request.payload, request.launchIfNeeded, request.bringToFront);
}

// The environment is asked at each call and nothing is cached here.
bool KillStudioSystemServices::isSuiteAppInstalled(ZorvSuiteApp app) {
    return ZorvSuiteAppEnvironment::standard()->isInstalled(app);
}

} // namespace zorv::app
