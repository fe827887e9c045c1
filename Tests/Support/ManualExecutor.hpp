#pragma once

#include "ZorvKit/Utilities/ZorvExecutor.hpp"

#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace zorv::testing {

// An executor on a virtual clock for tests: nothing runs until the test says so. Background and main
// work queue up and run on the test's thread in `runUntilIdle`, in the order given; delayed work runs
// when `advance` moves the clock past it.
class ManualExecutor final : public ZorvExecutor {
public:
    void background(Work work) override { push(std::move(work)); }
    void onMain(Work work) override { push(std::move(work)); }
    ZorvScheduledWork after(std::chrono::milliseconds delay, Work work) override {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard lock(mutex_);
        timers_.emplace(now_ + delay, Timer{std::move(work), cancelled});
        return ZorvScheduledWork(cancelled);
    }
    Clock::time_point now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    std::chrono::system_clock::time_point date() const override {
        std::lock_guard lock(mutex_);
        return std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50)) + (now_ - Clock::time_point());
    }

    void runUntilIdle() {
        while (auto work = pop()) {
            (*work)();
        }
    }

    // Moves the clock forward, running every delayed job that falls due on the way at its time.
    void advance(Clock::duration by) {
        runUntilIdle();
        const auto target = now() + by;
        while (true) {
            Work work;
            {
                std::lock_guard lock(mutex_);
                if (timers_.empty() || timers_.begin()->first > target) {
                    now_ = target;
                    break;
                }
                now_ = timers_.begin()->first;
                auto timer = std::move(timers_.begin()->second);
                timers_.erase(timers_.begin());
                if (timer.cancelled->load()) {
                    continue;
                }
                work = std::move(timer.work);
            }
            work();
            runUntilIdle();
        }
        runUntilIdle();
    }

private:
    struct Timer {
        Work work;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    void push(Work work) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    std::optional<Work> pop() {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
            return std::nullopt;
        }
        auto work = std::move(queue_.front());
        queue_.pop_front();
        return work;
    }

    mutable std::mutex mutex_; // guards the queue, the timers and the clock (sign-in callbacks come from other threads)
    std::deque<Work> queue_;
    std::multimap<Clock::time_point, Timer> timers_;
    Clock::time_point now_{};
};

} // namespace zorv::testing
