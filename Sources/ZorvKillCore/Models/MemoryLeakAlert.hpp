#pragma once

#include <cstdint>
#include <string>

namespace zorv {

// One process suspected of leaking memory; identified by its process id.
struct MemoryLeakAlert {
    std::int32_t pid = 0;
    std::string appName;
    std::int64_t startBytes = 0;
    std::int64_t currentBytes = 0;
    std::int64_t growthBytes = 0;
    double growthMBPerMinute = 0;
    double observedSeconds = 0;
    // When the process started (clock ticks after boot), from the snapshot the alert was judged on;
    // 0 when unknown. Never printed or stored.
    std::uint64_t startTime = 0;

    std::int32_t id() const { return pid; }
    bool operator==(const MemoryLeakAlert&) const = default;
};

} // namespace zorv
