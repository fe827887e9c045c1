#include "ZorvKillApp/Views/StudioWindow.hpp"

#include "ZorvKit/Design/ZorvGroundBackground.hpp"

#include <QLayout>

namespace zorv::app {

StudioWindow::StudioWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("studio");
    setWindowTitle(QString::fromUtf8(title));
    auto* ground = new ZorvGroundBackground(ZorvProductPalette::deepCrimson, this);
    ground->setMinimumSize(minimumContentSize);
    setCentralWidget(ground);
    // The window's own minimum follows from its content at once, not only once it is first shown.
    layout()->activate();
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
