#pragma once

#include <QApplication>
#include <cstdlib>

namespace zorv::testing {

// The one QApplication of a Qt test program, made on first use. Without a platform chosen by the
// caller it draws offscreen, so widget tests need no display.
inline QApplication& qtTestApplication() {
    static int argc = 1;
    static char name[] = "zorv-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        return new QApplication(argc, argv);
    }();
    return *application;
}

} // namespace zorv::testing
