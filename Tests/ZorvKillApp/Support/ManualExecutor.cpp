/*
 * Submitting only fills two queues and a timer list; the drain loop and the clock loop take jobs
 * out again. Each job is moved out of its container before it runs, since it may submit more work
 * to that same container.
 */
#include "ZorvKillApp/Support/ManualExecutor.hpp"

#include <algorithm>

namespace zorv::testing {

void ManualAppExecutor::background(app::WorkPool pool, Work work) {
    ++(pool == app::WorkPool::refresh ? refreshSubmitted_ : blockingSubmitted_);
    background_.push_back(std::move(work));
}

void ManualAppExecutor::onMain(Work work) {
    main_.push_back(std::move(work));
}

app::ScheduledWork ManualAppExecutor::after(std::chrono::milliseconds delay, Work work) {
    app::ScheduledWork handle(std::make_shared<std::atomic<bool>>(false));
    // A negative delay counts as zero, and even a zero delay waits for `advance`. The order number
    // breaks ties between equal due times.
    timers_.push_back({now_ + std::max(delay, std::chrono::milliseconds(0)), nextOrder_++, handle, std::move(work)});
    return handle;
}

void ManualAppExecutor::runUntilIdle() {
    while (!background_.empty() || !main_.empty()) {
        // Chosen anew for each job, so background work queued by a main job runs before the next
        // main job.
        auto& queue = background_.empty() ? main_ : background_;
        Work next = std::move(queue.front());
        queue.pop_front();
        next();
    }
}

void ManualAppExecutor::advance(std::chrono::milliseconds by) {
    const auto end = now_ + by;
    runUntilIdle();
    while (true) {
        auto due = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (due == timers_.end() || due->due > end) {
            break;
        }
        Timer timer = std::move(*due);
        timers_.erase(due);
        // The clock stops at each due time, so a 30 ms job that re-arms itself runs at 30, 60 and
        // 90 under `advance(100ms)`.
        now_ = timer.due;
        if (!timer.handle.isCancelled()) {
            timer.work();
        }
        runUntilIdle();
    }
    now_ = end;
}

std::size_t ManualAppExecutor::submitted(app::WorkPool pool) const {
    return pool == app::WorkPool::refresh ? refreshSubmitted_ : blockingSubmitted_;
}

std::size_t ManualAppExecutor::pendingTimers() const {
    // Cancelled timers stay in the list until they fall due, so they are left out here.
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& timer) { return !timer.handle.isCancelled(); }));
}

} // namespace zorv::testing
