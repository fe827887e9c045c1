#pragma once

#include <QWidget>
#include <memory>

namespace zorv::testing {

// Every glass component of the kit in each of its states, labelled in the current language, on the
// app's ground: brand marks, cards, the glass and primary buttons (resting, pressed, switched on,
// disabled), a wrapping flow of chips, toast banners and input fields.
std::unique_ptr<QWidget> makeComponentSheet();

} // namespace zorv::testing
