#pragma once

class QWidget;

namespace zorv {

// Scroll bars for the dark glass ground: a thin rounded handle in the strong border colour on a faint
// track, without arrow buttons, in both directions. The platform's own bars are light and would
// stand out on every dark screen. The kit's style (`ZorvGlassStyle`) draws them.

// Gives every scroll bar inside `root` (now and later, dialogs of its widgets included) the glass look.
void zorvUseGlassScrollBars(QWidget& root);

} // namespace zorv
