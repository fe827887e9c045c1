#pragma once

#include "ZorvKit/Utilities/ZorvExecutor.hpp"
#include "ZorvKit/Utilities/ZorvWorkPool.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace zorv {

// Runs the main line on one thread of its own, in order, with its timers; background jobs run on a
// pool of its own of at most `backgroundThreads` threads. Destroying it (or `shutdown`) drops the jobs
// not yet begun on either side, asks running background jobs to stop (`stopToken`), and joins every
// thread, so no job outlives it. It may be let go of from its own jobs.
class ZorvThreadExecutor final : public ZorvExecutor {
public:
    static constexpr int defaultBackgroundThreads = 16;

    explicit ZorvThreadExecutor(int backgroundThreads = defaultBackgroundThreads);
    ~ZorvThreadExecutor() override;
    ZorvThreadExecutor(const ZorvThreadExecutor&) = delete;
    ZorvThreadExecutor& operator=(const ZorvThreadExecutor&) = delete;

    void background(Work work) override;
    void onMain(Work work) override;
    ZorvScheduledWork after(std::chrono::milliseconds delay, Work work) override;
    Clock::time_point now() const override { return Clock::now(); }
    std::chrono::system_clock::time_point date() const override { return std::chrono::system_clock::now(); }

    // Stops at the shutdown: long background work watches it to end early.
    std::stop_token stopToken() const { return pool_.stopToken(); }
    // Stops the main line (work for it is dropped from then on), joins the background jobs running now
    // (dropping those not begun), then joins the main line. Safe more than once and from the executor's
    // own jobs.
    void shutdown();

private:
    struct MainLine; // the main line's queue and timers, shared with its thread
    static void run(const std::shared_ptr<MainLine>& line);

    std::shared_ptr<MainLine> line_;
    ZorvWorkPool pool_;
    std::mutex threadMutex_; // guards thread_ against two shutdowns at once
    std::thread thread_;
};

} // namespace zorv
