#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

namespace zorv::app {

class ZorvKillAppDelegate;

// The app's icon in the desktop's tray. Its context menu is the delegate's tray menu, made afresh
// each time it opens. A desktop without a tray shows nothing, and nothing else changes.
class ZorvKillTrayIcon final : public QSystemTrayIcon {
    Q_OBJECT
public:
    ZorvKillTrayIcon(ZorvKillAppDelegate& delegate, QObject* parent = nullptr);

    QMenu& menu() { return *menu_; }

private:
    std::unique_ptr<QMenu> menu_;
};

} // namespace zorv::app
