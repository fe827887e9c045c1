/*
 * Drives a NotificationDispatcher against a fake notification server, an executor that runs its
 * tasks when the test says so, and a clock the test moves by hand. Alerts enter through
 * postProcessAlert and land in server.posted; server.answer then gives the post at that index its
 * id, and invokeAction plays a button press on such an id. A press arrives in the fixture's calls
 * only once executor.runUntilIdle has run. Tests that check buttons call configureIfPossible
 * first.
 */
#include "ZorvKillApp/Services/NotificationDispatcher.hpp"
#include "ZorvKillApp/Support/FakeNotifications.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"

#include <gtest/gtest.h>
#include <tuple>

using namespace std::chrono_literals;
using zorv::app::NotificationDispatcher;
using zorv::testing::FakeNotifications;
using zorv::testing::ManualAppExecutor;

namespace zorv {
namespace {

using Call = std::tuple<std::int32_t, KillAction, std::uint64_t>;

class NotificationDispatcherTest : public ::testing::Test {
protected:
    NotificationDispatcherTest() {
        dispatcher->setOnNotificationAction([this](std::int32_t pid, KillAction action, std::uint64_t startTime) {
            calls.emplace_back(pid, action, startTime);
        });
    }

    // Declared before dispatcher, which is built from them. Members are destroyed in reverse
    // order, so the dispatcher goes while server, executor and clock still exist.
    FakeNotifications server;
    ManualAppExecutor executor;
    // The 400 ms fraction leaves room to add 500 ms and stay in the same whole second.
    Date clock = std::chrono::system_clock::time_point(1'800'000'000s + 400ms);
    std::unique_ptr<NotificationDispatcher> dispatcher =
        std::make_unique<NotificationDispatcher>(server, executor, [this] { return clock; });
    std::vector<Call> calls;
};

TEST_F(NotificationDispatcherTest, TheFirstConfigurationFixesTheButtonsAndListensOnce) {
    EXPECT_FALSE(dispatcher->didRegister());
    // Before it is configured an alert has no buttons: nobody would hear the answer.
    dispatcher->postProcessAlert("t", "b", 812, 0, true);
    EXPECT_TRUE(server.posted.back().message.actions.empty());

    dispatcher->configureIfPossible(ZorvLanguage::tr, false);
    // Asks for another language, yet the Turkish labels expected below show that the first call's
    // choice stays.
    dispatcher->configureIfPossible(ZorvLanguage::en, true);
    EXPECT_TRUE(dispatcher->didRegister());
    EXPECT_EQ(server.observations, 1);
    // The first alert for 812 was never answered. In the same second this one would wait behind
    // it; a new second gives it an identifier of its own.
    clock += 1s;
    dispatcher->postProcessAlert("ZorvKill \u2022 CPU", "Editor uses 99%", 812, 0, true);
    const auto& message = server.posted.back().message;
    EXPECT_EQ(message.appName, "ZorvKill");
    EXPECT_EQ(message.title, "ZorvKill \u2022 CPU");
    EXPECT_EQ(message.body, "Editor uses 99%");
    EXPECT_TRUE(message.playsDefaultSound); // the desktop's sound of a new message
    EXPECT_EQ(message.actions,
              (std::vector<platform::Notifications::Action>{{"ZORVKILL_ACTION_KILL", "Zorla Öldür (SIGKILL)"},
                                                            {"ZORVKILL_ACTION_PAUSE", "Duraklat (SIGSTOP)"}}));

    const auto count = server.posted.size();
    dispatcher->postProcessAlert("t", "b", 812, 0, false);
    EXPECT_EQ(server.posted.size(), count);
}

TEST_F(NotificationDispatcherTest, AnAlertForTheSameProcessInTheSameSecondTakesThePlaceOfTheFirst) {
    EXPECT_EQ(NotificationDispatcher::requestIdentifier(812, clock), "zorvkill-812-1800000000");
    dispatcher->configureIfPossible(ZorvLanguage::en, false);

    dispatcher->postProcessAlert("first", "b", 812, 0, true);
    // Asked again before the server has answered the first: it waits for the first one's id.
    dispatcher->postProcessAlert("second", "b", 812, 0, true);
    dispatcher->postProcessAlert("third", "b", 812, 0, true);
    ASSERT_EQ(server.posted.size(), 1u);
    server.answer(0, 7);
    // Of the alerts that waited, only the newest goes out: "second" never reaches the server.
    ASSERT_EQ(server.posted.size(), 2u);
    EXPECT_EQ(server.posted[1].message.title, "third");
    EXPECT_EQ(server.posted[1].message.replacesID, 7u);
    // The replacement keeps id 7. Without this answer the next alert for 812 would be held back as
    // well.
    server.answer(1, 7);

    clock += 500ms; // still the same whole second
    dispatcher->postProcessAlert("fourth", "b", 812, 0, true);
    EXPECT_EQ(server.posted.back().message.replacesID, 7u);
    server.answer(2, 7);

    // Another process, or the next second, is an alert of its own.
    dispatcher->postProcessAlert("other", "b", 813, 0, true);
    EXPECT_EQ(server.posted.back().message.replacesID, 0u);
    // 1,800,000,000.9 s plus 200 ms is 1,800,000,001.1 s, so the identifier for 812 now ends in
    // 1800000001 and no longer matches the earlier alert.
    clock += 200ms;
    dispatcher->postProcessAlert("later", "b", 812, 0, true);
    EXPECT_EQ(server.posted.back().message.replacesID, 0u);
}

TEST_F(NotificationDispatcherTest, ButtonsBecomeActionsOnTheGUIThreadForTheProcessOfTheAlert) {
    dispatcher->configureIfPossible(ZorvLanguage::en, false);
    // Pairs of pid and server id. The start times run from 5000 to 5003 in the same order, so 5000
    // in the expected calls ties them to the first alert.
    const std::vector<std::pair<std::int32_t, std::uint32_t>> alerts{{812, 1}, {1, 2}, {0, 3}, {900, 4}};
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        dispatcher->postProcessAlert("t", "b", alerts[i].first, 5000 + i, true);
        server.answer(i, alerts[i].second);
    }

    server.invokeAction(1, "ZORVKILL_ACTION_KILL");
    EXPECT_TRUE(calls.empty()); // not inside the server's signal
    executor.runUntilIdle();
    server.invokeAction(1, "ZORVKILL_ACTION_PAUSE");
    server.invokeAction(1, "default");               // the notification itself was clicked
    server.invokeAction(2, "ZORVKILL_ACTION_KILL");  // process 1
    server.invokeAction(3, "ZORVKILL_ACTION_KILL");  // process 0
    server.invokeAction(99, "ZORVKILL_ACTION_KILL"); // not ours
    // 900 is an ordinary pid, unlike 1 and 0, so only the close can explain why its button leads
    // to no call.
    server.close(4);
    server.invokeAction(4, "ZORVKILL_ACTION_KILL"); // closed: forgotten
    executor.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<Call>{{812, KillAction::killTree, 5000}, {812, KillAction::suspend, 5000}}));

    // A dispatcher that is gone acts no more, even for a button already chosen.
    server.invokeAction(1, "ZORVKILL_ACTION_KILL");
    // The press is already waiting on the executor here, so the queued task runs after its
    // dispatcher has been destroyed.
    dispatcher.reset();
    executor.runUntilIdle();
    EXPECT_EQ(calls.size(), 2u);
}

} // namespace
} // namespace zorv
