#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"

#include <QWidget>
#include <memory>

namespace zorv::testing {

// The whole studio window (header, strip, sidebar with its badges and cards, the tab's screen) over a
// fixture state, in the current language, at the window's default size, on the given tab.
std::unique_ptr<QWidget> makeStudioWindowScreen(app::KillSidebarTab tab);

} // namespace zorv::testing
