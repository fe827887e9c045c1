#pragma once

#include <QString>

class QWidget;

namespace zorv {

// Scroll bars for the dark glass ground: a thin rounded handle in the strong border colour on a faint
// track, without arrow buttons, in both directions. The platform's own bars are light and would
// stand out on every dark screen.

// The style rules for those bars, from the design's tokens.
QString zorvGlassScrollBarStyleSheet();

// Gives every scroll bar inside `root` (now and later) the glass look; `root` keeps its other rules.
// Put it on the dark surface itself, not on its window, so dialogs of the window keep the platform's
// look.
void zorvUseGlassScrollBars(QWidget& root);

} // namespace zorv
