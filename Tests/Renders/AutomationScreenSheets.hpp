#pragma once

#include <QWidget>
#include <memory>

namespace zorv::testing {

// The automation and autopsy, history and settings tabs over fixture state, in the current language,
// at the studio window's content size; and the raw report sheet with a fixture report.
std::unique_ptr<QWidget> makeAutopsyScreen();
std::unique_ptr<QWidget> makeAutopsyRawReportSheet();
std::unique_ptr<QWidget> makeKillHistoryScreen();
std::unique_ptr<QWidget> makeKillSettingsScreen();

} // namespace zorv::testing
