#pragma once

#include "Support/QtTestApplication.hpp"
#include "Support/XvfbServer.hpp"

#include <QGuiApplication>
#include <cstdlib>

namespace zorv::testing {

// Qt on a virtual X display of this test program's own: made once, before the application, for the
// whole program. Only the run that asks for it (ZORV_TEST_X_DISPLAY) gets one, as Qt cannot change its
// platform once it runs; elsewhere this answers false and such tests skip themselves.
inline bool onVirtualDisplay() {
    if (std::getenv("ZORV_TEST_X_DISPLAY") == nullptr) {
        return false;
    }
    static XvfbServer server;
    static const bool ready = [] {
        if (!server.running()) {
            return false;
        }
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        qtTestApplication();
        return QGuiApplication::platformName() == "xcb";
    }();
    return ready;
}

} // namespace zorv::testing
