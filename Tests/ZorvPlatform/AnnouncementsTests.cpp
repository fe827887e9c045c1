/*
 * Checks posting and observing named announcements in two settings, chosen by whether
 * ZORV_TEST_PRIVATE_BUS is set. Each test skips itself in the other's setting, so one run of the
 * program covers only one of them. Deliveries come in through the default GLib main context, which
 * nothing else runs here, so a test has to spin it before it looks at what was received.
 */
#include "ZorvPlatform/Announcements.hpp"

#include <chrono>
#include <cstdlib>
#include <gio/gio.h>
#include <gtest/gtest.h>

using zorv::platform::Announcements;

namespace {

bool privateBus() {
    return std::getenv("ZORV_TEST_PRIVATE_BUS") != nullptr;
}

// Runs the default main context until `done` holds or the time is up.
template <class Done> bool spinUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(2)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // FALSE keeps the iteration from blocking, so the deadline is still checked when no event
        // ever comes.
        g_main_context_iteration(nullptr, FALSE);
    }
    // Asked once more, so a condition met by the last iteration counts even if the time ran out
    // during it.
    return done();
}

} // namespace

TEST(Announcements, PostingWithoutABusIsASilentNoOp) {
    if (privateBus()) {
        GTEST_SKIP() << "runs only without a bus";
    }
    Announcements::system().post("com.vantorel.suite.datachanged.zorvkill");
    EXPECT_EQ(Announcements::system().observe("x", [](auto&, auto&) {}), nullptr);
}

TEST(AnnouncementsOnSessionBus, ObserversReceiveOnlyTheirName) {
    if (!privateBus()) {
        GTEST_SKIP() << "needs a private session bus";
    }
    std::vector<std::pair<std::string, std::string>> received;
    auto observation = Announcements::system().observe(
        "com.vantorel.suite.datachanged.zorvkill",
        [&](const std::string& name, const std::string& object) { received.emplace_back(name, object); });
    ASSERT_NE(observation, nullptr);
    Announcements::system().post("com.vantorel.suite.datachanged.other");
    Announcements::system().post("com.vantorel.suite.datachanged.zorvkill", "payload");
    ASSERT_TRUE(spinUntil([&] { return !received.empty(); }));
    spinUntil([] { return false; },
              std::chrono::milliseconds(200)); // give a stray delivery of the other name its chance to show
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, "com.vantorel.suite.datachanged.zorvkill");
    EXPECT_EQ(received[0].second, "payload");

    // Dropping the observation has to end delivery: the same name is posted again and the count
    // must stay at 1.
    observation.reset();
    Announcements::system().post("com.vantorel.suite.datachanged.zorvkill");
    spinUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(received.size(), 1u);
}
