#include "ZorvKillApp/Views/AppDelegate/ZorvKillTrayIcon.hpp"

#include "ZorvKillApp/Views/AppDelegate/ZorvKillAppDelegate.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemRenderer.hpp"
#include "ZorvKit/DesignData/ZorvAppIdentity.hpp"

#include <QPixmap>

namespace zorv::app {

ZorvKillTrayIcon::ZorvKillTrayIcon(ZorvKillAppDelegate& delegate, QObject* parent)
    : QSystemTrayIcon(parent), menu_(std::make_unique<QMenu>()) {
    QIcon icon;
    for (int side : {16, 22, 32, 48, 64}) {
        if (const auto png = ZorvEmblemRenderer::pngData(ZorvAppIdentity::zorvKill, side)) {
            QPixmap pixmap;
            pixmap.loadFromData(*png, "PNG");
            icon.addPixmap(pixmap);
        }
    }
    setIcon(icon);
    setToolTip("ZorvKill");
    connect(menu_.get(), &QMenu::aboutToShow, this, [this, &delegate] { delegate.fillDockMenu(*menu_); });
    setContextMenu(menu_.get());
}

} // namespace zorv::app
