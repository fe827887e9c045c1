#pragma once

#include <QWidget>
#include <memory>

namespace zorv::testing {

// The ports and locks tab over fixture ports and an inspected path with its owners, in the current
// language, at the studio body's default size. `narrow` draws it at the smallest width the panes
// allow, so the ports header stacks into a column. With `portClosesUnderPointer` a port closes while
// the pointer rests on the list, and its row stays in place marked closed.
std::unique_ptr<QWidget> makePortsAndLocksScreen(bool narrow, bool portClosesUnderPointer = false);

// The startup manager over fixture autostart entries and units, one of them being switched; with
// `withInspector` the startup-file inspector is open over it (drawn beside the screen).
std::unique_ptr<QWidget> makeStartupManagerScreen(bool withInspector);

} // namespace zorv::testing
