#pragma once

#include <cstddef>
#include <mutex>

namespace zorv {

// When a service that lists every process gives the allocator's free memory back to the system: each
// thread's heap keeps what a pass over thousands of processes freed, for a next pass of the same size
// that may never come. It is given back once after the count fell far below the highest count seen
// since the last time, on the pass after the one that saw the fall, so the screens have let go of the
// longer lists by then. Safe to use from several threads.
class MemoryReturnSchedule {
public:
    // A fall counts when the count is at most three quarters of the highest and this many below it.
    static constexpr std::size_t leastFall = 500;

    // Told the count of each pass in turn; true when this pass is the one to give the memory back.
    bool passCounted(std::size_t processCount);

private:
    std::mutex mutex_; // guards the two below
    std::size_t highest_ = 0;
    bool fellLastPass_ = false;
};

} // namespace zorv
