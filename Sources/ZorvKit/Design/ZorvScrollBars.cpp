#include "ZorvKit/Design/ZorvScrollBars.hpp"

#include <QScrollBar>
#include <QWidget>

namespace zorv {

void zorvUseGlassScrollBars(QWidget& root) {
    if (root.property("zorvGlassScrollBars").toBool()) {
        return;
    }
    root.setProperty("zorvGlassScrollBars", true);
    // Bars made before the mark take their new, thinner extent at the next layout.
    for (QScrollBar* bar : root.findChildren<QScrollBar*>()) {
        bar->updateGeometry();
        bar->update();
    }
}

} // namespace zorv
