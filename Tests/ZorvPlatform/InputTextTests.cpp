/*
 * Checks how text is cut into lines and how numbers are read from it. One table of endings goes
 * through both lines() and forEachLine(), so the two must agree on each case. The second test
 * covers turning KiB into bytes at the limits of 64 bits, and reading a fixed count of digits,
 * where a refusal is an empty optional and not zero.
 */
#include "ZorvPlatform/InputText.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace inputtext = zorv::inputtext;

namespace {

// Copies each visited line into a string of its own, so the result can be compared once the visit
// is over.
std::vector<std::string> visitedLines(std::string_view text) {
    std::vector<std::string> visited;
    inputtext::forEachLine(text, [&](std::string_view line) { visited.emplace_back(line); });
    return visited;
}

} // namespace

TEST(InputText, OneLineRuleForEveryEnding) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // An LF ends a line and does not separate two: "one\n" is one line, "" is none and "\n" is one
    // empty line. The text with a NUL gives its length, 9, because a plain literal would stop at
    // the NUL.
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\ntwo", {"one", "two"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\rtwo\r", {"one\rtwo\r"}}, // a lone CR is part of the line (kernel names keep theirs)
        {"one\n\ntwo\n", {"one", "", "two"}},
        {"one\r\n\r\ntwo", {"one", "", "two"}},
        {"one\r\r\ntwo", {"one\r", "two"}}, // only the CR right before the LF belongs to the ending
        {"one\n\rtwo", {"one", "\rtwo"}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"\r\n", {""}},
        {" padded \t\n", {" padded \t"}},
        {std::string("nul\0byte\n", 9), {std::string("nul\0byte", 8)}},
    };
    for (const auto& c : cases) {
        const auto views = inputtext::lines(c.text);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.lines) << testing::PrintToString(c.text);
        EXPECT_EQ(visitedLines(c.text), c.lines) << testing::PrintToString(c.text);
    }
}

TEST(InputText, KibibytesSaturateAndDigitsAreExactlyASCII) {
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    struct Bytes {
        std::int64_t kibibytes;
        std::int64_t bytes;
    };
    // largest / 1024 is 2^53 - 1, whose product still fits; one more would make 2^63, so the
    // result is held at largest. smallest / 1024 is exactly -2^53 and gives smallest unclamped;
    // one less is held there.
    for (const auto& c :
         {Bytes{0, 0}, Bytes{1, 1024}, Bytes{-3, -3072}, Bytes{18120, 18120 * 1024},
          Bytes{largest / 1024, largest / 1024 * 1024}, Bytes{largest / 1024 + 1, largest}, Bytes{largest, largest},
          Bytes{smallest / 1024, smallest}, Bytes{smallest / 1024 - 1, smallest}, Bytes{smallest, smallest}}) {
        EXPECT_EQ(inputtext::kibibytesToBytes(c.kibibytes), c.bytes) << c.kibibytes;
    }

    struct Digits {
        std::string text;
        std::size_t offset;
        std::size_t count;
        std::optional<int> value;
    };
    // A count of 0 within the text gives 0, but an offset past the end is refused even then.
    const Digits digits[] = {
        {"2026-12-14", 0, 4, 2026},
        {"2026-12-14", 5, 2, 12},
        {"2026-12-14", 8, 2, 14},
        {"0007", 0, 4, 7},
        {"123", 1, 0, 0},
        {"2026-12-14", 3, 2, std::nullopt}, // "6-"
        {"12", 1, 2, std::nullopt},         // shorter than asked
        {"12", 3, 0, std::nullopt},         // starts past the end
        {"", 0, 1, std::nullopt},
        {"+1", 0, 2, std::nullopt},
        {"-1", 0, 2, std::nullopt},
        {" 1", 0, 2, std::nullopt},
        {"1a", 0, 2, std::nullopt},
        {"\xD9\xA1\xD9\xA2", 0, 2, std::nullopt}, // Arabic-Indic digits are not ASCII digits
        {"\xEF\xBC\x91", 0, 1, std::nullopt},     // nor is a full-width one
        {"999999999", 0, 9, 999999999},
        {"9999999999", 0, 10, std::nullopt}, // more digits than an int is sure to hold
    };
    for (const auto& c : digits) {
        EXPECT_EQ(inputtext::fixedDigits(c.text, c.offset, c.count), c.value)
            << testing::PrintToString(c.text) << " at " << c.offset << " for " << c.count;
    }
}
