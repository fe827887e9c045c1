#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using zorv::ZorvByteFormatter;

TEST(ZorvByteFormatter, FormatsByteCountsInDecimalSteps) {
    const struct {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {-5, "0 B"},
        {0, "0 B"},
        {999, "999 B"},
        {1'000, "1.0 KB"},
        {1'250, "1.2 KB"}, // an exact half rounds to even, as printf does
        {999'999, "1000.0 KB"},
        {1'500'000, "1.5 MB"},
        {1'234'567'890, "1.23 GB"},
        {999'999'999'999, "1000.00 GB"},
        {2'000'000'000'000, "2.00 TB"},
        {std::numeric_limits<std::int64_t>::max(), "9223372.04 TB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvByteFormatter::format(c.bytes), c.text) << c.bytes;
    }
}

TEST(ZorvByteFormatter, FormatsRates) {
    const struct {
        double rate;
        const char* text;
    } cases[] = {
        {-3, "0 B/s"},           {std::nan(""), "0 B/s"},      {0.5, "1 B/s"},
        {512.4, "512 B/s"},      {999.5, "1000 B/s"},          {2'500, "2.5 KB/s"},
        {1'500'000, "1.5 MB/s"}, {3'000'000'000, "3.00 GB/s"}, {std::numeric_limits<double>::infinity(), "inf GB/s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvByteFormatter::formatRate(c.rate), c.text) << c.rate;
    }
}

TEST(ZorvByteFormatter, FormatsDurations) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {-10, "00:00"},
        {307, "05:07"},
        {59.5, "01:00"},
        {3'599.4, "59:59"},
        {3'599.5, "1:00:00"},
        {90'000, "25:00:00"},
        {std::nan(""), "00:00"},
        {std::numeric_limits<double>::infinity(), "2562047788015215:30:07"}, // held at the 64-bit top
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvByteFormatter::formatDuration(c.seconds), c.text) << c.seconds;
    }
}

TEST(ZorvByteFormatter, SavingsPercent) {
    EXPECT_DOUBLE_EQ(ZorvByteFormatter::savingsPercent(200, 50), 75);
    EXPECT_DOUBLE_EQ(ZorvByteFormatter::savingsPercent(100, 150), -50);
    EXPECT_EQ(ZorvByteFormatter::savingsPercent(0, 50), 0);
    EXPECT_EQ(ZorvByteFormatter::savingsPercent(-10, 5), 0);
    // The difference overflows 64 bits here; wrapped round it would be -1 and give almost 0.
    EXPECT_DOUBLE_EQ(ZorvByteFormatter::savingsPercent(std::numeric_limits<std::int64_t>::max(),
                                                       std::numeric_limits<std::int64_t>::min()),
                     200);
}

TEST(ZorvByteFormatter, CsvSafeFieldQuotesAndDefusesFormulas) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"", "\"\""},
        {"Safari", "\"Safari\""},
        {"=SUM(A1)", "\"'=SUM(A1)\""},
        {"+1", "\"'+1\""},
        {"-1", "\"'-1\""},
        {"@home", "\"'@home\""},
        {"\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\""},
        {"a=b", "\"a=b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"=\"x\"", "\"'=\"\"x\"\"\""},
        // CR LF, and "=" with a combining mark, are single characters that are not formula starters.
        {"\r\nx", "\"\r\nx\""},
        {"=\u0301x", "\"=\u0301x\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvByteFormatter::csvSafeField(c.text), c.field) << c.text;
    }
}

namespace {

// Switches the C locale for one test and always puts the previous one back.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

} // namespace

TEST(ZorvByteFormatter, OutputIgnoresTheProcessLocale) {
    ScopedLocale turkish("tr_TR.UTF-8");
    if (!turkish.active()) {
        GTEST_SKIP() << "tr_TR.UTF-8 is not installed";
    }
    // The Turkish locale writes decimals with a comma; ours always uses a point.
    EXPECT_EQ(ZorvByteFormatter::format(1'500'000), "1.5 MB");
    EXPECT_EQ(ZorvByteFormatter::format(1'234'567'890), "1.23 GB");
    EXPECT_EQ(ZorvByteFormatter::formatRate(2'500), "2.5 KB/s");
    EXPECT_EQ(ZorvByteFormatter::formatDuration(3'600), "1:00:00");
}
