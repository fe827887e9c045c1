/*
 * Shows an application icon in the desktop's tray and writes its context menu at the moment it is
 * about to open. The delegate fills the menu first, then the open and quit entries go below. The
 * icon owns one menu object for its whole life; only the contents change.
 */
#include "ZorvKillApp/Views/AppDelegate/ZorvKillTrayIcon.hpp"

#include "ZorvKillApp/Views/AppDelegate/ZorvKillAppDelegate.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemRenderer.hpp"
#include "ZorvKit/DesignData/ZorvAppIdentity.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <QPixmap>

namespace zorv::app {

// The delegate is kept by reference in the menu's handler, so it has to outlive this icon.
ZorvKillTrayIcon::ZorvKillTrayIcon(ZorvKillAppDelegate& delegate, std::function<void()> onOpen,
                                   std::function<void()> onQuit, QObject* parent)
    : QSystemTrayIcon(parent), menu_(std::make_unique<QMenu>()) {
    QIcon icon;
    for (int side : {16, 22, 32, 48, 64}) {
        // A size the renderer returns nothing for is skipped; the icon then holds only the others.
        if (const auto png = ZorvEmblemRenderer::pngData(ZorvAppIdentity::zorvKill, side)) {
            QPixmap pixmap;
            pixmap.loadFromData(*png, "PNG");
            icon.addPixmap(pixmap);
        }
    }
    setIcon(icon);
    setToolTip("ZorvKill");
    connect(menu_.get(), &QMenu::aboutToShow, this,
            [this, &delegate, onOpen = std::move(onOpen), onQuit = std::move(onQuit)] {
                delegate.fillDockMenu(*menu_);
                appendWindowEntries(*menu_, onOpen, onQuit);
            });
    setContextMenu(menu_.get());
}

void ZorvKillTrayIcon::appendWindowEntries(QMenu& menu, const std::function<void()>& onOpen,
                                           const std::function<void()>& onQuit) {
    const ZorvLanguage language = ZorvLanguage::current();
    // An empty menu gets no separator, so it doesn't start with a line.
    if (!menu.isEmpty()) {
        menu.addSeparator();
    }
    QAction* open = menu.addAction(QString::fromStdString(zorvText("&Open ZorvKill", "ZorvKill'i &Aç", {}, language)));
    // The action keeps its own copy of the callback, because the click comes after this call has
    // returned.
    QObject::connect(open, &QAction::triggered, &menu, [onOpen] {
        if (onOpen) {
            onOpen();
        }
    });
    QAction* quit =
        menu.addAction(QString::fromStdString(zorvText("&Quit ZorvKill", "ZorvKill'den &Çık", {}, language)));
    QObject::connect(quit, &QAction::triggered, &menu, [onQuit] {
        if (onQuit) {
            onQuit();
        }
    });
}

} // namespace zorv::app
