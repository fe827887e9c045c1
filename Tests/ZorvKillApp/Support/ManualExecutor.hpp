#pragma once

#include "ZorvKillApp/Services/Executor.hpp"

#include <cstddef>
#include <deque>
#include <vector>

namespace zorv::testing {

// An executor on a virtual clock for tests: nothing runs until the test says so. Background work and
// main-thread work wait in queues that `runUntilIdle` empties (background first, in order, then the
// main queue, until both stay empty); `advance` moves the clock and runs each delayed job that falls
// due, in time order, followed by what it queued. Single-threaded: every job runs on the test's thread.
class ManualAppExecutor final : public app::Executor {
public:
    void background(app::WorkPool pool, Work work) override;
    void onMain(Work work) override;
    app::ScheduledWork after(std::chrono::milliseconds delay, Work work) override;
    Clock::time_point now() const override { return now_; }

    void runUntilIdle();
    void advance(std::chrono::milliseconds by);

    // How many jobs went to each pool so far.
    std::size_t submitted(app::WorkPool pool) const;
    std::size_t pendingTimers() const;

private:
    struct Timer {
        Clock::time_point due;
        std::size_t order;
        app::ScheduledWork handle;
        Work work;
    };

    Clock::time_point now_{std::chrono::hours(1000)};
    std::deque<Work> background_;
    std::deque<Work> main_;
    std::vector<Timer> timers_;
    std::size_t nextOrder_ = 0;
    std::size_t refreshSubmitted_ = 0;
    std::size_t blockingSubmitted_ = 0;
};

} // namespace zorv::testing
