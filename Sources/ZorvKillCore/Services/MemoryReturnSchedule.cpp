/*
 * Keeps the highest process count under a lock and answers true on the pass after a large enough
 * fall.
 */
#include "ZorvKillCore/Services/MemoryReturnSchedule.hpp"

#include <algorithm>

namespace zorv {

bool MemoryReturnSchedule::passCounted(std::size_t processCount) {
    std::lock_guard guard(mutex_);
    if (fellLastPass_) {
        // The peak restarts from this pass's count, so one fall is answered once.
        fellLastPass_ = false;
        highest_ = processCount;
        return true;
    }
    highest_ = std::max(highest_, processCount);
    // From 2000, a fall to 1500 counts; from 1000, a fall to 750 is only 250 and does not.
    fellLastPass_ = highest_ - processCount >= leastFall && processCount * 4 <= highest_ * 3;
    return false;
}

} // namespace zorv
