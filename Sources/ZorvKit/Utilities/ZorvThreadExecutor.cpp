#include "ZorvKit/Utilities/ZorvThreadExecutor.hpp"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <unistd.h>

namespace zorv {

struct ZorvThreadExecutor::MainLine {
    struct Timer {
        Work work;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    std::mutex mutex; // guards the queue, the timers and `stopping`
    std::condition_variable wake;
    std::deque<Work> queue;
    std::multimap<Clock::time_point, Timer> timers;
    bool stopping = false;
};

ZorvThreadExecutor::ZorvThreadExecutor(int backgroundThreads)
    : line_(std::make_shared<MainLine>()), pool_(backgroundThreads), thread_([line = line_] { run(line); }) {}

ZorvThreadExecutor::~ZorvThreadExecutor() {
    shutdown();
}

void ZorvThreadExecutor::shutdown() {
    // The main line stops taking work first, so what background work still hands it is dropped.
    std::deque<Work> dropped;
    std::multimap<Clock::time_point, MainLine::Timer> droppedTimers;
    {
        std::lock_guard lock(line_->mutex);
        line_->stopping = true;
        dropped.swap(line_->queue);
        droppedTimers.swap(line_->timers);
    }
    line_->wake.notify_all();
    dropped.clear();
    droppedTimers.clear();
    pool_.close();
    std::lock_guard threadLock(threadMutex_);
    ZorvWorkPool::joinFromAnyThread(thread_);
}

void ZorvThreadExecutor::background(Work work) {
    pool_.run(std::move(work));
}

void ZorvThreadExecutor::onMain(Work work) {
    {
        std::lock_guard lock(line_->mutex);
        if (line_->stopping) {
            return;
        }
        line_->queue.push_back(std::move(work));
    }
    line_->wake.notify_all();
}

ZorvScheduledWork ZorvThreadExecutor::after(std::chrono::milliseconds delay, Work work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(line_->mutex);
        if (!line_->stopping) {
            line_->timers.emplace(Clock::now() + delay, MainLine::Timer{std::move(work), cancelled});
        }
    }
    line_->wake.notify_all();
    return ZorvScheduledWork(cancelled);
}

void ZorvThreadExecutor::run(const std::shared_ptr<MainLine>& line) {
    std::unique_lock lock(line->mutex);
    while (!line->stopping) {
        const auto current = Clock::now();
        while (!line->timers.empty() && line->timers.begin()->first <= current) {
            auto timer = std::move(line->timers.begin()->second);
            line->timers.erase(line->timers.begin());
            if (!timer.cancelled->load()) {
                line->queue.push_back(std::move(timer.work));
            }
        }
        if (!line->queue.empty()) {
            auto work = std::move(line->queue.front());
            line->queue.pop_front();
            lock.unlock();
            work();
            work = nullptr; // what the work held goes before the lock is taken again
            lock.lock();
            continue;
        }
        if (line->timers.empty()) {
            line->wake.wait(lock);
        } else {
            line->wake.wait_until(lock, line->timers.begin()->first);
        }
    }
}

std::shared_ptr<ZorvExecutor> ZorvExecutor::standard() {
    // Kept for the life of the program, as services that hold it may outlive the order statics go in;
    // the exit handler shuts it down, so none of its jobs still runs while exit handlers run after it.
    // A child forked from this program has none of its threads, so only the program that made it joins them.
    static const pid_t maker = ::getpid();
    static auto* executor = [] {
        auto* made = new std::shared_ptr<ZorvThreadExecutor>(std::make_shared<ZorvThreadExecutor>());
        std::atexit([] {
            if (::getpid() == maker) {
                std::static_pointer_cast<ZorvThreadExecutor>(ZorvExecutor::standard())->shutdown();
            }
        });
        return made;
    }();
    return *executor;
}

} // namespace zorv
