#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace zorv {

// Asks the app entry to bring its studio window back (shown, in front, with the keyboard). Posted on
// the process's own notification center, never to other programs.
inline const QString zorvReopenStudioWindow = QStringLiteral("com.vantorel.reopenStudioWindow");

// A ready-made application delegate for the maker's apps: it logs the launch, fronts the main window
// shortly after, and answers a request to reopen the app. Its static `bringStudioWindowToFront` is
// what apps with their own delegate use. GUI thread only.
class ZorvAppActivationDelegate : public QObject {
    Q_OBJECT
public:
    explicit ZorvAppActivationDelegate(QObject* parent = nullptr);

    // The main window, found by kind: the first ordinary top-level window (not a panel, tool window,
    // popup or dialog), hidden ones included; none when the app has only panels.
    static QWidget* studioWindow();

    // Brings the studio window back: out of the minimised state, shown, raised and given the keyboard
    // (through the window manager when a plain request is refused). Nothing without one.
    static void bringStudioWindowToFront();

    // Logs "<name> v<version> (<build>) launched (<system>)" for the app, then fronts the main
    // window 0.1 s later.
    void applicationDidFinishLaunching();

    // A request to reopen the app (such as a second start): fronts the visible window, or posts
    // `zorvReopenStudioWindow` when no window is visible. Always handled.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // The launch line for an app name, version texts and system name.
    static std::string launchMessage(const std::string& appName, const std::string& shortVersion,
                                     const std::string& buildNumber, const std::string& systemName);
};

} // namespace zorv
