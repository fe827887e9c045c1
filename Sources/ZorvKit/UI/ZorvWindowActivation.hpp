#pragma once

#include <chrono>

class QWidget;

namespace zorv {

// How long a window manager may take to honour a plain activation before it is asked as a pager.
inline constexpr std::chrono::milliseconds zorvActivationGrace{250};

// Raises `window` (a shown top-level widget) and asks for the keyboard. On X11 a window manager with
// focus-stealing prevention may refuse a program's own request; when the window is still not active
// after `zorvActivationGrace`, the request goes again through the window manager (_NET_ACTIVE_WINDOW
// sent as a pager), which such window managers follow.
void zorvActivateWindow(QWidget& window);

} // namespace zorv
