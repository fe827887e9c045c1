#include "ZorvKillApp/Views/StudioShell/StudioScrollBars.hpp"

#include "ZorvKit/Design/ZorvGlassStyle.hpp"
#include "ZorvKit/Design/ZorvScrollBars.hpp"

#include <QScrollArea>

namespace zorv::app {

void useGlassScrollBars(QScrollArea& area) {
    zorvClearBackground(area);
    // The platform's own bars would be light on the dark ground.
    zorvUseGlassScrollBars(area);
}

} // namespace zorv::app
