#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// A moment in time, as the records carry it.
using Date = std::chrono::system_clock::time_point;

// Seconds since 1970 (fractional) and back; the usage-history file stores dates this way.
double secondsSince1970(Date date);
Date dateFromSecondsSince1970(double seconds);

// A time counted in a coarser unit (seconds, milliseconds) as a Date; none when it lies outside the
// years a Date can hold (about 1678 to 2261), where the conversion would overflow. Times read from
// files go through this.
template <class Duration> std::optional<Date> dateIfRepresentable(std::chrono::sys_time<Duration> time) {
    // The bounds are taken down to the coarser unit, which cannot overflow.
    if (time < std::chrono::ceil<Duration>(Date::min()) || time > std::chrono::floor<Duration>(Date::max())) {
        return std::nullopt;
    }
    return std::chrono::time_point_cast<Date::duration>(time);
}

namespace iso8601 {

// Whole-second UTC text such as 2026-12-14T05:04:11Z (a fraction is dropped, rounding down).
std::string format(Date date);

// Millisecond UTC text such as 2026-12-14T05:04:11.123Z, for log lines.
std::string formatMilliseconds(Date date);

// Strict reader of the whole-second form: YYYY-MM-DDTHH:MM:SS followed by Z or ±hh:mm.
// Fractions, missing zones and impossible dates give none.
std::optional<Date> parse(std::string_view text);

// Reader of the millisecond form (a fraction of 1 to 9 digits required), for log lines.
std::optional<Date> parseWithFraction(std::string_view text);

} // namespace iso8601
} // namespace zorv
