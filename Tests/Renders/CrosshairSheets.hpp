#pragma once

#include <QWidget>
#include <memory>

namespace zorv::testing {

// The crosshair over a drawn desktop in the current language: on the left as a compositor shows it
// (veil, filled outline, a titled window), on the right as it is without one (only its pills and the
// outline, here of a window without a title at the top of the screen).
std::unique_ptr<QWidget> makeCrosshairSheet();

} // namespace zorv::testing
