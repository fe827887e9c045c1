#pragma once

#include <cstdint>
#include <limits>

namespace zorv {

// Sums of byte counts that come from other programs' files: a sum beyond the 64-bit range stays at
// its end instead of wrapping around.
inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

} // namespace zorv
