#pragma once

#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <cstdint>

namespace zorv {

// Whether a process exists: its identifier is above 0 and signal 0 reaches it, or is refused only
// because the process belongs to another user.
bool isSuiteProcessAlive(std::int32_t pid);

// The rule every live-status record and live tile of the suite shares: its time stamp is at most
// `maxAgeSeconds` away from `now` (a stamp ahead of `now` counts like one behind, since the
// publisher's clock may differ) and its sender still runs. A negative or NaN age admits nothing.
bool isLiveStatusFresh(Date timestamp, std::int32_t senderPID, Date now, double maxAgeSeconds);

} // namespace zorv
