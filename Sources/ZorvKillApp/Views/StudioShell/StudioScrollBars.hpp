#pragma once

class QScrollArea;

namespace zorv::app {

// Gives a scroll area's bars the glass colours of the app's dark ground instead of the platform's
// light ones, and leaves the area itself without a background of its own.
void useGlassScrollBars(QScrollArea& area);

} // namespace zorv::app
