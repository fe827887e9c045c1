/*
 * Checks sending desktop notifications and hearing back about them, against a fake server on a
 * private session bus or with no bus at all. Answers and signals arrive only while the default
 * GLib main context runs, so the tests turn it themselves through spinUntil and collect what comes
 * in local variables. An environment variable decides which of the two tests runs; the other skips
 * itself.
 */
#include "Support/FakeNotificationServer.hpp"
#include "ZorvPlatform/Notifications.hpp"

#include <chrono>
#include <cstdlib>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

using zorv::platform::Notifications;
using zorv::testing::FakeNotificationServer;

namespace {

// Only the variable's presence counts, so an empty value also means a private bus.
bool privateBus() {
    return std::getenv("ZORV_TEST_PRIVATE_BUS") != nullptr;
}

// Turns the main context without blocking, so the deadline is looked at again after each step. The
// last call of done() also counts a condition met just as time ran out.
template <class Done> bool spinUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
    }
    return done();
}

} // namespace

TEST(Notifications, WithoutABusNothingIsShownAndNothingIsObserved) {
    if (privateBus()) {
        GTEST_SKIP() << "runs only without a bus";
    }
    bool answered = false;
    // Starts as 7 so that the empty id seen later must have come from the callback.
    std::optional<std::uint32_t> id = 7;
    Notifications::system().notify({"ZorvKill", "title", "body", {}, 0}, [&](std::optional<std::uint32_t> shown) {
        answered = true;
        id = shown;
    });
    EXPECT_FALSE(answered); // never inside the call
    ASSERT_TRUE(spinUntil([&] { return answered; }));
    EXPECT_EQ(id, std::nullopt);
    EXPECT_EQ(Notifications::system().observe({}), nullptr);
}

TEST(NotificationsOnSessionBus, TheServerShowsReplacesAndReportsButtonsAndClosingFromItsOwnerOnly) {
    if (!privateBus()) {
        GTEST_SKIP() << "needs a private session bus";
    }
    FakeNotificationServer server;
    ASSERT_TRUE(server.ready());
    std::vector<std::pair<std::uint32_t, std::string>> actions;
    std::vector<std::uint32_t> closed;
    // The handlers write into actions and closed by reference. Both are declared before the
    // observation and so are destroyed after it.
    auto observation = Notifications::system().observe(
        {[&](std::uint32_t id, const std::string& key) { actions.emplace_back(id, key); },
         [&](std::uint32_t id) { closed.push_back(id); }});
    ASSERT_NE(observation, nullptr);

    std::vector<std::optional<std::uint32_t>> ids;
    const Notifications::Message message{
        "ZorvKill", "ZorvKill \u2022 Rule", "Editor uses 99% CPU", {{"KILL", "Force Kill"}, {"PAUSE", "Pause"}}, 0};
    Notifications::system().notify(message, [&](std::optional<std::uint32_t> id) { ids.push_back(id); });
    ASSERT_TRUE(spinUntil([&] { return ids.size() == 1; }));
    ASSERT_TRUE(ids[0].has_value());
    ASSERT_EQ(server.calls().size(), 1u);
    const auto& call = server.calls()[0];
    EXPECT_EQ(call.appName, "ZorvKill");
    EXPECT_EQ(call.title, "ZorvKill \u2022 Rule");
    EXPECT_EQ(call.body, "Editor uses 99% CPU");
    // Each button goes out as two entries in a row, its key and then its label.
    EXPECT_EQ(call.actions, (std::vector<std::string>{"KILL", "Force Kill", "PAUSE", "Pause"}));
    EXPECT_EQ(call.replacesID, 0u);
    EXPECT_EQ(call.soundName, std::nullopt);

    // A replacement that asks for the desktop's sound of a new message.
    Notifications::Message replacement = message;
    // Naming the first id asks the server to replace that message, and the answer must carry the
    // same id again.
    replacement.replacesID = *ids[0];
    replacement.playsDefaultSound = true;
    Notifications::system().notify(replacement, [&](std::optional<std::uint32_t> id) { ids.push_back(id); });
    ASSERT_TRUE(spinUntil([&] { return ids.size() == 2; }));
    EXPECT_EQ(server.calls().back().replacesID, *ids[0]);
    EXPECT_EQ(server.calls().back().soundName, "message-new-instant");
    EXPECT_EQ(ids[1], ids[0]);

    // Another program that does not own the server's name cannot pose as it.
    FakeNotificationServer impostor;
    ASSERT_FALSE(impostor.ready());
    // The impostor signals first, so its KILL would come ahead of the owner's PAUSE if it were let
    // through.
    impostor.invokeAction(*ids[0], "KILL");
    server.invokeAction(*ids[0], "PAUSE");
    server.close(*ids[0]);
    ASSERT_TRUE(spinUntil([&] { return !closed.empty(); }));
    // A condition that is never true turns the context for the full 200 ms, giving a stray or
    // repeated signal time to show up before the lists are compared.
    spinUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(actions, (std::vector<std::pair<std::uint32_t, std::string>>{{*ids[0], "PAUSE"}}));
    EXPECT_EQ(closed, std::vector<std::uint32_t>{*ids[0]});

    // A process name is text, never markup: a markup-reading server shows it as written.
    Notifications::Message named = message;
    named.body = "<i>x</i> & <a href=\"https://example.com\">y</a> uses 99% CPU";
    Notifications::system().notify(named, [&](std::optional<std::uint32_t> id) { ids.push_back(id); });
    ASSERT_TRUE(spinUntil([&] { return ids.size() == 3; }));
    EXPECT_EQ(server.calls().back().body,
              "&lt;i&gt;x&lt;/i&gt; &amp; &lt;a href=&quot;https://example.com&quot;&gt;y&lt;/a&gt; uses 99% CPU");

    // Dropping the observation ends the reports: even the real owner's KILL no longer arrives, and
    // the count stays at the one earlier PAUSE.
    observation.reset();
    server.invokeAction(*ids[0], "KILL");
    spinUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(actions.size(), 1u);
}
