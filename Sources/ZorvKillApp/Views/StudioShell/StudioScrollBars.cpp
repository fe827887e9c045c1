#include "ZorvKillApp/Views/StudioShell/StudioScrollBars.hpp"

#include "ZorvKit/Design/ZorvGlassStyle.hpp"
#include "ZorvKit/Design/ZorvScrollBars.hpp"

#include <QScrollArea>

namespace zorv::app {

void useGlassScrollBars(QScrollArea& area) {
    zorvClearBackground(area);
    // The area itself is no Tab stop: it shows no focus, and it scrolls to whatever inside takes the
    // focus.
    area.setFocusPolicy(Qt::NoFocus);
    // The platform's own bars would be light on the dark ground.
    zorvUseGlassScrollBars(area);
}

} // namespace zorv::app
