#include "ZorvKillApp/App/ZorvKillApp.hpp"

#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Views/DesktopPanels.hpp"
#include "ZorvKillApp/Views/Instruments/KillStudioWindowInstruments.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessStudioTabs.hpp"

#include "ZorvKit/UI/ZorvAppActivationDelegate.hpp"
#include "ZorvKit/UI/ZorvAppKitLauncher.hpp"
#include "ZorvKit/UI/ZorvAppMenuController.hpp"
#include "ZorvKit/UI/ZorvNotificationCenter.hpp"
#include "ZorvKit/UI/ZorvResponderChain.hpp"

#include <QApplication>
#include <QEvent>

namespace zorv::app {

ZorvKillApp::ZorvKillApp()
    // A file that cannot be read is set aside by the store and the defaults are used: never a crash.
    : store_(std::make_shared<KillHistoryAndGuardStore>()),
      usageHistoryStore_(std::make_shared<ResourceUsageHistoryStore>()),
      services_(std::make_shared<KillStudioSystemServices>(usageHistoryStore_)),
      viewModel_(std::make_unique<KillStudioViewModel>(store_, services_, executor_)),
      quitSignals_(new QuitSignals(this)), window_(std::make_unique<StudioWindow>()) {
    connect(quitSignals_, &QuitSignals::quitRequested, this, [this](int) { quit(); });
    // Suite commands that open a studio tab ask for the window the way a Dock reopen does.
    connect(viewModel_.get(), &KillStudioViewModel::studioWindowReopenRequested, this,
            [] { ZorvNotificationCenter::defaultCenter().post(zorvReopenStudioWindow); });
    services_->systemDesktop().setPanels(qtDesktopPanels(window_.get()));
    window_->setBody(new ProcessStudioTabs(*viewModel_));
    window_->installEventFilter(this);
    zorvResponderChain::setApplicationDelegate(this);
    ZorvAppKitLauncher::installWindowsMenu(*window_->menuController().windowsMenu());
    // The crosshair and the quick-kill panel (whose content the studio shell provides).
    viewModel_->setInstruments(std::make_shared<KillStudioWindowInstruments>(*viewModel_));
    delegate_ = std::make_unique<ZorvKillAppDelegate>(delegateHost_);
    delegate_->setViewModel(viewModel_.get());
    trayIcon_ = std::make_unique<ZorvKillTrayIcon>(*delegate_);
    trayIcon_->show();
}

ZorvKillApp::~ZorvKillApp() {
    window_->removeEventFilter(this);
    if (zorvResponderChain::applicationDelegate() == this) {
        zorvResponderChain::setApplicationDelegate(nullptr);
    }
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
    executor_.drain(std::chrono::seconds(5));
    window_->close();
    QCoreApplication::exit(0);
}

} // namespace zorv::app
