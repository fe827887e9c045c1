// The ISO 8601 readers of records and log lines: a date that reads must write and read back as the
// same moment.
#include "FuzzInput.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace iso8601 = zorv::iso8601;
    auto input = zorv::fuzz::text(data, size);
    if (auto date = iso8601::parse(input)) {
        auto again = iso8601::parse(iso8601::format(*date));
        zorv::fuzz::require(again && *again == *date, "a whole-second date reads back");
    }
    if (auto date = iso8601::parseWithFraction(input)) {
        auto again = iso8601::parseWithFraction(iso8601::formatMilliseconds(*date));
        zorv::fuzz::require(again.has_value(), "a millisecond date reads back");
        // Written to the nearest millisecond, except in the last one a date holds, which cannot round up.
        auto apart = *date > *again ? *date - *again : *again - *date;
        zorv::fuzz::require(apart <= std::chrono::microseconds(500) ||
                                (*date > zorv::Date::max() - std::chrono::milliseconds(1) && *again < *date),
                            "a millisecond date keeps its milliseconds");
    }
    return 0;
}
