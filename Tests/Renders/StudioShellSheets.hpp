#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"

#include <QWidget>
#include <memory>
#include <string>

namespace zorv::app {
class KillStudioViewModel;
} // namespace zorv::app

namespace zorv::testing {

// The whole studio window (header, strip, sidebar with its badges and cards, the tab's screen) over a
// fixture state, in the current language, at the window's default size, on the given tab.
std::unique_ptr<QWidget> makeStudioWindowScreen(app::KillSidebarTab tab);
// The view model a window made by `makeStudioWindowScreen` reads: a test drives the window through it
// where no control of the window would.
app::KillStudioViewModel& studioViewModel(QWidget& studioWindowScreen);

// The whole studio window on one tab at the window's minimum size.
std::unique_ptr<QWidget> makeStudioMinimumScreen(app::KillSidebarTab tab);

// The studio window at its minimum width and default height (the narrow sidebar, the header's chips
// shortened).
std::unique_ptr<QWidget> makeStudioMinimumWidthScreen();

// The studio window at its minimum size with an error toast too long for one line, at rest.
std::unique_ptr<QWidget> makeStudioMinimumToastScreen();

// The kill confirmation and the administrator alert as the studio window raises them.
std::unique_ptr<QWidget> makeStudioAlertsSheet();

// The studio window with every header chip at once: troubled processes, virtual memory, the sensor's
// temperature, a focus session and high heat.
std::unique_ptr<QWidget> makeStudioEveryChipScreen();

// The studio window's menu bar with its first menu, which leads with the command menu's items, open
// below it.
std::unique_ptr<QWidget> makeStudioCommandMenuSheet();

// The quick-kill panel's content over the same state, with the search field holding `query`.
std::unique_ptr<QWidget> makeQuickKillPanelSheet(const std::string& query);

// The tray popover over the same state: the troubled section and the running apps; with `longNames`,
// over the long-names state below.
std::unique_ptr<QWidget> makeMenuBarPopoverSheet(bool longNames = false);

// The studio window on one tab, at its default or its minimum size, over the longest names real
// systems carry: a 72-character process name without a break (inspected), a GNOME autostart entry,
// paths four folders deep and a long crash-report name, with every sibling chip and the memory
// offload banner shown, and the startup entry and the crash report open in their viewers.
std::unique_ptr<QWidget> makeLongNamesScreen(app::KillSidebarTab tab, bool minimumSize);

// The quick-kill panel over the long-names state.
std::unique_ptr<QWidget> makeLongNamesQuickKillPanelSheet();

} // namespace zorv::testing
