#pragma once

#include <QWidget>
#include <memory>

namespace zorv::testing {

// The tray icon's menu over fixture processes (troubled ones and running apps) in the current
// language, with its running-app submenu opened beside it.
std::unique_ptr<QWidget> makeTrayMenuSheet();

} // namespace zorv::testing
