#pragma once

#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Services/QtExecutor.hpp"
#include "ZorvKillApp/Services/QuitSignals.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/AppDelegate/ZorvKillAppDelegate.hpp"
#include "ZorvKillApp/Views/AppDelegate/ZorvKillAppSystemHost.hpp"
#include "ZorvKillApp/Views/AppDelegate/ZorvKillTrayIcon.hpp"
#include "ZorvKillApp/Views/StudioWindow.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"

#include <QObject>
#include <memory>

namespace zorv::app {

class MainKillStudioView;
class StudioTrayExtra;

// The app's entry: it makes the persisted-state and usage-history stores at their default places,
// the executor, the studio view model (which samples and publishes from then on), and the app's two
// surfaces: the studio window with its command menu, and the tray extra with its popover. It also
// owns the quick-kill panel and runs the orderly quit. It is the application delegate that menu commands reach (Quit
// runs the orderly quit). Make it after the QApplication.
class ZorvKillApp : public QObject {
    Q_OBJECT
public:
    ZorvKillApp();
    ~ZorvKillApp() override;

    // Shows the studio window and brings it to the front (at start).
    void reopenStudioWindow();
    // The start: the application delegate decides whether the studio window comes forward.
    void finishLaunching();

    // A request to reopen the app (a second start): a visible studio window comes to the front;
    // without one, the studio window is asked back through `zorvReopenStudioWindow`.
    void reopenRequested();

    // The menu's Quit.
    Q_INVOKABLE void terminate() { quit(); }

    // Ends the app in order: what it paused continues, background work is waited for (briefly), the
    // window closes, and the event loop returns 0.
    void quit();

    StudioWindow& studioWindow() { return *window_; }
    KillStudioViewModel& viewModel() { return *viewModel_; }
    MainKillStudioView& studioView() { return *studioView_; }
    StudioTrayExtra& trayExtra() { return *tray_; }
    ZorvKillAppDelegate& applicationDelegate() { return *delegate_; }

protected:
    // The studio window's show and hide go to the view model: they set the polling cadence.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<KillHistoryAndGuardStore> store_;
    std::shared_ptr<ResourceUsageHistoryStore> usageHistoryStore_;
    std::shared_ptr<KillStudioSystemServices> services_;
    // Shut down in the destructor before the view model and the surfaces that hand it work go.
    std::unique_ptr<QtExecutor> executor_;
    std::unique_ptr<KillStudioViewModel> viewModel_;
    QuitSignals* quitSignals_ = nullptr;
    std::unique_ptr<StudioWindow> window_;
    // Launch, reopen, the tray icon's menu and the orderly quit's steps.
    ZorvKillAppSystemHost delegateHost_{usageHistoryStore_};
    std::unique_ptr<ZorvKillAppDelegate> delegate_;
    std::unique_ptr<ZorvKillTrayIcon> trayIcon_;
    MainKillStudioView* studioView_ = nullptr;
    std::unique_ptr<StudioTrayExtra> tray_;
    bool quitting_ = false;
};

} // namespace zorv::app
