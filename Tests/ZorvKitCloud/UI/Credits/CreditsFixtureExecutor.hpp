#pragma once

#include "ZorvKit/Utilities/ZorvExecutor.hpp"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

namespace zorv::testing {

// Runs the stores' work on the calling thread when asked; delayed work (polls) never comes due. (The
// render harness also links the app's own manual executor, so this one has a name of its own.)
class CreditsFixtureExecutor final : public ZorvExecutor {
public:
    void background(Work work) override { push(std::move(work)); }
    void onMain(Work work) override { push(std::move(work)); }
    ZorvScheduledWork after(std::chrono::milliseconds, Work) override {
        return ZorvScheduledWork(std::make_shared<std::atomic<bool>>(true));
    }
    Clock::time_point now() const override { return Clock::time_point(); }
    std::chrono::system_clock::time_point date() const override {
        return std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 56));
    }
    void runUntilIdle() {
        while (true) {
            Work work;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty()) {
                    return;
                }
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
    }

private:
    void push(Work work) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    std::mutex mutex_; // guards the queue
    std::deque<Work> queue_;
};

} // namespace zorv::testing
