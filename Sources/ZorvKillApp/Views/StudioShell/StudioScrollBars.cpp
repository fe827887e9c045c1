#include "ZorvKillApp/Views/StudioShell/StudioScrollBars.hpp"

#include "ZorvKit/Design/ZorvScrollBars.hpp"

#include <QScrollArea>

namespace zorv::app {

void useGlassScrollBars(QScrollArea& area) {
    QPalette clear = area.palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    area.setPalette(clear);
    area.viewport()->setPalette(clear);
    area.viewport()->setAutoFillBackground(false);
    // The platform's own bars would be light on the dark ground.
    zorvUseGlassScrollBars(area);
}

} // namespace zorv::app
