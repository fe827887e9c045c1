#pragma once

#include <QList>
#include <QObject>
#include <string_view>

class QWidget;

namespace zorv {

// Where a menu command without a target of its own goes, as the first object that answers it. Editing
// commands ("undo", "redo", "cut", "copy", "paste", "selectAll") start at the widget with the keyboard
// focus and climb its parents (text fields answer them); every command then goes to the application
// delegate, then to the kit's own answers for the app and window commands:
// "hide" (hides the app's windows), "unhideAllApplications" (shows them again), "terminate" (quits),
// "performMiniaturize" and "performClose" (the active window), "arrangeInFront" (raises the app's
// windows). "hideOtherApplications" has no answer on X11: a program cannot hide other programs'
// windows, so that command stays disabled. A target answers a command by a slot or invokable method
// of that name without arguments. GUI thread only.
namespace zorvResponderChain {

// The app's delegate, asked after the focused widgets (none: not asked). Not owned.
void setApplicationDelegate(QObject* delegate);
QObject* applicationDelegate();

// Whether some target answers `action` now (what a menu shows as enabled).
bool canPerform(std::string_view action);

// Sends `action` to the first target that answers it; false when none does.
bool perform(std::string_view action);

// The app's windows that the window manager manages, in the order Qt lists them: no panels, popups or
// dialogs, and no window the manager is told to pass over, such as the tray icon's own window (hiding
// that one would leave the app without a way back).
QList<QWidget*> applicationWindows();
// Whether `widget` is one of those windows (made or not, shown or not).
bool isApplicationWindow(const QWidget& widget);

} // namespace zorvResponderChain

} // namespace zorv
