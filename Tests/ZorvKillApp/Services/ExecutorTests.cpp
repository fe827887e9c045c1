/*
 * Checks the two executors that run background work and timers: a manual one whose clock moves
 * only when a test advances it, and a Qt one with real threads. Work goes to the refresh or the
 * blocking pool through background, and results return through onMain or after, which under Qt
 * need a running event loop. The Qt tests therefore set up the shared application before the
 * executor and process events themselves when they expect a result. Flags and counters that
 * several threads touch at once are atomic.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Services/QtExecutor.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using zorv::app::QtExecutor;
using zorv::app::WorkPool;
using zorv::testing::ManualAppExecutor;

namespace {

// Runs the Qt event loop until `done` holds or the time is up.
template <class Done> bool processEventsUntil(Done done, std::chrono::milliseconds limit = 5s) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limit.count()) {
        // The 20 ms cap one pass, so a steady stream of events cannot keep the loop from looking
        // at the condition and the time limit.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Asking once more makes the result depend on the condition and not on whether the time ran
    // out in the same round.
    return done();
}

} // namespace

TEST(ManualAppExecutor, DelayedWorkRunsWhenTheVirtualClockReachesIt) {
    ManualAppExecutor executor;
    const auto start = executor.now();
    std::vector<std::string> log;
    executor.after(2000ms, [&] { log.push_back("two seconds at " + std::to_string((executor.now() - start) / 1ms)); });
    auto cancelled = executor.after(1000ms, [&] { log.push_back("cancelled"); });
    executor.after(500ms, [&] {
        log.push_back("half");
        // Work queued by a timer runs before the clock moves on.
        executor.background(WorkPool::refresh, [&] { executor.onMain([&] { log.push_back("refresh done"); }); });
    });
    // Three timers were set and one is taken back, which leaves the two counted below.
    cancelled.cancel();
    EXPECT_EQ(executor.pendingTimers(), 2u);

    executor.advance(499ms);
    EXPECT_TRUE(log.empty());
    executor.advance(1ms);
    EXPECT_EQ(log, (std::vector<std::string>{"half", "refresh done"}));
    // The clock goes from 500 to 10500 ms in one call, yet the timer logs 2000: the clock stops at
    // each due time on the way, so the work sees its own moment and not the end of the jump.
    executor.advance(10s);
    EXPECT_EQ(log, (std::vector<std::string>{"half", "refresh done", "two seconds at 2000"}));
    EXPECT_EQ(executor.now() - start, 10500ms);
    EXPECT_EQ(executor.submitted(WorkPool::refresh), 1u);
    EXPECT_EQ(executor.submitted(WorkPool::blocking), 0u);
    EXPECT_EQ(executor.pendingTimers(), 0u);
}

TEST(QtExecutor, TheRefreshPoolRunsOneJobAtATimeAndTheBlockingPoolIsWide) {
    zorv::testing::qtTestApplication();
    QtExecutor executor;
    EXPECT_EQ(executor.maxThreads(WorkPool::refresh), 1);
    EXPECT_GE(executor.maxThreads(WorkPool::blocking), 16);

    // Blocking jobs that wait for each other can only finish if they run side by side.
    std::atomic<int> arrived{0};
    std::atomic<int> finished{0};
    constexpr int waiting = 8;
    for (int i = 0; i < waiting; ++i) {
        executor.background(WorkPool::blocking, [&] {
            ++arrived;
            for (int spin = 0; spin < 500 && arrived.load() < waiting; ++spin) {
                std::this_thread::sleep_for(2ms);
            }
            ++finished;
        });
    }
    // Refresh jobs never overlap, even while the blocking pool is busy.
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::atomic<int> refreshes{0};
    for (int i = 0; i < 5; ++i) {
        executor.background(WorkPool::refresh, [&] {
            // Were two jobs inside at once, the second increment would give 2. The short sleep
            // keeps each job inside long enough for an overlap to show.
            int now = ++inside;
            mostInside = std::max(mostInside.load(), now);
            std::this_thread::sleep_for(5ms);
            --inside;
            ++refreshes;
        });
    }
    // The jobs count through references to the locals above, so the numbers are read only after
    // both pools have run empty.
    ASSERT_TRUE(executor.waitForIdle(10s));
    EXPECT_EQ(finished.load(), waiting);
    EXPECT_EQ(arrived.load(), waiting);
    EXPECT_EQ(refreshes.load(), 5);
    EXPECT_EQ(mostInside.load(), 1);
}

TEST(QtExecutor, DrainingAtQuitWaitsForRunningWorkAndDropsTheRest) {
    zorv::testing::qtTestApplication();
    QtExecutor executor;
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<int> ran{0};
    // Holds the single refresh thread until it is released, which forces the three jobs below to
    // wait in the queue.
    executor.background(WorkPool::refresh, [&] {
        started = true;
        while (!release.load()) {
            std::this_thread::sleep_for(1ms);
        }
        ++ran;
    });
    for (int i = 0; i < 3; ++i) {
        executor.background(WorkPool::refresh, [&] { ++ran; });
    }
    // Without this wait the drain could find the first job still queued and drop it too, and the
    // count would be 0 instead of 1.
    while (!started.load()) {
        std::this_thread::sleep_for(1ms);
    }
    // The drain blocks the calling thread, so the release must come from another one.
    std::thread releaser([&] {
        std::this_thread::sleep_for(30ms);
        release = true;
    });
    EXPECT_TRUE(executor.drain(5s));
    releaser.join();
    EXPECT_EQ(ran.load(), 1); // the running job finished; the three waiting ones never started
}

TEST(QtExecutor, ResultsComeBackOnTheGuiThreadAndCancelledTimersStaySilent) {
    auto& application = zorv::testing::qtTestApplication();
    QtExecutor executor;
    // Plain pointers are enough: the worker writes its own before it posts the result, and this
    // thread reads both only after the posted call has run here.
    QThread* workerThread = nullptr;
    QThread* resultThread = nullptr;
    executor.background(WorkPool::refresh, [&] {
        workerThread = QThread::currentThread();
        executor.onMain([&] { resultThread = QThread::currentThread(); });
    });
    ASSERT_TRUE(processEventsUntil([&] { return resultThread != nullptr; }));
    EXPECT_NE(workerThread, application.thread());
    EXPECT_EQ(resultThread, application.thread());

    bool fired = false;
    bool cancelledFired = false;
    const auto start = executor.now();
    std::chrono::steady_clock::duration waited{};
    executor.after(50ms, [&] {
        fired = true;
        waited = executor.now() - start;
    });
    // Due before the 50 ms timer, so if the cancel had no effect it would have fired by the time
    // the loop below ends.
    executor.after(20ms, [&] { cancelledFired = true; }).cancel();
    ASSERT_TRUE(processEventsUntil([&] { return fired; }));
    // 5 ms of slack allow for a timer that fires slightly early.
    EXPECT_GE(waited, 45ms);
    EXPECT_FALSE(cancelledFired);
}

TEST(QtExecutor, AShutdownWhileWorkRunsWaitsForItAndDropsItsLateResultsTimersAndLaterWork) {
    zorv::testing::qtTestApplication();
    auto executor = std::make_unique<QtExecutor>();
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    std::atomic<int> delivered{0};
    QtExecutor* raw = executor.get();
    bool timerFired = false;
    // It falls due while the shutdown waits, but no events are processed until after that, so it
    // must be dropped and not just delayed.
    executor->after(10ms, [&] { timerFired = true; });
    for (const auto pool : {WorkPool::refresh, WorkPool::blocking}) {
        executor->background(pool, [&, raw] {
            started = true;
            while (!release.load()) {
                std::this_thread::sleep_for(1ms);
            }
            // The extra pause puts the hand-back after the release, when the shutdown is already
            // waiting for this job.
            std::this_thread::sleep_for(20ms);
            // Results handed back while the executor shuts down never reach the GUI thread.
            raw->onMain([&] { ++delivered; });
            raw->after(0ms, [&] { ++delivered; });
            finished = true;
        });
    }
    // Either job may set the flag; one running job is enough for the shutdown to have something to
    // wait for.
    while (!started.load()) {
        std::this_thread::sleep_for(1ms);
    }
    std::thread releaser([&] {
        std::this_thread::sleep_for(30ms);
        release = true;
    });
    executor->shutdown();
    releaser.join();
    EXPECT_TRUE(finished.load()) << "the shutdown returned before the running work ended";
    bool lateRan = false;
    // Work given to an executor that is already shut down is dropped without a crash or a late
    // run.
    executor->background(WorkPool::blocking, [&] { lateRan = true; });
    executor.reset();
    QElapsedTimer settle;
    settle.start();
    // 100 ms of event processing give leftover deliveries and the 10 ms timer a chance to show up
    // before the checks, with the executor already destroyed.
    while (settle.elapsed() < 100) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(delivered.load(), 0);
    EXPECT_FALSE(timerFired);
    EXPECT_FALSE(lateRan);
}
