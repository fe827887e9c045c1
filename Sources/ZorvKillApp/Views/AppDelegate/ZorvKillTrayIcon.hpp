#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

namespace zorv::app {

class ZorvKillAppDelegate;

// The app's icon in the desktop's tray. Its context menu is the delegate's tray menu, made afresh
// each time it opens, closed by "Open ZorvKill" and "Quit ZorvKill" (a desktop's tray adds neither).
// A desktop without a tray shows nothing, and nothing else changes.
class ZorvKillTrayIcon final : public QSystemTrayIcon {
    Q_OBJECT
public:
    ZorvKillTrayIcon(ZorvKillAppDelegate& delegate, std::function<void()> onOpen, std::function<void()> onQuit,
                     QObject* parent = nullptr);

    QMenu& menu() { return *menu_; }

    // Adds the window's entries at the end of a tray menu: a separator, "Open ZorvKill" and the quit.
    static void appendWindowEntries(QMenu& menu, const std::function<void()>& onOpen,
                                    const std::function<void()>& onQuit);

private:
    std::unique_ptr<QMenu> menu_;
};

} // namespace zorv::app
