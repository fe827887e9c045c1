#include "ZorvKillApp/Views/AppDelegate/ZorvKillAppSystemHost.hpp"
#include "ZorvKillApp/Views/AppDelegate/StudioWindowCover.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DialogKeyboard.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioAlertRoom.hpp"
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"
#include "ZorvKit/System/ZorvSuiteTelemetryBus.hpp"
#include "ZorvKit/UI/ZorvAppActivationDelegate.hpp"
#include "ZorvKit/UI/ZorvModalDialog.hpp"
#include "ZorvKit/UI/ZorvNotificationCenter.hpp"
#include "ZorvKit/UI/ZorvResponderChain.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace zorv::app {

ZorvKillAppSystemHost::ZorvKillAppSystemHost(std::shared_ptr<ResourceUsageHistoryStore> usageHistoryStore)
    : usageHistoryStore_(std::move(usageHistoryStore)) {}

std::optional<ZorvSuiteCommandEnvelope> ZorvKillAppSystemHost::peekPendingCommand(double maxAgeSeconds) {
    return ZorvSuiteCommandBus::shared().peekPendingCommand(ZorvSuiteApp::zorvKill, std::chrono::system_clock::now(),
                                                            maxAgeSeconds);
}

void ZorvKillAppSystemHost::after(std::chrono::milliseconds delay, std::function<void()> work) {
    QTimer::singleShot(delay, QCoreApplication::instance(), std::move(work));
}

void ZorvKillAppSystemHost::activateApplication() {
    // An app has no activation of its own here: its shown studio window takes the keyboard.
    if (QWidget* studio = studioWindow(); studio != nullptr && studio->isVisible()) {
        studio->activateWindow();
    }
}

QWidget* ZorvKillAppSystemHost::studioWindow() {
    // The lookup walks every top-level widget and window, and every refresh asks. A window found once it
    // was shown stays the answer while it is still a shown application window: the lookup puts windows
    // in the order they were first shown, so one shown later never comes before it.
    if (studio_ && studio_->windowHandle() != nullptr && zorvResponderChain::isApplicationWindow(*studio_)) {
        return studio_;
    }
    QWidget* found = ZorvAppActivationDelegate::studioWindow();
    studio_ = found != nullptr && found->windowHandle() != nullptr ? found : nullptr;
    return found;
}

bool ZorvKillAppSystemHost::isStudioWindowCovered() {
    QWidget* studio = studioWindow();
    if (studio == nullptr || !studio->isVisible()) {
        return false;
    }
    if (!windows_) {
        windows_ = platform::makeWindowList();
    }
    const auto shown = windows_->onScreenWindows();
    return shown && isWindowCovered(static_cast<std::uint64_t>(studio->winId()), *shown);
}

bool ZorvKillAppSystemHost::confirmForceKill(const std::vector<std::filesystem::path>& apps, ZorvLanguage language) {
    std::string names;
    for (const auto& app : apps) {
        names += (names.empty() ? "" : ", ") + app.filename().string();
    }
    const QString title = QString::fromStdString(zorvText("Force Kill App", "Uygulamayı Öldür", {}, language));
    auto* box = new QMessageBox(QMessageBox::Warning, title, QString());
    box->setTextFormat(Qt::PlainText);
    giveAlertRoom(*box, title);
    box->setText(QString::fromStdString(
        zorvText("Force kill every running process of " + names + "? Unsaved changes in that app may be lost.",
                 names + " uygulamasının çalışan tüm süreçleri öldürülsün mü? "
                         "Kaydedilmemiş veriler kaybolabilir.",
                 {}, language)));
    auto* cancel =
        box->addButton(QString::fromStdString(zorvText("Cancel", "İptal", {}, language)), QMessageBox::RejectRole);
    auto* kill = box->addButton(QString::fromStdString(zorvText("Kill Now", "Şimdi Öldür", {}, language)),
                                QMessageBox::DestructiveRole);
    box->setDefaultButton(cancel);
    screen::DialogKeyboard::follow(*box);
    // A box that went away while open (the app quitting) confirmed nothing.
    return zorvRunModalDialog(box, nullptr, [kill](QMessageBox& shown, int) { return shown.clickedButton() == kill; })
        .value_or(false);
}

void ZorvKillAppSystemHost::bringStudioWindowToFront() {
    ZorvAppActivationDelegate::bringStudioWindowToFront();
}

void ZorvKillAppSystemHost::postReopenStudioWindow() {
    ZorvNotificationCenter::defaultCenter().post(zorvReopenStudioWindow);
}

void ZorvKillAppSystemHost::resumeAllFrozenProcesses(KillStudioViewModel& viewModel) {
    viewModel.autoFreezeCoordinator().resumeAllFrozenProcesses();
}

void ZorvKillAppSystemHost::restoreActiveFocusSession(KillStudioViewModel& viewModel) {
    // The session is restored, and whatever else the app paused and still has on record continues.
    viewModel.resumePausedProcessesForQuit();
}

void ZorvKillAppSystemHost::flushUsageHistory(KillStudioViewModel&) {
    if (usageHistoryStore_) {
        usageHistoryStore_->flushToDisk();
    }
}

void ZorvKillAppSystemHost::clearLiveStatus() {
    ZorvSuiteTelemetryBus::shared().clearStatus(ZorvSuiteApp::zorvKill);
}

} // namespace zorv::app
