#include "Support/QtTestApplication.hpp"
#include "ZorvPlatform/Announcements.hpp"
#include "ZorvPlatform/MainLoop.hpp"

#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

// Qt on this system runs its event loop on the GLib main context, so the kit's GLib sources (timers,
// D-Bus signals, desktop-entry monitors) are served by the app's own loop without a second one.

TEST(QtMainLoop, RunsTheKitsGLibTimeouts) {
    auto& application = zorv::testing::qtTestApplication();
    bool ran = false;
    zorv::platform::mainloop::schedule(std::chrono::milliseconds(20), [&] {
        ran = true;
        application.exit(0);
    });
    QTimer::singleShot(5000, [&] { application.exit(1); });
    EXPECT_EQ(application.exec(), 0);
    EXPECT_TRUE(ran);
}

TEST(QtMainLoopOnSessionBus, DeliversTheKitsDBusSignals) {
    if (std::getenv("ZORV_TEST_PRIVATE_BUS") == nullptr) {
        GTEST_SKIP() << "needs a private session bus";
    }
    auto& application = zorv::testing::qtTestApplication();
    auto& announcements = zorv::platform::Announcements::system();
    std::string received;
    auto observation = announcements.observe("com.vantorel.suite.datachanged.zorvkill",
                                             [&](const std::string&, const std::string& object) {
                                                 received = object;
                                                 application.exit(0);
                                             });
    ASSERT_NE(observation, nullptr);
    QTimer::singleShot(0, [&] { announcements.post("com.vantorel.suite.datachanged.zorvkill", "from-the-loop"); });
    QTimer::singleShot(5000, [&] { application.exit(1); });
    EXPECT_EQ(application.exec(), 0);
    EXPECT_EQ(received, "from-the-loop");
}
