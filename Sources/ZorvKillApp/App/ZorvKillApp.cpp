#include "ZorvKillApp/App/ZorvKillApp.hpp"

#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Views/DesktopPanels.hpp"
#include "ZorvKillApp/Views/MenuBar/StudioTrayExtra.hpp"
#include "ZorvKillApp/Views/QuickKill/QuickKillPanelController.hpp"
#include "ZorvKillApp/Views/StudioShell/MainKillStudioView.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioCommandMenu.hpp"

#include "ZorvKit/UI/ZorvAppActivationDelegate.hpp"
#include "ZorvKit/UI/ZorvAppKitLauncher.hpp"
#include "ZorvKit/UI/ZorvAppMenuController.hpp"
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
      viewModel_(std::make_unique<KillStudioViewModel>(store_, services_, executor_)),
      quitSignals_(new QuitSignals(this)),
      window_(std::make_unique<StudioWindow>(std::vector<ZorvCustomMenu>{studioCommandMenu(*viewModel_)})) {
    connect(quitSignals_, &QuitSignals::quitRequested, this, [this](int) { quit(); });
    services_->systemDesktop().setPanels(qtDesktopPanels(window_.get()));
    studioView_ = new MainKillStudioView(*viewModel_, window_->headerBar(),
                                         StudioScreenFactory(std::make_shared<ZorvAppLogger>("ZorvKill")), nullptr);
    window_->setBody(studioView_);
    quickKillPanel_ = std::make_unique<QuickKillPanelController>(*viewModel_);
    tray_ = std::make_unique<StudioTrayExtra>(
        *viewModel_,
        [this] {
            if (!quitting_) {
                window_->bringToFront();
            }
        },
        [this] { quit(); });

    window_->installEventFilter(this);
    zorvResponderChain::setApplicationDelegate(this);
    ZorvAppKitLauncher::installWindowsMenu(*window_->menuController().windowsMenu());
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
    ZorvAppActivationDelegate delegate;
    delegate.applicationShouldHandleReopen(window_->isVisible());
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
    executor_.drain(std::chrono::seconds(5));
    window_->close();
    QCoreApplication::exit(0);
}

} // namespace zorv::app
