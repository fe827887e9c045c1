#pragma once

#include "ZorvKit/System/ZorvSuiteApp.hpp"
#include "ZorvKit/System/ZorvSuiteCommandKind.hpp"
#include "ZorvKit/System/ZorvSuiteCommandResult.hpp"

#include <functional>

namespace zorv {

class ZorvSuiteCommandBus;
class ZorvWorkPool;

// Runs one awaited suite command (`execute` on the shared bus, 45 s time-out, no launching) on the
// kit's shared pool and hands its result to `onMain` on the application's thread. The task belongs
// to no view: it runs to its end even when the view that started it is gone, so `onMain` holds what
// it reaches guarded (a QPointer). Once the application object is gone the result is dropped. Call on
// the interface thread.
void runSuiteCommandInBackground(ZorvSuiteCommandKind kind, ZorvSuiteApp from, ZorvSuiteApp to,
                                 std::function<void(const ZorvSuiteCommandResult&)> onMain);
// The same on a given bus and pool.
void runSuiteCommandInBackground(const ZorvSuiteCommandBus& bus, ZorvWorkPool& pool, ZorvSuiteCommandKind kind,
                                 ZorvSuiteApp from, ZorvSuiteApp to,
                                 std::function<void(const ZorvSuiteCommandResult&)> onMain);

// Sends an open or overlay command at once (`send` on the shared bus, launching or activating the
// target as the command's kind wants); false when it could not be delivered.
bool sendSuiteCommandNow(ZorvSuiteCommandKind kind, ZorvSuiteApp from, ZorvSuiteApp to);

} // namespace zorv
