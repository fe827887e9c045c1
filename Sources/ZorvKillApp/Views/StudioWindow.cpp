#include "ZorvKillApp/Views/StudioWindow.hpp"

#include "ZorvKit/Design/ZorvGroundBackground.hpp"

namespace zorv::app {

StudioWindow::StudioWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("studio");
    setWindowTitle(QString::fromUtf8(title));
    auto* ground = new ZorvGroundBackground(ZorvProductPalette::deepCrimson, this);
    ground->setMinimumSize(minimumContentSize);
    setCentralWidget(ground);
    resize(defaultSize);
}

void StudioWindow::bringToFront() {
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
}

} // namespace zorv::app
