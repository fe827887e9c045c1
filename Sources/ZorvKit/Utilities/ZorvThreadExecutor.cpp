#include "ZorvKit/Utilities/ZorvThreadExecutor.hpp"

namespace zorv {

ZorvThreadExecutor::ZorvThreadExecutor() : thread_([this] { run(); }) {}

ZorvThreadExecutor::~ZorvThreadExecutor() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ZorvThreadExecutor::background(Work work) {
    std::thread([work = std::move(work)] { work(); }).detach();
}

void ZorvThreadExecutor::onMain(Work work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_all();
}

ZorvScheduledWork ZorvThreadExecutor::after(std::chrono::milliseconds delay, Work work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex_);
        timers_.emplace(Clock::now() + delay, Timer{std::move(work), cancelled});
    }
    wake_.notify_all();
    return ZorvScheduledWork(cancelled);
}

void ZorvThreadExecutor::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto current = Clock::now();
        while (!timers_.empty() && timers_.begin()->first <= current) {
            auto timer = std::move(timers_.begin()->second);
            timers_.erase(timers_.begin());
            if (!timer.cancelled->load()) {
                queue_.push_back(std::move(timer.work));
            }
        }
        if (!queue_.empty()) {
            auto work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            work();
            lock.lock();
            continue;
        }
        if (timers_.empty()) {
            wake_.wait(lock);
        } else {
            wake_.wait_until(lock, timers_.begin()->first);
        }
    }
}

std::shared_ptr<ZorvExecutor> ZorvExecutor::standard() {
    // Kept for the life of the program: services that hold it may outlive static destruction order.
    static auto* executor = new std::shared_ptr<ZorvExecutor>(std::make_shared<ZorvThreadExecutor>());
    return *executor;
}

} // namespace zorv
