/*
 * Converts dates to and from seconds in a double, and to and from ISO 8601 text in UTC. The two
 * text formats share one writer and the two strict readers share one parser; a flag selects
 * whether there is a fraction. Whole seconds and the part below them are handled separately
 * throughout, which keeps precision and lets ranges be checked in the coarse unit before anything
 * becomes a `Date`. Flooring, not truncating, keeps the lower part from going negative for times
 * before 1970.
 */
#include "ZorvKit/Utilities/ZorvDate.hpp"

#include "ZorvPlatform/InputText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zorv {

using namespace std::chrono;

double secondsSince1970(Date date) {
    // Half a second before 1970 splits into -1 and 0.5, which add up to -0.5 again.
    auto whole = floor<seconds>(date.time_since_epoch());
    return static_cast<double>(whole.count()) + duration<double>(date.time_since_epoch() - whole).count();
}

Date dateFromSecondsSince1970(double seconds) {
    // NaN and the infinities have no whole part to cast, so they become the start of 1970.
    if (!std::isfinite(seconds)) {
        return Date{};
    }
    // Whole and fractional seconds apart: one double multiplied into nanoseconds loses the fraction.
    double whole = std::floor(seconds);
    auto fraction = round<system_clock::duration>(duration<double>(seconds - whole));
    return Date(duration_cast<system_clock::duration>(std::chrono::seconds(static_cast<long long>(whole))) + fraction);
}

namespace iso8601 {
namespace {

std::string formatWith(Date date, bool milliseconds) {
    if (milliseconds) {
        // To the nearest millisecond: a time read from a double is often a hair below its value.
        // Rounding, and the whole second below, overflow at the very ends of what a Date holds, so a
        // date there is first moved to the nearest time that is safe (less than a second away).
        date = std::clamp(date, Date(ceil<seconds>(Date::min().time_since_epoch())),
                          Date::max() - std::chrono::milliseconds(1));
        date = Date(round<std::chrono::milliseconds>(date.time_since_epoch()));
    }
    // The split must follow the rounding above so that a carry reaches each field: 05:04:11.9996
    // becomes 05:04:12.000. One second before 1970 falls on the previous day at 23:59:59, because
    // `floor` goes down.
    auto wholeSeconds = floor<seconds>(date);
    auto day = floor<days>(wholeSeconds);
    year_month_day ymd{day};
    hh_mm_ss<seconds> time{wholeSeconds - day};
    // Spelled digit by digit (logs stamp many entries at once); a Date's years all have four digits.
    char buffer[] = "0000-00-00T00:00:00.000Z";
    // Fills the digits from the last back to the first, so short values keep leading zeros: 7 in
    // two digits at 5 puts '7' at 6 and '0' at 5. Digits beyond the given width would be dropped.
    const auto put = [&buffer](std::size_t at, long long value, int digits) {
        for (int index = digits - 1; index >= 0; --index, value /= 10) {
            buffer[at + static_cast<std::size_t>(index)] = static_cast<char>('0' + value % 10);
        }
    };
    put(0, static_cast<int>(ymd.year()), 4);
    put(5, static_cast<unsigned>(ymd.month()), 2);
    put(8, static_cast<unsigned>(ymd.day()), 2);
    put(11, time.hours().count(), 2);
    put(14, time.minutes().count(), 2);
    put(17, time.seconds().count(), 2);
    if (!milliseconds) {
        // Replaces the '.' of the template; the length of 20 cuts off the rest.
        buffer[19] = 'Z';
        return std::string(buffer, 20);
    }
    put(20, duration_cast<std::chrono::milliseconds>(date - wholeSeconds).count(), 3);
    return std::string(buffer, 24);
}

using inputtext::fixedDigits;

// Checks the bound itself, so the parser can probe any position of a text that may be too short.
bool expect(std::string_view text, size_t pos, char c) {
    return pos < text.size() && text[pos] == c;
}

// Reads fields at fixed positions, then an optional fraction, then the zone, which must end
// exactly at the end of the text. Anything left over gives none.
std::optional<Date> parseImpl(std::string_view text, bool fraction) {
    auto year = fixedDigits(text, 0, 4);
    auto month = fixedDigits(text, 5, 2);
    auto day = fixedDigits(text, 8, 2);
    auto hour = fixedDigits(text, 11, 2);
    auto minute = fixedDigits(text, 14, 2);
    auto second = fixedDigits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || !expect(text, 4, '-') || !expect(text, 7, '-') ||
        !expect(text, 10, 'T') || !expect(text, 13, ':') || !expect(text, 16, ':')) {
        return std::nullopt;
    }
    year_month_day ymd{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                       std::chrono::day(static_cast<unsigned>(*day))};
    // `ok` knows the length of each month, so 30 February is refused; a leap second written as 60
    // is refused too.
    if (!ymd.ok() || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    size_t pos = 19;
    system_clock::duration subsecond{};
    if (fraction) {
        if (!expect(text, pos, '.')) {
            return std::nullopt;
        }
        ++pos;
        size_t start = pos;
        long long nanos = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Only nine digits are added up, so a long run cannot overflow `nanos`; the others are
            // still counted, and the check below then refuses the text.
            if (pos - start < 9) {
                nanos = nanos * 10 + (text[pos] - '0');
            }
            ++pos;
        }
        size_t count = pos - start;
        if (count == 0 || count > 9) {
            return std::nullopt;
        }
        // Scales to nanoseconds by the digits present: ".5" is read as 5 and takes eight more
        // zeros to become 500,000,000.
        for (size_t i = count; i < 9; ++i) {
            nanos *= 10;
        }
        subsecond = duration_cast<system_clock::duration>(nanoseconds(nanos));
    }
    minutes offset{0};
    if (expect(text, pos, 'Z') && pos + 1 == text.size()) {
        // UTC
    } else if ((expect(text, pos, '+') || expect(text, pos, '-')) && pos + 6 == text.size() &&
               expect(text, pos + 3, ':')) {
        auto offsetHours = fixedDigits(text, pos + 1, 2);
        auto offsetMinutes = fixedDigits(text, pos + 4, 2);
        if (!offsetHours || !offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59) {
            return std::nullopt;
        }
        // The offset says how far local time is ahead of UTC, so it is subtracted below:
        // 05:04:11+02:00 is 03:04:11Z.
        offset = hours(*offsetHours) + minutes(*offsetMinutes);
        if (text[pos] == '-') {
            offset = -offset;
        }
    } else {
        return std::nullopt;
    }
    auto local = sys_days{ymd} + hours(*hour) + minutes(*minute) + seconds(*second);
    // The sum is still in whole seconds here, where four-digit years fit easily; converting it
    // before the range check could overflow.
    auto date = dateIfRepresentable(local - offset);
    // Written as a subtraction from the maximum because adding the fraction first could itself
    // overflow.
    if (!date || *date > Date::max() - subsecond) {
        return std::nullopt;
    }
    return *date + subsecond;
}

} // namespace

std::string format(Date date) {
    return formatWith(date, false);
}

std::string formatMilliseconds(Date date) {
    return formatWith(date, true);
}

std::optional<Date> parse(std::string_view text) {
    return parseImpl(text, false);
}

std::optional<Date> parseWithFraction(std::string_view text) {
    return parseImpl(text, true);
}

} // namespace iso8601
} // namespace zorv
