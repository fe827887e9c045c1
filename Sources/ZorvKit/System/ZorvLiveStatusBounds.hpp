#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

// Bounds the suite's live-status records apply when they are built (and, for the lenient ones,
// when they are read).
namespace zorv::livestatus {

// `value` held to lower…upper; NaN reads as the lower end.
inline double bounded(double value, double lower, double upper) {
    return std::isnan(value) ? lower : std::clamp(value, lower, upper);
}

// `value` held to lower or more; NaN reads as `lower`.
inline double atLeast(double value, double lower) {
    return std::isnan(value) || value < lower ? lower : value;
}

inline std::int64_t atLeast(std::int64_t value, std::int64_t lower) {
    return std::max(value, lower);
}

// A 32-bit level written with the digits that identify it as a float (0.1, not 0.100000001490116).
inline double shortestDouble(float value) {
    char buffer[32];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double widened = value;
    std::from_chars(buffer, written.ptr, widened);
    return widened;
}

} // namespace zorv::livestatus
