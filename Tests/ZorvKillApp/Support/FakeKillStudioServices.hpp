#pragma once

#include "ZorvKillApp/ViewModels/KillStudioServices.hpp"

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
    struct Alert {
        std::string title;
        std::string body;
        std::int32_t pid = 0;
        bool enabled = false;
    };

    std::vector<std::string> journal;

    ProcessSnapshot nextSnapshot;
    bool failCapture = false; // captureSnapshot throws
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

    std::vector<ZorvKillLiveStatus> publishedStatuses;
    std::vector<Alert> alerts;
    std::vector<std::pair<KillAction, std::int32_t>> actions;
    std::vector<Handler> hotkeyActions;
    Handler dataChanged;
    std::vector<std::pair<ZorvLogLevel, std::string>> logLines;

    ProcessSnapshot captureSnapshot(double runawayCPUThreshold) override;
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
    std::optional<ZorvRAMLiveStatus> readRAMStatus(Date now, double maxAgeSeconds) override;
    std::optional<ZorvPulseLiveStatus> readPulseStatus(Date now, double maxAgeSeconds) override;
    void publishKillStatus(const ZorvKillLiveStatus& status) override;
    Date now() override { return clock; }
    std::int32_t ownPID() override { return 4242; }
    KillOperationResult executeAction(KillAction action, const ProcessEntry& target,
                                      const std::vector<ProcessEntry>& allProcesses, bool protectCritical,
                                      const std::vector<GuardedAppRule>& guardedRules, bool bypassUserGuard) override;

    std::int64_t physicalMemoryBytes() override { return physicalMemory; }
    ZorvLanguage currentLanguage() override { return language; }
    void setCurrentLanguage(ZorvLanguage newLanguage) override;
    bool isLaunchAtLoginEnabled() override { return launchAtLogin; }
    bool setLaunchAtLogin(bool enabled) override;
    bool isAccessibilityGranted(bool prompt) override;
    void openAccessibilitySettings() override;
    std::optional<std::uint32_t> registerHotkey(const ZorvHotkeyDescriptor& descriptor, Handler action) override;
    std::unique_ptr<Subscription> observeDataChanged(Handler handler) override;
    void postProcessAlert(const std::string& title, const std::string& body, std::int32_t pid, bool enabled) override;
    void log(ZorvLogLevel level, const std::string& message) override;
};

} // namespace zorv::testing
