#pragma once

#include "ZorvKit/Design/ZorvGlassStyle.hpp"

#include <QApplication>
#include <cstdlib>

namespace zorv::testing {

// The one QApplication of a Qt test program, made on first use, with the app's style. Without a
// platform chosen by the caller it draws offscreen, so widget tests need no display.
inline QApplication& qtTestApplication() {
    static int argc = 1;
    static char name[] = "zorv-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        auto* made = new QApplication(argc, argv);
        // The app's own style and palette, so what a test draws is what the app shows on a desktop.
        zorvInstallGlassStyle();
        return made;
    }();
    return *application;
}

} // namespace zorv::testing
