#include "ZorvKillApp/App/ZorvKillApp.hpp"

#include <QAction>
#include <QApplication>
#include <QKeySequence>

namespace zorv::app {

ZorvKillApp::ZorvKillApp()
    // A file that cannot be read is set aside by the store and the defaults are used: never a crash.
    : store_(std::make_unique<KillHistoryAndGuardStore>()),
      usageHistoryStore_(std::make_unique<ResourceUsageHistoryStore>()), quitSignals_(new QuitSignals(this)),
      window_(std::make_unique<StudioWindow>()) {
    connect(quitSignals_, &QuitSignals::quitRequested, this, [this](int) { quit(); });
    auto* quitAction = new QAction(window_.get());
    quitAction->setShortcut(QKeySequence::Quit);
    quitAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(quitAction, &QAction::triggered, this, &ZorvKillApp::quit);
    window_->addAction(quitAction);
}

ZorvKillApp::~ZorvKillApp() = default;

void ZorvKillApp::reopenStudioWindow() {
    if (!quitting_) {
        window_->bringToFront();
    }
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
