#pragma once

#include <QWidget>
#include <memory>

namespace zorv::testing {

// The kit's credits and AI settings views over a credits store on an in-process gateway and a fixture
// catalog, in the current language, on the app's ground.

// Header pills in each health, the wallet popover signed in and signed out.
std::unique_ptr<QWidget> makeCreditsWalletSheet();
// The budget summary, the budget editor open with a message, and the sign-in block while a device
// code waits and with the connection-code row open.
std::unique_ptr<QWidget> makeCreditsBlocksSheet();
// The AI settings card signed in, every section open, the own-key provider chosen.
std::unique_ptr<QWidget> makeAISettingsCardSheet();
// The AI settings card signed out with its sections closed, the credits provider chosen.
std::unique_ptr<QWidget> makeAISettingsCardClosedSheet();
// The signed-in card at a narrow width, its list showing two models whose summaries need two lines.
std::unique_ptr<QWidget> makeAISettingsCardNarrowSheet();
// The signed-in card with the keyboard on the first model row, which wears the focus ring.
std::unique_ptr<QWidget> makeAISettingsCardKeyboardSheet();

} // namespace zorv::testing
