/*
 * Decides whether a status record still counts as live, by its age first and its sender's process
 * second.
 */
#include "ZorvKit/System/ZorvLiveStatusFreshness.hpp"

#include "ZorvPlatform/ProcessControl.hpp"

#include <chrono>
#include <cmath>

namespace zorv {

bool isSuiteProcessAlive(std::int32_t pid) {
    static const auto control = platform::makeProcessControl();
    return pid > 0 && control->isAlive(pid);
}

bool isLiveStatusFresh(Date timestamp, std::int32_t senderPID, Date now, double maxAgeSeconds) {
    const double distance = std::fabs(std::chrono::duration<double>(now - timestamp).count());
    // Written as a negated <= so that a NaN limit fails too; distance > maxAgeSeconds would let it
    // through.
    if (!(distance <= maxAgeSeconds)) {
        return false;
    }
    return isSuiteProcessAlive(senderPID);
}

} // namespace zorv
