#pragma once

class QWidget;

namespace zorv {

// Draws the keyboard-focus ring around `container` (a field's painted box: the search capsule around a
// frameless line edit) while `field` has the focus: a child of the container above its other children,
// as large as the container, painting only the ring and letting every press through. The ring follows
// the container's corner radius.
void zorvShowFocusRingAround(QWidget& container, QWidget& field, double cornerRadius);

} // namespace zorv
