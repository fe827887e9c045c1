#pragma once

#include "ZorvKillApp/Services/Executor.hpp"

#include <QObject>
#include <QThreadPool>
#include <chrono>
#include <memory>
#include <mutex>

namespace zorv::app {

// The executor of the running app: Qt's event loop for the GUI thread and its timers, and two
// thread pools for background work. Make it, use `shutdown` and destroy it on the GUI thread, after
// the application object. Work handed back with `onMain` and timers go to a receiver the executor
// owns, so once it is shut down nothing more reaches the GUI thread through it.
class QtExecutor final : public Executor {
public:
    // The wide pool's cap: enough for every prompt and sibling tool that may wait at the same time.
    static constexpr int blockingThreadCap = 64;

    QtExecutor();
    ~QtExecutor() override;
    QtExecutor(const QtExecutor&) = delete;
    QtExecutor& operator=(const QtExecutor&) = delete;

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
    // The end, before whatever the work reaches goes: work not yet started is dropped, running work is
    // waited for however long it takes, and from then on new work, results handed back and timers are
    // dropped. Safe more than once; the destructor does it too.
    void shutdown();

    int maxThreads(WorkPool pool) const;

private:
    struct Receiver; // where results and timers land; dropped at the shutdown
    QThreadPool& poolFor(WorkPool pool);

    std::shared_ptr<Receiver> receiver_;
    std::unique_ptr<QObject> context_;
    std::mutex startMutex_; // guards shutDown_, so no job starts once the shutdown has begun its wait
    bool shutDown_ = false;
    QThreadPool refreshPool_;
    QThreadPool blockingPool_;
};

} // namespace zorv::app
