/*
 * Answers the calls made to the kill studio's services with values a test sets beforehand, and
 * records what was asked so the test can check it afterwards. Many methods add a line to journal,
 * which gives the order of calls across methods; others fill a list of their own, or do both.
 * Handlers passed in for hotkeys, data changes, telemetry and suite commands are kept in members.
 * Process lookups share liveEntry, which decides which pids count as alive. Real signals are sent
 * only by executeAction, and only while pauseForReal is set.
 */
#include "ZorvKillApp/Support/FakeKillStudioServices.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <utility>

namespace zorv::testing {

platform::host::MemoryFigures FakeKillStudioServices::readMemory() {
    journal.push_back("readMemory");
    return memory;
}

// The call is journaled and its arguments are kept before it may throw, so a failed capture still
// shows up in the records. A test can compare memoryGivenToSnapshot with the figures readMemory
// returned.
ProcessSnapshot FakeKillStudioServices::captureSnapshot(double, const platform::host::MemoryFigures& given,
                                                        ZorvLanguage asked) {
    journal.push_back("captureSnapshot");
    memoryGivenToSnapshot = given;
    captureLanguage = asked;
    if (failCapture) {
        throw std::runtime_error("process table unreadable");
    }
    return nextSnapshot;
}

// The snapshot is dropped; only the place of the call in the journal remains.
void FakeKillStudioServices::recordUsage(const ProcessSnapshot&) {
    journal.push_back("recordUsage");
}

// A usageReport set by the test is taken whole, and usageApps is then ignored. Range and
// generatedAt are overwritten either way, so the report matches the request even if the test's
// copy says otherwise.
ResourceUsageReport FakeKillStudioServices::buildUsageReport(UsageTimeRange range, UsageMetricFocus focus,
                                                             const std::vector<ProcessEntry>&, Date referenceDate) {
    journal.push_back("buildUsageReport");
    usageReportRequests.emplace_back(range, focus);
    ResourceUsageReport report;
    if (usageReport) {
        report = *usageReport;
    } else {
        report.apps = usageApps;
    }
    report.range = range;
    report.generatedAt = referenceDate;
    return report;
}

FakeKillStudioServices::LeakAlerts FakeKillStudioServices::detectLeaks(const std::vector<ProcessEntry>&, Date,
                                                                       std::int64_t, double) {
    journal.push_back("detectLeaks");
    // Not used up by the call, unlike nextWatchdogEvents: the same alerts come back until the test
    // changes them.
    return nextLeakAlerts;
}

std::vector<WatchdogTriggerEvent> FakeKillStudioServices::evaluateWatchdog(const std::vector<WatchdogRule>&,
                                                                           const std::vector<ProcessEntry>&,
                                                                           const std::vector<GuardedAppRule>&, bool,
                                                                           Date) {
    journal.push_back("evaluateWatchdog");
    // Hands the events out once and leaves an empty list. With two events set, the first
    // evaluation returns both and the next returns none, so a rule does not fire again on every
    // refresh.
    return std::exchange(nextWatchdogEvents, {});
}

ThermalBatterySnapshot FakeKillStudioServices::sampleThermalBattery() {
    journal.push_back("sampleThermalBattery");
    return {};
}

ZorvVirtualMemorySummary FakeKillStudioServices::readVirtualMemorySummary(Date) {
    journal.push_back("readVirtualMemorySummary");
    return virtualMemorySummary;
}

ZorvVirtualMemorySummary FakeKillStudioServices::summarizeVirtualMemory(Date,
                                                                        const std::optional<ZorvRAMLiveStatus>& given,
                                                                        const platform::host::MemoryFigures& read) {
    // The wording differs by whether a RAM status was given, so the journal alone shows which way
    // the caller took.
    journal.push_back(given ? "summarizeVirtualMemory with the RAM status" : "summarizeVirtualMemory");
    memoryGivenToSummary = read;
    return virtualMemorySummary;
}

std::optional<ZorvRAMLiveStatus> FakeKillStudioServices::readRAMStatus(Date, double) {
    journal.push_back("readRAMStatus");
    return ramStatus;
}

std::optional<ZorvPulseLiveStatus> FakeKillStudioServices::readPulseStatus(Date, double) {
    journal.push_back("readPulseStatus");
    // A Pulse status cannot be scripted; callers find it absent every time.
    return std::nullopt;
}

void FakeKillStudioServices::publishKillStatus(const ZorvKillLiveStatus& status) {
    journal.push_back("publishKillStatus");
    publishedStatuses.push_back(status);
}

// Each call adds one element to guardsGiven, actions, bypassFlags and actionStartTimes, so the
// same index in these lists belongs to the same call. All four are filled before onAction runs, so
// the callback finds its own action on record.
KillOperationResult FakeKillStudioServices::executeAction(KillAction action, const ProcessEntry& target,
                                                          const std::vector<ProcessEntry>&, bool,
                                                          const std::vector<GuardedAppRule>& guards,
                                                          bool bypassUserGuard) {
    journal.push_back("executeAction");
    guardsGiven.push_back(guards);
    actions.emplace_back(action, target.pid);
    // Stays empty when no real signal was sent, which is not the same as false, a signal that
    // failed.
    std::optional<bool> signalled;
    // Pids of 1 and below are kept away from kill: 0 and negative numbers address whole groups of
    // processes, and 1 is the init process.
    if (pauseForReal && target.pid > 1 && (action == KillAction::suspend || action == KillAction::resume)) {
        signalled = ::kill(target.pid, action == KillAction::suspend ? SIGSTOP : SIGCONT) == 0;
    }
    bypassFlags.push_back(bypassUserGuard);
    actionStartTimes.push_back(target.startTime);
    // Runs before the result is looked up, so a callback that changes actionResults or
    // actionResult still affects this very call.
    if (onAction) {
        onAction(target);
    }
    const auto scripted = actionResults.find(target.pid);
    KillOperationResult result = scripted == actionResults.end() ? actionResult : scripted->second;
    // A result scripted for the pid outranks the real signal. Only the general actionResult has
    // its success replaced: if it says true but kill fails because the process has ended, the
    // caller gets false.
    if (signalled && scripted == actionResults.end()) {
        result.succeeded = *signalled;
    }
    // Filled in last from the request, so one prepared result can serve for different targets.
    result.action = action;
    result.targetName = target.name;
    result.rootPID = target.pid;
    return result;
}

// Answers from administratorRestoreResult alone: results scripted per pid and onAction play no
// part, and the call is not added to actions.
KillOperationResult FakeKillStudioServices::restorePriorityAsAdministrator(const ProcessEntry& target,
                                                                           const std::vector<ProcessEntry>&, bool,
                                                                           const std::vector<GuardedAppRule>&) {
    journal.push_back("restorePriorityAsAdministrator");
    administratorRestores.push_back(target.pid);
    KillOperationResult result = administratorRestoreResult;
    result.action = KillAction::restoreNormalPriority;
    result.targetName = target.name;
    result.rootPID = target.pid;
    return result;
}

std::optional<ProcessEntry> FakeKillStudioServices::readProcess(std::int32_t pid) {
    // Notes each pid asked for, including one that turns out to be gone.
    freshReads.push_back(pid);
    return liveEntry(pid);
}

std::optional<double> FakeKillStudioServices::processAgeSeconds(std::int32_t pid) {
    // Being alive comes first, so an age set for a pid in goneProcesses is not returned.
    if (!liveEntry(pid)) {
        return std::nullopt;
    }
    const auto age = processAges.find(pid);
    // A live process without an age of its own is one day old: 24 times 3,600 is 86,400 seconds.
    return age == processAges.end() ? 86'400.0 : age->second;
}

std::optional<std::uint64_t> FakeKillStudioServices::processStartTime(std::int32_t pid) {
    // Taken from the same entry readProcess returns, so the two agree about a pid.
    const auto live = liveEntry(pid);
    return live ? std::optional<std::uint64_t>(live->startTime) : std::nullopt;
}

// The order of the sources decides. goneProcesses and pids below 1 win over everything, then come
// liveProcesses, the next snapshot and finally a placeholder. A pid that no source mentions
// therefore counts as alive, and a test that wants it absent must add it to goneProcesses.
std::optional<ProcessEntry> FakeKillStudioServices::liveEntry(std::int32_t pid) const {
    if (goneProcesses.count(pid) != 0 || pid < 1) {
        return std::nullopt;
    }
    // Comes before the snapshot so that a test can give a pid another start time than the snapshot
    // shows, as when the id was reused after the capture.
    if (const auto found = liveProcesses.find(pid); found != liveProcesses.end()) {
        return found->second;
    }
    for (const auto& process : nextSnapshot.processes) {
        if (process.pid == pid) {
            return process;
        }
    }
    return app::KillStudioViewModel::placeholderEntry(pid, 1000);
}

void FakeKillStudioServices::setCurrentLanguage(ZorvLanguage newLanguage) {
    journal.push_back("setCurrentLanguage " + std::string(newLanguage.rawValue()));
    language = newLanguage;
}

// A refusal leaves launchAtLogin as it was and returns false, for switching off as much as for
// switching on. The request is journaled in both cases.
bool FakeKillStudioServices::setLaunchAtLogin(bool enabled) {
    journal.push_back(std::string("setLaunchAtLogin ") + (enabled ? "on" : "off"));
    if (acceptLaunchAtLogin) {
        launchAtLogin = enabled;
    }
    return acceptLaunchAtLogin;
}

bool FakeKillStudioServices::isAccessibilityGranted(bool prompt) {
    journal.push_back(std::string("isAccessibilityGranted ") + (prompt ? "prompt" : "quiet"));
    // Granted whether or not a prompt was asked for; only the journal keeps the difference.
    return true;
}

void FakeKillStudioServices::openAccessibilitySettings() {
    journal.push_back("openAccessibilitySettings");
}

std::optional<std::uint32_t> FakeKillStudioServices::registerHotkey(const ZorvHotkeyDescriptor& descriptor,
                                                                    Handler action) {
    journal.push_back("registerHotkey " + std::to_string(descriptor.keyCode) + "/" +
                      std::to_string(descriptor.carbonModifiers));
    // Stored before the refusal check, so refused attempts are in the list too and count towards
    // later ids.
    hotkeyActions.push_back(std::move(action));
    if (refuseHotkeys) {
        return std::nullopt;
    }
    // The id is the size of the list after the push, so the action for id 1 is at index 0. If the
    // first attempt was refused, the next one accepted gets id 2.
    return static_cast<std::uint32_t>(hotkeyActions.size());
}

// Holds one handler, so a second call replaces the first. The subscription is created without any
// tie to it, and dropping the subscription leaves dataChanged set.
std::unique_ptr<FakeKillStudioServices::Subscription> FakeKillStudioServices::observeDataChanged(Handler handler) {
    journal.push_back("observeDataChanged");
    dataChanged = std::move(handler);
    return std::make_unique<Subscription>();
}

void FakeKillStudioServices::log(ZorvLogLevel level, const std::string& message) {
    // The journal takes the text without its level; logLines keeps both.
    journal.push_back("log " + message);
    logLines.emplace_back(level, message);
}

ProcessInspectionDetail FakeKillStudioServices::inspectProcess(const ProcessEntry& process,
                                                               const std::vector<ProcessEntry>&) {
    journal.push_back("inspectProcess " + std::to_string(process.pid));
    const auto found = details.find(process.pid);
    // A pid without prepared details gets an empty detail, which still carries the right pid.
    ProcessInspectionDetail detail = found == details.end() ? ProcessInspectionDetail{} : found->second;
    detail.pid = process.pid;
    return detail;
}

// Journals all paths on one line, as in "unlock /a /b"; a request without paths gives just
// "unlock".
UnlockResult FakeKillStudioServices::unlock(const UnlockRequest& request, std::shared_ptr<KillHistoryAndGuardStore>) {
    std::string paths;
    for (const auto& path : request.paths) {
        paths += " " + path;
    }
    journal.push_back("unlock" + paths);
    unlockRequests.push_back(request);
    if (!request.paths.empty()) {
        // The first path alone selects the scripted result. For /a and /b, a result stored under
        // /b is not looked at.
        if (const auto found = unlockResults.find(request.paths.front()); found != unlockResults.end()) {
            return found->second;
        }
    }
    UnlockResult nothing;
    // One default look for each path, so a caller can match looks to paths by index even when
    // nothing was scripted.
    nothing.looks.resize(request.paths.size());
    return nothing;
}

std::optional<std::string> FakeKillStudioServices::existingPath(const std::string& path) {
    // An error code tests true when its value is not zero, so a path counts as existing exactly
    // when whyUnresolved has no error for it. The path comes back unchanged, without a look at the
    // disk.
    if (whyUnresolved(path)) {
        return std::nullopt;
    }
    return path;
}

std::error_code FakeKillStudioServices::whyUnresolved(const std::string& path) {
    // Asked before missingPaths, so a path listed in both reports the error chosen here. A path in
    // neither gets the default error code, which means no error.
    if (const auto why = unresolvedPaths.find(path); why != unresolvedPaths.end()) {
        return std::make_error_code(why->second);
    }
    return missingPaths.contains(path) ? std::make_error_code(std::errc::no_such_file_or_directory) : std::error_code();
}

PortScan FakeKillStudioServices::scanListeningPorts(const std::vector<ProcessEntry>&) {
    journal.push_back("scanListeningPorts");
    if (portsReadError != 0) {
        // The error comes with an empty list, so the ports a test has set stay hidden until
        // portsReadError is 0 again.
        return {{}, portsReadError};
    }
    return {ports, 0};
}

std::vector<FileLockOwnerEntry> FakeKillStudioServices::scanFileLocks(const std::string& path,
                                                                      const std::vector<ProcessEntry>&) {
    journal.push_back("scanFileLocks");
    lockScans.push_back(path);
    // The owners are the same for any path; lockScans tells which one was asked about.
    return lockOwners;
}

std::vector<CrashAutopsyReport> FakeKillStudioServices::scanCrashReports(int limit) {
    // The limit is only noted, not applied: eight prepared reports come back as eight even for a
    // limit of 5.
    journal.push_back("scanCrashReports " + std::to_string(limit));
    return crashReports;
}

std::string FakeKillStudioServices::readCrashReportPreview(const std::string& path, std::int64_t maxBytes) {
    // Built from the arguments, so a test can see that both arrived: "/a" with 100 gives "preview
    // of /a up to 100".
    return "preview of " + path + " up to " + std::to_string(maxBytes);
}

bool FakeKillStudioServices::trashCrashReport(const std::string& path) {
    // Recorded before the answer, so a refused attempt is listed as well.
    trashedReports.push_back(path);
    return trashAccepts;
}

std::vector<StartupItem> FakeKillStudioServices::loadStartupItems(bool includeBTM) {
    journal.push_back("loadStartupItems");
    startupScans.push_back(includeBTM);
    return startupItems;
}

ShellProcessRestart FakeKillStudioServices::restartShellProcess(const ProcessEntry& target,
                                                                const std::vector<ProcessEntry>&, bool,
                                                                const std::vector<GuardedAppRule>& guardedRules) {
    journal.push_back("restartShellProcess " + std::to_string(target.pid));
    shellRestartGuards.push_back(guardedRules);
    return shellRestart;
}

// Overwrites shortfall on each call, with empty text too. It then goes through loadStartupItems,
// so a deep scan appears in the journal under that name and adds true to startupScans.
std::vector<StartupItem> FakeKillStudioServices::loadStartupItemsDeep(std::string& shortfall) {
    shortfall = deepScanShortfall;
    return loadStartupItems(true);
}

std::string FakeKillStudioServices::readStartupFilePreview(const std::string& path) {
    return "contents of " + path;
}

// Leaves startupItems alone, so a later load shows the item in its old state unless the test edits
// it. startupResult also answers addLoginApp and moveStartupItemToTrash, while launchStartupItem
// has launchResult.
StartupToggleResult FakeKillStudioServices::setStartupItemEnabled(bool enabled, const StartupItem& item) {
    journal.push_back("setStartupItemEnabled");
    startupToggles.emplace_back(enabled, item.id);
    return startupResult;
}

StartupToggleResult FakeKillStudioServices::addLoginApp(const std::filesystem::path& application) {
    addedLoginApps.push_back(application);
    return startupResult;
}

StartupToggleResult FakeKillStudioServices::launchStartupItem(const StartupItem& item) {
    journal.push_back("launchStartupItem " + item.id);
    launchedStartupItems.push_back(item.id);
    return launchResult;
}

StartupToggleResult FakeKillStudioServices::moveStartupItemToTrash(const StartupItem& item) {
    trashedStartupItems.push_back(item.id);
    return startupResult;
}

void FakeKillStudioServices::clearUsageHistory() {
    journal.push_back("clearUsageHistory");
    ++usageHistoryClears;
}

std::unique_ptr<FakeKillStudioServices::Subscription>
FakeKillStudioServices::listenForSuiteCommands(SuiteCommandHandler handler) {
    journal.push_back("listenForSuiteCommands");
    // Replaces an earlier handler, and stays set after the returned subscription is gone.
    suiteCommandHandler = std::move(handler);
    return std::make_unique<Subscription>();
}

std::unique_ptr<FakeKillStudioServices::Subscription> FakeKillStudioServices::observeTelemetryUpdates(Handler handler) {
    journal.push_back("observeTelemetryUpdates");
    telemetryUpdated = std::move(handler);
    return std::make_unique<Subscription>();
}

ZorvSuiteCommandResult FakeKillStudioServices::executeSuiteCommand(const SuiteCommandRequest& request) {
    executedSuiteCommands.push_back(request);
    return suiteCommandResult;
}

// Reports success each time. The request goes to sentSuiteCommands, apart from those in
// executedSuiteCommands, and neither kind is journaled.
bool FakeKillStudioServices::sendSuiteCommand(const SuiteCommandRequest& request) {
    sentSuiteCommands.push_back(request);
    return true;
}

} // namespace zorv::testing
