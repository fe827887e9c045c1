#pragma once

#include "ZorvKillApp/Views/AppDelegate/ZorvKillAppDelegate.hpp"
#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"
#include "ZorvPlatform/WindowList.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace zorv::app {

// The delegate's application on this desktop: the suite's command and telemetry buses, the studio
// window found by kind, the process's own notification center and the app's usage history store.
class ZorvKillAppSystemHost final : public ZorvKillAppDelegate::Host {
public:
    explicit ZorvKillAppSystemHost(std::shared_ptr<ResourceUsageHistoryStore> usageHistoryStore);

    std::optional<ZorvSuiteCommandEnvelope> peekPendingCommand(double maxAgeSeconds) override;
    void after(std::chrono::milliseconds delay, std::function<void()> work) override;
    void activateApplication() override;
    QWidget* studioWindow() override;
    bool isStudioWindowCovered() override;
    void bringStudioWindowToFront() override;
    void postReopenStudioWindow() override;
    void resumeAllFrozenProcesses(KillStudioViewModel& viewModel) override;
    void restoreActiveFocusSession(KillStudioViewModel& viewModel) override;
    void flushUsageHistory(KillStudioViewModel& viewModel) override;
    void clearLiveStatus() override;
    bool confirmForceKill(const std::vector<std::filesystem::path>& apps, ZorvLanguage language) override;

private:
    std::shared_ptr<ResourceUsageHistoryStore> usageHistoryStore_;
    std::shared_ptr<platform::WindowList> windows_; // made at the first check
    QPointer<QWidget> studio_;                      // the studio window last found, once it was shown
};

} // namespace zorv::app
