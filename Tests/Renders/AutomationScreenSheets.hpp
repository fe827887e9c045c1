#pragma once

#include <QWidget>
#include <memory>

namespace zorv::testing {

// The automation and autopsy, history and settings tabs over fixture state, in the current language,
// at the studio window's content size; and the raw report sheet with a fixture report.
// `scrolledToEnd` shows the lower cards: the watchdog rules and the crash autopsy.
std::unique_ptr<QWidget> makeAutopsyScreen(bool scrolledToEnd);
std::unique_ptr<QWidget> makeAutopsyRawReportSheet();
// The thermal radar with a consumer's row menu opened and then a refresh published under it: the
// menu's picture beside the card is taken after the refresh, from the menu that stayed open.
std::unique_ptr<QWidget> makeThermalRadarMenuSheet();
std::unique_ptr<QWidget> makeKillHistoryScreen();
std::unique_ptr<QWidget> makeKillSettingsScreen(bool scrolledToEnd);

} // namespace zorv::testing
