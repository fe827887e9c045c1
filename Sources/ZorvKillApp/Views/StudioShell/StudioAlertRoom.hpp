#pragma once

#include <QString>

class QMessageBox;

namespace zorv::app {

// The width a confirmation's text column asks for: enough for its message to wrap into a few
// comfortable lines, and for its title to show whole in the window manager's title bar beside the
// bar's icon and buttons; never wider than `screenWidth` allows.
int alertTextWidth(const QString& title, int screenWidth);

// Gives a confirmation box that room before its texts are set: a box sizes itself to its shortest
// text and wraps its message into a narrow column, and the window manager then cuts its title.
void giveAlertRoom(QMessageBox& box, const QString& title);

} // namespace zorv::app
