#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace zorv {

// A bounded set of joinable threads for work that may block. A worker starts when work arrives and
// none is free, up to `maxThreads`; further work waits in line. `close()` (also the destructor) drops
// the work still waiting, asks the running work to stop through `stopToken()`, and joins every worker:
// once it returns, nothing of the pool runs any more. Work holds what it uses by value or by shared
// pointer, never a raw pointer to something its pool may outlive.
class ZorvWorkPool {
public:
    using Work = std::function<void()>;

    explicit ZorvWorkPool(int maxThreads);
    ~ZorvWorkPool();
    ZorvWorkPool(const ZorvWorkPool&) = delete;
    ZorvWorkPool& operator=(const ZorvWorkPool&) = delete;

    // Queues `work`. False, and the work is dropped unrun, once the pool is closed.
    bool run(Work work);

    // Stops when the pool closes; long work watches it (or hangs a std::stop_callback on it) to end early.
    std::stop_token stopToken() const { return stop_.get_token(); }

    // Drops the waiting work, requests a stop and joins the workers. Safe from any thread and more than
    // once. Called from the pool's own work (the last holder of an owner let go there), it joins every
    // other worker and leaves its own thread to the shared pool to join once the work returns.
    void close();
    bool isClosed() const;

    // The kit's pool for work no object owns: opening a page or a folder with xdg-open, a tool run
    // nobody waits for, a suite command a view started. It lives as long as the program and closes when
    // the program exits (its exit handler runs the close), so its work holds only what it owns.
    static ZorvWorkPool& shared();

    // Joins `thread` unless it is the calling thread, whose join goes to the shared pool instead. For
    // owners of a thread that may let go of it on that very thread.
    static void joinFromAnyThread(std::thread& thread);

private:
    struct Line; // the queue and its lock, shared with the workers so they outlive a pool closed under them
    static void serve(const std::shared_ptr<Line>& line);

    std::shared_ptr<Line> line_;
    std::stop_source stop_;
    std::mutex threadsMutex_; // guards workers_
    std::vector<std::thread> workers_;
};

} // namespace zorv
