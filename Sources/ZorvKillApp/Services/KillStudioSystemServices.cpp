#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKit/System/ZorvLaunchAtLogin.hpp"
#include "ZorvKit/System/ZorvPermissionCenter.hpp"
#include "ZorvPlatform/Host.hpp"

#include <unistd.h>

namespace zorv::app {

namespace {

constexpr std::uint64_t logFileBytes = 2 * 1024 * 1024;
constexpr int rotatedLogFiles = 5;

class ObservationSubscription final : public KillStudioServices::Subscription {
public:
    explicit ObservationSubscription(std::unique_ptr<platform::Announcements::Observation> observation)
        : observation_(std::move(observation)) {}

private:
    std::unique_ptr<platform::Announcements::Observation> observation_;
};

} // namespace

KillStudioSystemServices::KillStudioSystemServices(std::shared_ptr<ResourceUsageHistoryStore> usageHistoryStore,
                                                   ZorvSuiteTelemetryBus& telemetryBus, ZorvSuiteCommandBus& commandBus)
    : snapshotService_(std::make_shared<UnresponsiveDetectorService>()),
      usageHistoryStore_(std::move(usageHistoryStore)), watchdogEngine_(KillStudioViewModel::watchdogCooldownSeconds),
      logger_("ZorvKill", std::nullopt, logFileBytes, rotatedLogFiles), telemetryBus_(telemetryBus),
      commandBus_(commandBus) {}

ProcessSnapshot KillStudioSystemServices::captureSnapshot(double runawayCPUThreshold) {
    return snapshotService_.captureSnapshot(runawayCPUThreshold);
}

void KillStudioSystemServices::recordUsage(const ProcessSnapshot& snapshot) {
    usageHistoryStore_->recordSnapshot(snapshot);
}

ResourceUsageReport KillStudioSystemServices::buildUsageReport(UsageTimeRange range, UsageMetricFocus focus,
                                                               const std::vector<ProcessEntry>& processes,
                                                               Date referenceDate) {
    return usageHistoryStore_->buildReport(range, focus, processes, referenceDate);
}

KillStudioServices::LeakAlerts KillStudioSystemServices::detectLeaks(const std::vector<ProcessEntry>& processes,
                                                                     Date at, std::int64_t minimumGrowthBytes,
                                                                     double minimumSpanSeconds) {
    return leakDetector_.ingestAndDetect(processes, at, minimumGrowthBytes, minimumSpanSeconds);
}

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

std::optional<ZorvRAMLiveStatus> KillStudioSystemServices::readRAMStatus(Date now, double maxAgeSeconds) {
    return telemetryBus_.readRAMStatus(now, maxAgeSeconds);
}

std::optional<ZorvPulseLiveStatus> KillStudioSystemServices::readPulseStatus(Date now, double maxAgeSeconds) {
    return telemetryBus_.readPulseStatus(now, maxAgeSeconds);
}

void KillStudioSystemServices::publishKillStatus(const ZorvKillLiveStatus& status) {
    telemetryBus_.publishKillStatus(status);
}

Date KillStudioSystemServices::now() {
    return std::chrono::system_clock::now();
}

std::int32_t KillStudioSystemServices::ownPID() {
    return static_cast<std::int32_t>(::getpid());
}

KillOperationResult KillStudioSystemServices::executeAction(KillAction action, const ProcessEntry& target,
                                                            const std::vector<ProcessEntry>& allProcesses,
                                                            bool protectCritical,
                                                            const std::vector<GuardedAppRule>& guardedRules,
                                                            bool bypassUserGuard) {
    return actionService_.execute(action, target, allProcesses, protectCritical, guardedRules, bypassUserGuard);
}

std::int64_t KillStudioSystemServices::physicalMemoryBytes() {
    return platform::host::memory().totalBytes;
}

ZorvLanguage KillStudioSystemServices::currentLanguage() {
    return ZorvLanguage::current();
}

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

std::unique_ptr<KillStudioServices::Subscription> KillStudioSystemServices::observeDataChanged(Handler handler) {
    auto observation = commandBus_.observeDataChanged(ZorvSuiteApp::zorvKill, std::move(handler));
    if (!observation) {
        return nullptr;
    }
    return std::make_unique<ObservationSubscription>(std::move(observation));
}

void KillStudioSystemServices::postProcessAlert(const std::string&, const std::string&, std::int32_t, bool) {
    // Desktop alerts go through the notification dispatcher, which is not part of this build yet.
}

void KillStudioSystemServices::log(ZorvLogLevel level, const std::string& message) {
    logger_.log(level, "general", message);
}

} // namespace zorv::app
