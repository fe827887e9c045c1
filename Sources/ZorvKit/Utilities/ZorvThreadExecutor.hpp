#pragma once

#include "ZorvKit/Utilities/ZorvExecutor.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace zorv {

// Runs the main line on one thread of its own, in order, with its timers; background jobs each get a
// detached thread. Destroying it stops the main line; jobs not yet run are dropped.
class ZorvThreadExecutor final : public ZorvExecutor {
public:
    ZorvThreadExecutor();
    ~ZorvThreadExecutor() override;
    ZorvThreadExecutor(const ZorvThreadExecutor&) = delete;
    ZorvThreadExecutor& operator=(const ZorvThreadExecutor&) = delete;

    void background(Work work) override;
    void onMain(Work work) override;
    ZorvScheduledWork after(std::chrono::milliseconds delay, Work work) override;
    Clock::time_point now() const override { return Clock::now(); }
    std::chrono::system_clock::time_point date() const override { return std::chrono::system_clock::now(); }

private:
    struct Timer {
        Work work;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    void run();

    std::mutex mutex_; // guards the queue, the timers and `stopping_`
    std::condition_variable wake_;
    std::deque<Work> queue_;
    std::multimap<Clock::time_point, Timer> timers_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace zorv
