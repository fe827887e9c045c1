#include "ZorvKillApp/App/ZorvKillApp.hpp"
#include "ZorvKillApp/Views/AppDelegate/ZorvKillFileRequest.hpp"
#include "ZorvKit/Design/ZorvGlassStyle.hpp"
#include "ZorvKit/DesignData/ZorvAppInfo.hpp"
#include "ZorvKit/Utilities/ZorvWorkPool.hpp"
#include "ZorvPlatform/DisplayServer.hpp"
#include "ZorvPlatform/SingleInstance.hpp"

#include <QApplication>
#include <QThreadPool>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace {

constexpr const char* busName = "com.vantorel.ZorvKill";
// The status of a start that cannot open a window; scripts/run.sh runs the command-line tool on it.
constexpr int noDisplayStatus = 2;

// A platform plugin chosen by the caller (offscreen for tests, for instance) needs no X display.
bool platformChosenByCaller() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform != nullptr && std::string_view(platform) != "xcb" && *platform != '\0';
}

} // namespace

int main(int argc, char** argv) {
    zorv::ZorvAppInfo::installMain({ZORV_APP_BUNDLE_IDENTIFIER, ZORV_APP_DISPLAY_NAME, ZORV_APP_NAME});
    if (!platformChosenByCaller()) {
        if (auto reason = zorv::platform::displayServer::unreachableReason()) {
            std::cerr << "ZorvKill cannot open its window: " << *reason << ".\n"
                      << "The command-line tool works without a display: zorvkill help\n";
            return noDisplayStatus;
        }
    }

    // The kit's GLib sources (D-Bus signals, the single-instance name, desktop-entry monitors) are served
    // by Qt's loop only while Qt runs on the GLib main context, which this variable would switch off.
    ::unsetenv("QT_NO_GLIB");
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZorvKill");
    QApplication::setDesktopFileName("com.vantorel.ZorvKill");
    // The same style and palette on every desktop, and in the offscreen renders.
    zorv::zorvInstallGlassStyle();
    // Qt's raster engine splits a fill of 96 rows or spans or more among the threads of the global pool
    // and waits for them: at every refresh, a rounded button or a tall list repaint woke a thread per
    // core for a few microseconds of work each. One thread takes such a fill whole; the app puts nothing
    // else on that pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Closing the studio window leaves the app running; a new start brings the window back.
    QApplication::setQuitOnLastWindowClosed(false);

    // Files from the file manager go to the running app when there is one; this start then ends.
    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments().mid(1)) {
        arguments.push_back(argument.toStdString());
    }
    std::error_code noDirectory;
    const auto fileRequest = zorv::app::fileRequestFromArguments(arguments, std::filesystem::current_path(noDirectory));
    if (fileRequest && zorv::platform::SingleInstance::sendFiles(busName, fileRequest->method, fileRequest->uris)) {
        return 0;
    }

    zorv::app::ZorvKillApp* app = nullptr;
    auto instance = zorv::platform::SingleInstance::claim(
        busName,
        [&app] {
            if (app != nullptr) {
                app->reopenRequested();
            }
        },
        [&app](const std::string& method, const std::vector<std::string>& uris,
               const std::vector<zorv::platform::SeenProcess>& requester) {
            if (app != nullptr) {
                app->applicationDelegate().handleFileRequest(method, uris, requester);
            }
        });
    using Outcome = zorv::platform::SingleInstance::Outcome;
    switch (instance->outcome()) {
    case Outcome::handedOver:
        std::cerr << "ZorvKill is already running; its window was brought to the front.\n";
        return 0;
    case Outcome::ownerSilent:
        std::cerr << "ZorvKill is already running but did not answer; this start ends.\n";
        return 1;
    case Outcome::noSessionBus:
        std::cerr << "ZorvKill: no session bus, so a second start cannot find this one.\n";
        break;
    case Outcome::primary:
        break;
    }

    int status = 0;
    {
        zorv::app::ZorvKillApp running;
        app = &running;
        running.finishLaunching();
        if (fileRequest) {
            running.applicationDelegate().handleFileRequest(fileRequest->method, fileRequest->uris);
        }
        status = QApplication::exec();
        app = nullptr;
    }
    // The kit's own background work (openers, tool runs, suite commands) ends before the application
    // object and the program's statics go.
    zorv::ZorvWorkPool::shared().close();
    return status;
}
