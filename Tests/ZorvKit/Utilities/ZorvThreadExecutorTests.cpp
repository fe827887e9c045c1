/*
 * Checks that work posted to the main line runs in posting order on one thread, apart from
 * background work, and that delayed work follows by due time. The main jobs write to one list
 * under a mutex, and the last of them fulfils a promise the test waits on before reading that
 * list.
 */
#include "ZorvKit/Utilities/ZorvThreadExecutor.hpp"

#include <future>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

using namespace zorv;
using namespace std::chrono_literals;

TEST(ZorvThreadExecutor, RunsMainWorkInOrderOnOneThreadAndDelayedWorkWhenDue) {
    ZorvThreadExecutor executor;
    std::mutex mutex;
    std::vector<std::string> order;
    std::set<std::thread::id> threads;
    std::promise<void> done;
    auto record = [&](std::string what) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(what));
        threads.insert(std::this_thread::get_id());
    };
    auto cancelled = executor.after(20ms, [&] { record("cancelled"); });
    cancelled.cancel();
    // Posted before the 30ms job but due after it, so "early" must still come before "late".
    executor.after(60ms, [&] {
        record("late");
        done.set_value();
    });
    executor.after(30ms, [&] { record("early"); });
    for (int index = 0; index < 3; ++index) {
        executor.onMain([&, index] { record(std::to_string(index)); });
    }
    std::promise<std::thread::id> background;
    executor.background([&] { background.set_value(std::this_thread::get_id()); });
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "2", "early", "late"}));
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_FALSE(threads.contains(background.get_future().get()));
    EXPECT_TRUE(cancelled.isCancelled());
}
