#include "ZorvKit/Utilities/ZorvWorkPool.hpp"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace zorv {

namespace {
// Enough for the few openers, tool runs and submissions that may wait at the same time.
constexpr int sharedThreads = 16;
} // namespace

struct ZorvWorkPool::Line {
    explicit Line(int limit) : maxThreads(std::max(limit, 1)) {}

    std::mutex mutex; // guards everything below
    std::condition_variable wake;
    std::deque<Work> queue;
    const int maxThreads;
    int threads = 0;
    int idle = 0; // workers free for work: starting, waiting, or letting go of finished work
    bool closed = false;
};

ZorvWorkPool::ZorvWorkPool(int maxThreads) : line_(std::make_shared<Line>(maxThreads)) {}

ZorvWorkPool::~ZorvWorkPool() {
    close();
}

bool ZorvWorkPool::run(Work work) {
    if (!work) {
        return false;
    }
    std::lock_guard threadsLock(threadsMutex_);
    bool startWorker = false;
    {
        std::lock_guard lock(line_->mutex);
        if (line_->closed) {
            return false;
        }
        line_->queue.push_back(std::move(work));
        if (static_cast<int>(line_->queue.size()) > line_->idle && line_->threads < line_->maxThreads) {
            ++line_->threads;
            ++line_->idle; // free from its start
            startWorker = true;
        } else {
            line_->wake.notify_one();
        }
    }
    if (startWorker) {
        workers_.emplace_back([line = line_] { serve(line); });
    }
    return true;
}

void ZorvWorkPool::serve(const std::shared_ptr<Line>& line) {
    std::unique_lock lock(line->mutex);
    while (true) {
        line->wake.wait(lock, [&line] { return line->closed || !line->queue.empty(); });
        --line->idle;
        if (line->queue.empty()) {
            return; // closed
        }
        Work work = std::move(line->queue.front());
        line->queue.pop_front();
        lock.unlock();
        work();
        // Free again from here: what the work held goes next, and its end may tell whoever queued it
        // that it is done, who may queue more at once. That work is this worker's, not a new one's.
        lock.lock();
        ++line->idle;
        lock.unlock();
        work = nullptr; // what the work held goes before the lock is taken again
        lock.lock();
    }
}

bool ZorvWorkPool::isClosed() const {
    std::lock_guard lock(line_->mutex);
    return line_->closed;
}

void ZorvWorkPool::close() {
    std::deque<Work> dropped;
    {
        std::lock_guard lock(line_->mutex);
        line_->closed = true;
        dropped.swap(line_->queue);
    }
    line_->wake.notify_all();
    stop_.request_stop();
    dropped.clear(); // outside the lock: what dropped work held may reach back into the pool

    std::vector<std::thread> workers;
    {
        std::lock_guard threadsLock(threadsMutex_);
        workers.swap(workers_);
    }
    for (auto& worker : workers) {
        joinFromAnyThread(worker);
    }
}

void ZorvWorkPool::joinFromAnyThread(std::thread& thread) {
    if (!thread.joinable()) {
        return;
    }
    if (thread.get_id() != std::this_thread::get_id()) {
        thread.join();
        return;
    }
    // A thread cannot join itself: the shared pool joins it once the work in progress has returned. The
    // job may also be dropped unrun when the shared pool closes as the program ends; the thread is
    // joined then, where the job goes.
    struct JoinedWhenDropped {
        explicit JoinedWhenDropped(std::thread given) : thread(std::move(given)) {}
        JoinedWhenDropped(const JoinedWhenDropped&) = delete;
        JoinedWhenDropped& operator=(const JoinedWhenDropped&) = delete;
        std::thread thread;
        ~JoinedWhenDropped() {
            if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) {
                thread.join();
            }
        }
    };
    auto held = std::make_shared<JoinedWhenDropped>(std::move(thread));
    auto& shared = ZorvWorkPool::shared();
    if (shared.run([held] { held->thread.join(); })) {
        return;
    }
    // The shared pool has closed, so the program is ending: the thread stays with it, unjoined, until then.
    std::lock_guard threadsLock(shared.threadsMutex_);
    shared.workers_.push_back(std::move(held->thread));
}

ZorvWorkPool& ZorvWorkPool::shared() {
    // Never destroyed, so work that ends while the program exits still finds its line; the exit handler
    // joins its workers before the statics made before it go.
    // A child forked from this program has none of its threads, so only the program that made the pool
    // joins them.
    static const pid_t maker = ::getpid();
    static auto* pool = [] {
        auto* made = new ZorvWorkPool(sharedThreads);
        std::atexit([] {
            if (::getpid() == maker) {
                ZorvWorkPool::shared().close();
            }
        });
        return made;
    }();
    return *pool;
}

} // namespace zorv
