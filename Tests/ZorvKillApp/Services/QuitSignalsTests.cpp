#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Services/QuitSignals.hpp"

#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

using zorv::app::QuitSignals;

// Each signal reaches the loop as a quit request; the test process signals only itself, and only
// while the handlers are in place.
TEST(QuitSignals, TermIntAndHupBecomeAQuitRequestOnTheLoop) {
    auto& application = zorv::testing::qtTestApplication();
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        QuitSignals quitSignals;
        ASSERT_TRUE(quitSignals.active());
        std::vector<int> received;
        QObject::connect(&quitSignals, &QuitSignals::quitRequested, [&](int signal) {
            received.push_back(signal);
            application.exit(0);
        });
        QTimer::singleShot(0, [number] { ::raise(number); });
        QTimer::singleShot(5000, [&] { application.exit(1); });
        EXPECT_EQ(application.exec(), 0);
        EXPECT_EQ(received, std::vector<int>{number});
    }
    // With the object gone the previous handlers are back.
    struct sigaction current = {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}
