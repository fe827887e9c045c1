/*
 * Checks the JSON writer and the typed reader that share one value type. The writer tests compare
 * exact text, so key order, escapes, number digits and indentation are all pinned, and a value
 * that cannot be written gives an empty result. The reader tests parse text to an object first and
 * then pull keys out with required or optional, which throw JsonReadError on a wrong type, while
 * parse and decode report faults as an empty result.
 */
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::json;

TEST(ZorvJSONWriter, CompactFormSortsKeysEscapesSlashesAndDropsIntegralFractions) {
    // Keys go in as zeta, alpha, mid, list and come out sorted at both levels, while the array
    // keeps its order. 2.0 is written as 2, but 0.1 keeps its fraction.
    Json value = {{"zeta", 1}, {"alpha", "a/b"}, {"mid", {{"d", 2.0}, {"c", 0.1}}}, {"list", {true, nullptr, -3}}};
    EXPECT_EQ(encode(value), R"({"alpha":"a\/b","list":[true,null,-3],"mid":{"c":0.1,"d":2},"zeta":1})");
}

TEST(ZorvJSONWriter, PrettyFormUsesSpacedColonsAndTwoSpaceIndent) {
    Json value = {{"b", Json::array({1, 2})}, {"a", Json::object()}, {"c", Json::array()}};
    EXPECT_EQ(encode(value, JsonStyle::pretty), "{\n  \"a\" : {},\n  \"b\" : [\n    1,\n    2\n  ],\n  \"c\" : []\n}");
}

TEST(ZorvJSONWriter, NonFiniteNumbersFailTheWholeEncoding) {
    // One bad number two levels down is enough to empty the whole result, since JSON has no
    // spelling for NaN or infinity.
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        EXPECT_FALSE(encode(Json{{"ok", 1}, {"nested", {{"bad", bad}}}}).has_value());
    }
}

TEST(ZorvJSONWriter, DoublesUseShortestRoundTripDigits) {
    struct Case {
        double value;
        const char* text;
    };
    for (auto [value, text] : {Case{0.1, "0.1"}, Case{1.5, "1.5"}, Case{-0.25, "-0.25"}, Case{1e20, "1e+20"},
                               Case{123456.0, "123456"}, Case{2.0 / 3.0, "0.6666666666666666"}}) {
        EXPECT_EQ(encode(Json(value)), text) << value;
    }
}

TEST(ZorvJSONWriter, StringsEscapeControlsAndRepairInvalidUtf8) {
    EXPECT_EQ(encode(Json("q\"\\\n\t\x01")), R"("q\"\\\n\t\u0001")");
    EXPECT_EQ(encode(Json("a/b\x1f\xC3\xA9\"")), "\"a\\/b\\u001f\xC3\xA9\\\"\"");
    EXPECT_EQ(encode(Json(std::string("ok\xff"))), "\"ok\xEF\xBF\xBD\"");
    EXPECT_EQ(encode(Json("çğü")), "\"çğü\"");
}

TEST(ZorvJSONWriter, IgnoresTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // setlocale returns a pointer into storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr) {
        GTEST_SKIP() << "tr_TR.UTF-8 locale not installed";
    }
    // Sets the C++ global locale too, so a writer using either the C or the stream formatting
    // would print 1,25 with a decimal comma.
    std::locale::global(std::locale("tr_TR.UTF-8"));
    auto text = encode(Json{{"x", 1.25}});
    std::locale::global(std::locale::classic());
    // Comes after the C++ reset, because std::locale::global with a named locale also sets the C
    // locale; the other way round, the saved name would be replaced by "C".
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, R"({"x":1.25})");
}

namespace {
enum class Color { red, green };
// Found by argument-dependent lookup when a Color is read. Matching is exact, so "Red" is refused,
// and out keeps its old value on failure.
bool fromRawValue(std::string_view text, Color& out) {
    if (text == "red" || text == "green") {
        out = text == "red" ? Color::red : Color::green;
        return true;
    }
    return false;
}
} // namespace

TEST(ZorvJSONReader, StrictTypesRejectLooseValues) {
    auto object = *parse(R"({"flag":1,"half":2.5,"whole":3.0,"big":3000000000,"neg":-1,"text":"x","color":"Red"})");
    EXPECT_THROW(required<bool>(object, "flag"), JsonReadError);
    EXPECT_THROW(required<std::int32_t>(object, "half"), JsonReadError);
    EXPECT_EQ(required<std::int32_t>(object, "whole"), 3);
    // 3000000000 is above the 32-bit maximum of 2147483647 but fits 64 bits, so only the wider
    // read below succeeds.
    EXPECT_THROW(required<std::int32_t>(object, "big"), JsonReadError);
    EXPECT_EQ(required<std::int64_t>(object, "big"), 3000000000LL);
    EXPECT_THROW(required<std::uint32_t>(object, "neg"), JsonReadError);
    EXPECT_THROW(required<double>(object, "text"), JsonReadError);
    EXPECT_THROW(required<Color>(object, "color"), JsonReadError);
    EXPECT_THROW(required<std::string>(object, "missing"), JsonReadError);
}

TEST(ZorvJSONReader, OptionalKeysTreatNullAsAbsentButStillCheckTypes) {
    auto object = *parse(R"({"null":null,"text":"x","number":4,"color":"green"})");
    EXPECT_EQ(optional<std::string>(object, "null"), std::nullopt);
    EXPECT_EQ(optional<std::string>(object, "missing"), std::nullopt);
    EXPECT_EQ(optional<std::string>(object, "text"), "x");
    EXPECT_EQ(optional<Color>(object, "color"), Color::green);
    EXPECT_THROW(optional<std::string>(object, "number"), JsonReadError);
    EXPECT_EQ(valueOr<double>(object, "missing", 2.0), 2.0);
}

TEST(ZorvJSONReader, ParseNeverThrowsAndDecodeGivesNothingOnFaults) {
    for (const char* text : {"", "{", "[1,]", "nul", "\"\xff\"", "{\"a\":1}}"}) {
        EXPECT_FALSE(parse(text).has_value()) << text;
    }
    EXPECT_EQ(decode<std::vector<std::int32_t>>(std::string_view("[1,2]")), (std::vector<std::int32_t>{1, 2}));
    EXPECT_FALSE(decode<std::vector<std::int32_t>>(std::string_view("[1,\"2\"]")).has_value());
}

TEST(ZorvJSONReader, DatesAndIdentifiersReadStrictly) {
    auto object = *parse(R"({"d":"2026-01-02T03:04:05Z","f":"2026-01-02T03:04:05.5Z","id":"not-an-id"})");
    EXPECT_EQ(iso8601::format(required<Date>(object, "d")), "2026-01-02T03:04:05Z");
    EXPECT_THROW(required<Date>(object, "f"), JsonReadError);
    EXPECT_THROW(required<ZorvUUID>(object, "id"), JsonReadError);
}

// Text nested past 512 levels is no JSON: a value 200,000 levels deep once overflowed the stack of
// whatever copied, compared or wrote it. Brackets inside strings do not count.
TEST(ZorvJSONReader, TextNestedPastTheLimitIsNoJSON) {
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(json::parse(nested(512)));
    EXPECT_FALSE(json::parse(nested(513)));
    EXPECT_FALSE(json::parse(nested(200'000)));
    EXPECT_FALSE(json::decode<std::vector<int>>(std::string_view(nested(200'000))));
    // An escaped quote does not end the string, so the brackets after it stay uncounted as well.
    EXPECT_TRUE(json::parse(R"(["[[[","\"[[[",{"k":"}"}])"));
    EXPECT_TRUE(json::parse("[\"" + std::string(1000, '[') + "\"]"));
}
