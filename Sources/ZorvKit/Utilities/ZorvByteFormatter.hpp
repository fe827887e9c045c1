#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

// Short texts for byte counts, rates, durations and savings, the same in every interface language:
// fixed English unit symbols, a point as decimal separator, no grouping, whatever the process locale.
class ZorvByteFormatter {
public:
    ZorvByteFormatter() = delete;

    // Decimal steps of 1,000 up to TB; a negative count reads as 0. The unit is picked before
    // rounding, so 999,999 bytes print as "1000.0 KB".
    static std::string format(std::int64_t bytes);

    // B/s (whole numbers), KB/s, MB/s, GB/s; a negative rate or NaN reads as 0.
    static std::string formatRate(double bytesPerSecond);

    // "mm:ss" below an hour, else "h:mm:ss" with uncapped hours. NaN and negative times print as
    // 00:00; times beyond the 64-bit range of seconds are held at its top.
    static std::string formatDuration(double seconds);

    // How much smaller `optimized` is than `original`, in percent (negative when it grew); 0 when
    // `original` is 0 or less.
    static double savingsPercent(std::int64_t original, std::int64_t optimized);

    // One quoted CSV field. A field whose first character a spreadsheet would take for the start of
    // a formula gets an apostrophe in front; inner double quotes are doubled.
    static std::string csvSafeField(std::string_view text);
};

} // namespace zorv
