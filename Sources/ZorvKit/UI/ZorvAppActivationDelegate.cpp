/*
 * Records the start of an app in its log and brings its main window forward, both at launch and on
 * a request to reopen. Launch writes its log lines first and leaves the fronting to a timer, so
 * the window comes up only once the event loop runs. A reopen either fronts the window directly or
 * posts a notification, and then it is up to an observer to bring the window back.
 */
#include "ZorvKit/UI/ZorvAppActivationDelegate.hpp"

#include "ZorvKit/DesignData/ZorvAppInfo.hpp"
#include "ZorvKit/UI/ZorvNotificationCenter.hpp"
#include "ZorvKit/UI/ZorvResponderChain.hpp"
#include "ZorvKit/UI/ZorvWindowActivation.hpp"
#include "ZorvKit/Utilities/ZorvAppLogger.hpp"
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"
#include "ZorvPlatform/Defaults.hpp"
#include "ZorvPlatform/OperatingSystem.hpp"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace zorv {
namespace {

constexpr auto launchFrontDelay = std::chrono::milliseconds(100);

std::string appName() {
    const ZorvAppInfo info = ZorvAppInfo::main();
    // Only presence is tested: a display name that is set but empty still wins over the plain name
    // and over the executable's file name.
    if (info.displayName) {
        return *info.displayName;
    }
    if (info.name) {
        return *info.name;
    }
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
}

} // namespace

ZorvAppActivationDelegate::ZorvAppActivationDelegate(QObject* parent) : QObject(parent) {}

QWidget* ZorvAppActivationDelegate::studioWindow() {
    // Windows that were ever shown in the order they were made, then those never shown.
    QHash<const QWindow*, QWidget*> byHandle;
    QList<QWidget*> neverShown;
    for (QWidget* widget : zorvResponderChain::applicationWindows()) {
        if (widget->windowHandle() != nullptr) {
            byHandle.insert(widget->windowHandle(), widget);
        } else {
            neverShown.append(widget);
        }
    }
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        // The hash holds only the app's ordinary windows, so any other window in Qt's list gives
        // null here and is passed over.
        if (QWidget* widget = byHandle.value(window)) {
            return widget;
        }
    }
    return neverShown.isEmpty() ? nullptr : neverShown.front();
}

void ZorvAppActivationDelegate::bringStudioWindowToFront() {
    QWidget* window = studioWindow();
    if (window == nullptr) {
        return;
    }
    if (window->isMinimized()) {
        // Clears the minimised bit alone, so a window that was both maximised and minimised comes
        // back maximised.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    window->show();
    zorvActivateWindow(*window);
}

std::string ZorvAppActivationDelegate::launchMessage(const std::string& appName, const std::string& shortVersion,
                                                     const std::string& buildNumber, const std::string& systemName) {
    // For example, "Notes", "2.1.0", "214" and "Linux" give "Notes v2.1.0 (214) launched (Linux)".
    return appName + " v" + shortVersion + " (" + buildNumber + ") launched (" + systemName + ")";
}

// The timer is tied to this delegate, so destroying the delegate within the delay cancels the
// fronting.
void ZorvAppActivationDelegate::applicationDidFinishLaunching() {
    const std::string name = appName();
    const ZorvAppVersion version = ZorvAppVersion::current(ZorvBundleInfo::main(), "1.0.0", "100");
    ZorvAppLogger::shared(name)->log(
        ZorvLogLevel::info, "lifecycle",
        launchMessage(name, version.shortVersion, version.buildNumber, platform::os::releaseName()));
    // Settings that cannot be read fall back to their defaults: the log says why, rather than nothing.
    const auto& defaults = platform::Defaults::standard();
    if (const auto failure = defaults.readFailure()) {
        ZorvAppLogger::shared(name)->log(ZorvLogLevel::warn, "settings",
                                         "The defaults file '" + defaults.file().string() + "' " +
                                             failure->description() + "; its settings are not used.");
    }
    // Every window of the app shows in the task bar on its own; there is no separate policy to set.
    QTimer::singleShot(launchFrontDelay, this, [] { bringStudioWindowToFront(); });
}

bool ZorvAppActivationDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (hasVisibleWindows) {
        bringStudioWindowToFront();
    } else {
        ZorvNotificationCenter::defaultCenter().post(zorvReopenStudioWindow);
    }
    return true;
}

} // namespace zorv
