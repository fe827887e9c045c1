#pragma once

#include "ZorvKit/Utilities/ZorvExecutor.hpp"

#include <chrono>
#include <functional>
#include <memory>

namespace zorv::app {

// Where work that may block runs. The refresh has a pool of its own, one job at a time, so a slow
// pass never piles up; blocking actions (administrator prompts, sibling tools, lsof, startup
// changes) share a wide pool, so a waiting prompt never holds up the refresh.
enum class WorkPool { refresh, blocking };

// A delayed job's handle, the kit's: `cancel()` makes sure the job does not run.
using ScheduledWork = ZorvScheduledWork;

// The app's way to run work elsewhere and later, and to read the time. The view model takes one, so
// tests drive it on a virtual clock instead of waiting.
class Executor {
public:
    using Clock = std::chrono::steady_clock;
    using Work = std::function<void()>;

    virtual ~Executor() = default;

    // Runs `work` off the GUI thread, on the given pool. Work gets value copies and returns its
    // results with `onMain`.
    virtual void background(WorkPool pool, Work work) = 0;
    // Runs `work` on the GUI thread, later (never inside the call). Safe from any thread.
    virtual void onMain(Work work) = 0;
    // Runs `work` on the GUI thread once `delay` has passed, unless cancelled first.
    virtual ScheduledWork after(std::chrono::milliseconds delay, Work work) = 0;
    virtual Clock::time_point now() const = 0;
};

} // namespace zorv::app
