#include "ZorvKillApp/Support/FakeKillStudioServices.hpp"

#include <stdexcept>
#include <utility>

namespace zorv::testing {

ProcessSnapshot FakeKillStudioServices::captureSnapshot(double) {
    journal.push_back("captureSnapshot");
    if (failCapture) {
        throw std::runtime_error("process table unreadable");
    }
    return nextSnapshot;
}

void FakeKillStudioServices::recordUsage(const ProcessSnapshot&) {
    journal.push_back("recordUsage");
}

ResourceUsageReport FakeKillStudioServices::buildUsageReport(UsageTimeRange range, UsageMetricFocus,
                                                             const std::vector<ProcessEntry>&, Date referenceDate) {
    journal.push_back("buildUsageReport");
    ResourceUsageReport report;
    report.range = range;
    report.generatedAt = referenceDate;
    return report;
}

FakeKillStudioServices::LeakAlerts FakeKillStudioServices::detectLeaks(const std::vector<ProcessEntry>&, Date,
                                                                       std::int64_t, double) {
    journal.push_back("detectLeaks");
    return nextLeakAlerts;
}

std::vector<WatchdogTriggerEvent> FakeKillStudioServices::evaluateWatchdog(const std::vector<WatchdogRule>&,
                                                                           const std::vector<ProcessEntry>&,
                                                                           const std::vector<GuardedAppRule>&, bool,
                                                                           Date) {
    journal.push_back("evaluateWatchdog");
    return std::exchange(nextWatchdogEvents, {});
}

ThermalBatterySnapshot FakeKillStudioServices::sampleThermalBattery() {
    journal.push_back("sampleThermalBattery");
    return {};
}

ZorvVirtualMemorySummary FakeKillStudioServices::readVirtualMemorySummary(Date) {
    journal.push_back("readVirtualMemorySummary");
    return {};
}

std::optional<ZorvRAMLiveStatus> FakeKillStudioServices::readRAMStatus(Date, double) {
    journal.push_back("readRAMStatus");
    return ramStatus;
}

std::optional<ZorvPulseLiveStatus> FakeKillStudioServices::readPulseStatus(Date, double) {
    journal.push_back("readPulseStatus");
    return std::nullopt;
}

void FakeKillStudioServices::publishKillStatus(const ZorvKillLiveStatus& status) {
    journal.push_back("publishKillStatus");
    publishedStatuses.push_back(status);
}

KillOperationResult FakeKillStudioServices::executeAction(KillAction action, const ProcessEntry& target,
                                                          const std::vector<ProcessEntry>&, bool,
                                                          const std::vector<GuardedAppRule>&, bool) {
    journal.push_back("executeAction");
    actions.emplace_back(action, target.pid);
    KillOperationResult result = actionResult;
    result.action = action;
    result.targetName = target.name;
    result.rootPID = target.pid;
    return result;
}

void FakeKillStudioServices::setCurrentLanguage(ZorvLanguage newLanguage) {
    journal.push_back("setCurrentLanguage " + std::string(newLanguage.rawValue()));
    language = newLanguage;
}

bool FakeKillStudioServices::setLaunchAtLogin(bool enabled) {
    journal.push_back(std::string("setLaunchAtLogin ") + (enabled ? "on" : "off"));
    if (acceptLaunchAtLogin) {
        launchAtLogin = enabled;
    }
    return acceptLaunchAtLogin;
}

bool FakeKillStudioServices::isAccessibilityGranted(bool prompt) {
    journal.push_back(std::string("isAccessibilityGranted ") + (prompt ? "prompt" : "quiet"));
    return true;
}

void FakeKillStudioServices::openAccessibilitySettings() {
    journal.push_back("openAccessibilitySettings");
}

std::optional<std::uint32_t> FakeKillStudioServices::registerHotkey(const ZorvHotkeyDescriptor& descriptor,
                                                                    Handler action) {
    journal.push_back("registerHotkey " + std::to_string(descriptor.keyCode) + "/" +
                      std::to_string(descriptor.carbonModifiers));
    hotkeyActions.push_back(std::move(action));
    if (refuseHotkeys) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(hotkeyActions.size());
}

std::unique_ptr<FakeKillStudioServices::Subscription> FakeKillStudioServices::observeDataChanged(Handler handler) {
    journal.push_back("observeDataChanged");
    dataChanged = std::move(handler);
    return std::make_unique<Subscription>();
}

void FakeKillStudioServices::postProcessAlert(const std::string& title, const std::string& body, std::int32_t pid,
                                              bool enabled) {
    alerts.push_back({title, body, pid, enabled});
}

void FakeKillStudioServices::log(ZorvLogLevel level, const std::string& message) {
    journal.push_back("log " + message);
    logLines.emplace_back(level, message);
}

} // namespace zorv::testing
