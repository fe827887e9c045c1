#pragma once

#include "ZorvKillApp/Services/Executor.hpp"

#include <QThreadPool>
#include <chrono>

namespace zorv::app {

// The executor of the running app: Qt's event loop for the GUI thread and its timers, and two
// thread pools for background work. Make it on the GUI thread after the application object.
class QtExecutor final : public Executor {
public:
    // The wide pool's cap: enough for every prompt and sibling tool that may wait at the same time.
    static constexpr int blockingThreadCap = 64;

    QtExecutor();
    ~QtExecutor() override;

    void background(WorkPool pool, Work work) override;
    void onMain(Work work) override;
    ScheduledWork after(std::chrono::milliseconds delay, Work work) override;
    Clock::time_point now() const override { return Clock::now(); }

    // Waits until both pools have run everything given to them, at most `limit` per pool. True when
    // both became idle in time.
    bool waitForIdle(std::chrono::milliseconds limit);
    // The orderly quit's wait: work not yet started is dropped, running work gets at most `limit` per
    // pool to end.
    bool drain(std::chrono::milliseconds limit);

    int maxThreads(WorkPool pool) const;

private:
    QThreadPool& poolFor(WorkPool pool);

    QThreadPool refreshPool_;
    QThreadPool blockingPool_;
};

} // namespace zorv::app
