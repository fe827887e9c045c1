#pragma once

#include <QString>

class QMessageBox;

namespace zorv::app {

// The width a confirmation's text column asks for: enough for its message to wrap into a few
// comfortable lines, and for its title to show whole in the window manager's title bar beside the
// bar's icon and buttons; never wider than `screenWidth` allows.
int alertTextWidth(const QString& title, int screenWidth);

// Gives a confirmation box that room: a box sizes itself to its shortest text and wraps its message
// into a narrow column, and the window manager then cuts its title. A box of one text gets it before its
// text is set; a box with a message under its main text once the message is there (the box lays itself
// out anew when the message first comes), then sized again by setting the message once more.
void giveAlertRoom(QMessageBox& box, const QString& title);

} // namespace zorv::app
