#include "ZorvKit/Utilities/ZorvThreadExecutor.hpp"
#include "ZorvKit/Utilities/ZorvWorkPool.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace zorv;
using namespace std::chrono_literals;

namespace {

// A gate work waits at until the test opens it, or until its pool asks it to stop.
struct Gate {
    std::promise<void> opened;
    std::shared_future<void> wait = opened.get_future().share();
};

// Waits for `done`, at most five seconds.
template <class Done> bool eventually(Done done) {
    for (int attempt = 0; attempt < 500 && !done(); ++attempt) {
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

} // namespace

TEST(ZorvWorkPool, RunsAtMostItsThreadsAtOnceAndEveryJobInTheEnd) {
    ZorvWorkPool pool(2);
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> finished{0};
    for (int index = 0; index < 6; ++index) {
        ASSERT_TRUE(pool.run([&] {
            const int now = ++inside;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(20ms);
            --inside;
            ++finished;
        }));
    }
    ASSERT_TRUE(eventually([&] { return finished.load() == 6; }));
    EXPECT_EQ(most.load(), 2);
}

TEST(ZorvWorkPool, WorkQueuedWhileAWorkerLetsGoOfItsLastJobWaitsForThatWorker) {
    // Whoever queued the first job learns it is done when what it held goes, and queues the next at
    // once, before the worker is back in line. The worker gives a new one time to take the next job
    // first; none is started, so the next job is still the same worker's.
    struct TellsWhenDropped {
        TellsWhenDropped(std::promise<void>& givenDropping, std::shared_future<std::thread::id> givenNextTaken)
            : dropping(givenDropping), nextTaken(std::move(givenNextTaken)) {}
        TellsWhenDropped(const TellsWhenDropped&) = delete;
        TellsWhenDropped& operator=(const TellsWhenDropped&) = delete;
        std::promise<void>& dropping;
        std::shared_future<std::thread::id> nextTaken;
        ~TellsWhenDropped() {
            dropping.set_value();
            nextTaken.wait_for(300ms);
        }
    };
    ZorvWorkPool pool(2);
    std::promise<void> dropping;
    std::promise<std::thread::id> first;
    std::promise<std::thread::id> second;
    std::shared_future<std::thread::id> secondThread = second.get_future().share();
    ASSERT_TRUE(pool.run([&first, held = std::make_shared<TellsWhenDropped>(dropping, secondThread)] {
        first.set_value(std::this_thread::get_id());
    }));
    ASSERT_EQ(dropping.get_future().wait_for(5s), std::future_status::ready);
    ASSERT_TRUE(pool.run([&second] { second.set_value(std::this_thread::get_id()); }));
    ASSERT_EQ(secondThread.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(secondThread.get(), first.get_future().get());
}

TEST(ZorvWorkPool, ClosingStopsAndJoinsRunningWorkDropsWaitingWorkAndRefusesLaterWork) {
    auto pool = std::make_unique<ZorvWorkPool>(1);
    std::promise<void> started;
    std::atomic<bool> sawStop{false};
    // The running job waits for its pool's stop; the job behind it never begins, and what it held goes.
    pool->run([&, stop = pool->stopToken()] {
        started.set_value();
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(1ms);
        }
        std::this_thread::sleep_for(50ms); // still running when the close begins its wait
        sawStop = true;
    });
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watched = held;
    std::atomic<bool> waitingRan{false};
    pool->run([&waitingRan, held] { waitingRan = true; });
    held.reset();
    started.get_future().wait();

    pool->close();
    EXPECT_TRUE(sawStop.load()) << "the close returned before the running job ended";
    EXPECT_FALSE(waitingRan.load());
    EXPECT_TRUE(watched.expired()) << "the dropped job still holds what it captured";
    EXPECT_TRUE(pool->isClosed());
    EXPECT_FALSE(pool->run([&] { waitingRan = true; }));
    pool.reset();
    EXPECT_FALSE(waitingRan.load());
}

TEST(ZorvWorkPool, APoolLetGoOfInItsOwnJobEndsWithoutWaitingForItself) {
    // The job holds the last handle of its pool, as a service's job may hold the last handle of the
    // service that owns the pool: the pool closes on its own thread, which the shared pool joins later.
    auto pool = std::make_shared<ZorvWorkPool>(2);
    std::promise<void> ended;
    auto future = ended.get_future();
    std::weak_ptr<ZorvWorkPool> watched = pool;
    pool->run([held = pool, &ended]() mutable {
        held.reset();
        ended.set_value();
    });
    pool.reset();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(eventually([&] { return watched.expired(); }));
}

TEST(ZorvThreadExecutor, DestroyedWhileBackgroundWorkRunsItJoinsTheWorkAndDropsItsLateResult) {
    auto executor = std::make_unique<ZorvThreadExecutor>(2);
    Gate gate;
    std::promise<void> started;
    std::atomic<bool> finished{false};
    std::atomic<bool> delivered{false};
    ZorvExecutor* raw = executor.get();
    executor->background([&, stop = executor->stopToken()] {
        started.set_value();
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(1ms);
        }
        // A late result: the main line has stopped, so it never runs.
        raw->onMain([&] { delivered = true; });
        raw->after(0ms, [&] { delivered = true; });
        finished = true;
    });
    started.get_future().wait();
    executor.reset();
    EXPECT_TRUE(finished.load()) << "the executor went before its background work ended";
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(delivered.load());
}

TEST(ZorvThreadExecutor, AnExecutorLetGoOfOnItsOwnThreadsEndsCleanly) {
    // The last holder lets go on the main line, then on a background thread.
    for (const bool onMain : {true, false}) {
        auto executor = std::make_shared<ZorvThreadExecutor>(2);
        std::weak_ptr<ZorvThreadExecutor> watched = executor;
        std::promise<void> ended;
        auto future = ended.get_future();
        auto letGo = [held = executor, &ended]() mutable {
            held.reset();
            ended.set_value();
        };
        if (onMain) {
            executor->onMain(std::move(letGo));
        } else {
            executor->background(std::move(letGo));
        }
        executor.reset();
        ASSERT_EQ(future.wait_for(5s), std::future_status::ready) << (onMain ? "main line" : "background");
        EXPECT_TRUE(eventually([&] { return watched.expired(); }));
    }
}
