#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace zorv {

// A delayed job's handle: `cancel()` makes sure the job does not run (if it has not begun yet).
class ZorvScheduledWork {
public:
    ZorvScheduledWork() = default;
    explicit ZorvScheduledWork(std::shared_ptr<std::atomic<bool>> cancelled) : cancelled_(std::move(cancelled)) {}

    void cancel() {
        if (cancelled_) {
            cancelled_->store(true);
        }
    }
    bool isCancelled() const { return cancelled_ && cancelled_->load(); }

private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

// Where the kit's stateful services run their work and how they read the time. "Main" is one serial
// line of work (the app's interface thread, or a thread of the kit's own): a service whose state is
// touched only from there needs no further lock. Work that may block (network, sockets) runs in the
// background and hands its result back with `onMain`. Tests pass an executor on a virtual clock.
class ZorvExecutor {
public:
    using Clock = std::chrono::steady_clock;
    using Work = std::function<void()>;

    virtual ~ZorvExecutor() = default;

    // Runs `work` off the main line; it may block.
    virtual void background(Work work) = 0;
    // Runs `work` on the main line, later (never inside the call). Safe from any thread.
    virtual void onMain(Work work) = 0;
    // Runs `work` on the main line once `delay` has passed, unless cancelled first.
    virtual ZorvScheduledWork after(std::chrono::milliseconds delay, Work work) = 0;
    virtual Clock::time_point now() const = 0;
    // The wall-clock time, for what is shown to the user ("last synced at").
    virtual std::chrono::system_clock::time_point date() const = 0;

    // The kit's own executor: one thread for the main line and its timers, and a bounded pool of joined
    // threads for background work (see ZorvThreadExecutor).
    static std::shared_ptr<ZorvExecutor> standard();
};

} // namespace zorv
