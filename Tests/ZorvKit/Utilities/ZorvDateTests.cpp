#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <gtest/gtest.h>

using namespace zorv;

TEST(ISO8601, WritesWholeSecondsAndMillisecondsInUTC) {
    Date date = dateFromSecondsSince1970(1781413451.987);
    EXPECT_EQ(iso8601::format(date), "2026-06-14T05:04:11Z");
    EXPECT_EQ(iso8601::formatMilliseconds(date), "2026-06-14T05:04:11.987Z");
    EXPECT_EQ(iso8601::format(dateFromSecondsSince1970(-1.5)), "1969-12-31T23:59:58Z");
}

TEST(ISO8601, StrictReaderAcceptsZuluAndOffsets) {
    struct Case {
        const char* text;
        double seconds;
    };
    for (auto [text, seconds] : {Case{"1970-01-01T00:00:00Z", 0}, Case{"1970-01-01T02:00:00+02:00", 0},
                                 Case{"1969-12-31T23:30:00-00:30", 0}, Case{"2024-02-29T12:00:00Z", 1709208000}}) {
        auto date = iso8601::parse(text);
        ASSERT_TRUE(date.has_value()) << text;
        EXPECT_DOUBLE_EQ(secondsSince1970(*date), seconds) << text;
    }
}

TEST(ISO8601, StrictReaderRejectsEverythingElse) {
    for (const char* text : {"", "2026-01-02T03:04:05", "2026-01-02T03:04:05.123Z", "2026-01-02 03:04:05Z",
                             "2026-02-30T00:00:00Z", "2026-01-02T24:00:00Z", "2026-01-02T03:04:05+0200",
                             "2026-01-02T03:04:05Zjunk", "2026-1-02T03:04:05Z", "2026-01-02T03:04:60Z"}) {
        EXPECT_FALSE(iso8601::parse(text).has_value()) << text;
    }
}

TEST(ISO8601, ReadersRefuseYearsADateCannotHold) {
    // A Date holds 1677-09-21T00:12:43.145224192Z to 2262-04-11T23:47:16.854775807Z.
    EXPECT_TRUE(iso8601::parse("1677-09-21T00:12:44Z").has_value());
    EXPECT_TRUE(iso8601::parse("2262-04-11T23:47:16Z").has_value());
    EXPECT_TRUE(iso8601::parseWithFraction("2262-04-11T23:47:16.854Z").has_value());
    for (const char* text : {"1677-09-21T00:12:43Z", "2262-04-11T23:47:17Z", "2262-04-11T22:47:17-01:00",
                             "0001-01-01T00:00:00Z", "9999-12-31T23:59:59Z"}) {
        EXPECT_FALSE(iso8601::parse(text).has_value()) << text;
    }
    EXPECT_FALSE(iso8601::parseWithFraction("2262-04-11T23:47:16.855Z").has_value());
    // The last half millisecond would round past the end; it is written as the millisecond below.
    EXPECT_EQ(iso8601::formatMilliseconds(Date::max()), "2262-04-11T23:47:16.854Z");
    EXPECT_EQ(iso8601::format(Date::min()), "1677-09-21T00:12:43Z");
    EXPECT_EQ(iso8601::formatMilliseconds(Date::min()), "1677-09-21T00:12:44.000Z");
}

TEST(ISO8601, FractionReaderRoundTripsLogTimes) {
    Date date = dateFromSecondsSince1970(1700000000.25);
    auto back = iso8601::parseWithFraction(iso8601::formatMilliseconds(date));
    ASSERT_TRUE(back.has_value());
    EXPECT_DOUBLE_EQ(secondsSince1970(*back), 1700000000.25);
    EXPECT_FALSE(iso8601::parseWithFraction("2026-01-02T03:04:05Z").has_value());
    EXPECT_FALSE(iso8601::parseWithFraction("2026-01-02T03:04:05.Z").has_value());
}
