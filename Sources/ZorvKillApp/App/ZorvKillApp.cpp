#include "ZorvKillApp/App/ZorvKillApp.hpp"

#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Views/DesktopPanels.hpp"
#include "ZorvKillApp/Views/Instruments/KillStudioWindowInstruments.hpp"
#include "ZorvKillApp/Views/MenuBar/StudioTrayExtra.hpp"
#include "ZorvKillApp/Views/QuickKill/FloatingQuickKillHUDView.hpp"
#include "ZorvKillApp/Views/StudioShell/MainKillStudioView.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioCommandMenu.hpp"

#include "ZorvKit/UI/ZorvAppActivationDelegate.hpp"
#include "ZorvKit/UI/ZorvAppKitLauncher.hpp"
#include "ZorvKit/UI/ZorvAppMenuController.hpp"
#include "ZorvKit/UI/ZorvNotificationCenter.hpp"
#include "ZorvKit/UI/ZorvResponderChain.hpp"

#include "ZorvKit/Utilities/ZorvAppLogger.hpp"

#include <QApplication>
#include <QEvent>

namespace zorv::app {

ZorvKillApp::ZorvKillApp()
    // A file that cannot be read is set aside by the store and the defaults are used: never a crash.
    : store_(std::make_shared<KillHistoryAndGuardStore>()),
      usageHistoryStore_(std::make_shared<ResourceUsageHistoryStore>()),
      services_(std::make_shared<KillStudioSystemServices>(usageHistoryStore_)),
      executor_(std::make_unique<QtExecutor>()),
      viewModel_(std::make_unique<KillStudioViewModel>(store_, services_, *executor_)),
      quitSignals_(new QuitSignals(this)),
      window_(std::make_unique<StudioWindow>(std::vector<ZorvCustomMenu>{studioCommandMenu(*viewModel_)})) {
    connect(quitSignals_, &QuitSignals::quitRequested, this, [this](int) { quit(); });
    // Suite commands that open a studio tab ask for the window the way a Dock reopen does.
    connect(viewModel_.get(), &KillStudioViewModel::studioWindowReopenRequested, this,
            [] { ZorvNotificationCenter::defaultCenter().post(zorvReopenStudioWindow); });
    services_->systemDesktop().setPanels(qtDesktopPanels(window_.get()));
    studioView_ = new MainKillStudioView(*viewModel_, window_->headerBar(),
                                         StudioScreenFactory(std::make_shared<ZorvAppLogger>("ZorvKill")), nullptr);
    window_->setBody(studioView_);
    window_->installEventFilter(this);
    zorvResponderChain::setApplicationDelegate(this);
    ZorvAppKitLauncher::installWindowsMenu(*window_->menuController().windowsMenu());
    // The crosshair and the quick-kill panel, whose content is the quick-kill view.
    viewModel_->setInstruments(std::make_shared<KillStudioWindowInstruments>(
        *viewModel_, [](KillStudioViewModel& viewModel, std::function<void()> onDismiss) -> QWidget* {
            return new FloatingQuickKillHUDView(viewModel, std::move(onDismiss));
        }));
    delegate_ = std::make_unique<ZorvKillAppDelegate>(delegateHost_);
    delegate_->setViewModel(viewModel_.get());
    trayIcon_ = std::make_unique<ZorvKillTrayIcon>(
        *delegate_,
        [this] {
            if (!quitting_) {
                ZorvNotificationCenter::defaultCenter().post(zorvReopenStudioWindow);
            }
        },
        [this] { quit(); });
    // The tray icon's label follows the problem count or the telemetry; a click opens the popover, whose
    // "Open ZorvKill" brings the studio window forward and whose power button is the orderly quit.
    tray_ = std::make_unique<StudioTrayExtra>(
        *viewModel_, *trayIcon_,
        [this] {
            if (!quitting_) {
                ZorvNotificationCenter::defaultCenter().post(zorvReopenStudioWindow);
            }
        },
        [this] { quit(); });
    trayIcon_->show();
}

ZorvKillApp::~ZorvKillApp() {
    window_->removeEventFilter(this);
    if (zorvResponderChain::applicationDelegate() == this) {
        zorvResponderChain::setApplicationDelegate(nullptr);
    }
    // The background work ends first, while all it may reach still stands: running jobs are waited for,
    // the rest and every later result dropped. Then the surfaces go, and the view model after them, in
    // this order whatever the order of the members.
    executor_->shutdown();
    tray_.reset();
    trayIcon_.reset();
    delegate_.reset();
    window_.reset();
    viewModel_.reset();
}

void ZorvKillApp::reopenRequested() {
    if (quitting_) {
        return;
    }
    delegate_->applicationShouldHandleReopen(window_->isVisible());
}

void ZorvKillApp::finishLaunching() {
    // The delegate shows the studio window a moment later, unless a sibling app asked for an overlay.
    delegate_->applicationDidFinishLaunching();
}

void ZorvKillApp::reopenStudioWindow() {
    if (!quitting_) {
        window_->bringToFront();
    }
}

bool ZorvKillApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.get() && !quitting_) {
        if (event->type() == QEvent::Show) {
            viewModel_->setStudioWindowVisible(true);
        } else if (event->type() == QEvent::Hide) {
            viewModel_->setStudioWindowVisible(false);
        }
    }
    return QObject::eventFilter(watched, event);
}

void ZorvKillApp::quit() {
    if (quitting_) {
        return;
    }
    quitting_ = true;
    // Nothing the app paused (auto-freeze, a focus profile) stays stopped behind it; the usage history
    // is written and the live status cleared.
    delegate_->applicationWillTerminate();
    trayIcon_->hide();
    executor_->drain(std::chrono::seconds(5));
    window_->close();
    QCoreApplication::exit(0);
}

} // namespace zorv::app
