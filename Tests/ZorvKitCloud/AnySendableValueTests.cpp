/*
 * Exercises a JSON-like value type through its public calls: conversion from and to a generic JSON
 * tree, a stored form that names each value's case, read-outs as text, flag and integer, equality,
 * and the nesting limit. Most tests are tables walked in a loop, with SCOPED_TRACE naming the row
 * that fails. The nesting test builds the generic and the stored text of the same value at the
 * same depth, so that the two readers can be checked against each other. The last test carries
 * such values as a parameter schema through a tool definition into its JSON object.
 */
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKitCloud/AnySendableValue.hpp"
#include "ZorvKitCloud/NestedJSON.hpp"
#include "ZorvKitCloud/ZorvAgentToolDefinition.hpp"

#include <cmath>
#include <gtest/gtest.h>

using namespace zorv;
using Json = nlohmann::json;
using V = AnySendableValue;
using namespace zorv::testing;

namespace {

TEST(AnySendableValue, ReadsEveryJSONKindAndWritesItBack) {
    auto parsed = Json::parse(R"({"n":1,"f":1.5,"b":true,"s":"x","z":null,"l":[1,"a"]})");
    auto value = V::fromFoundation(parsed);
    auto expected = V::object({{"n", V::number(1)},
                               {"f", V::number(1.5)},
                               {"b", V::boolean(true)},
                               {"s", V::string("x")},
                               {"z", V::null()},
                               {"l", V::array({V::number(1), V::string("a")})}});
    EXPECT_EQ(value, expected);
    EXPECT_EQ(value.members().at("n").kind(), V::Kind::number); // never bool
    auto back = value.toFoundation();
    // Only "a number" is asked for here: the integer 1 went in, but it is held as a double.
    EXPECT_TRUE(back["n"].is_number());
    EXPECT_DOUBLE_EQ(back["n"].get<double>(), 1.0);
    EXPECT_TRUE(back["z"].is_null());
    // nlohmann compares integers and floating-point numbers by value, so 1 and 1.0 are equal here.
    EXPECT_EQ(back["l"], Json::parse(R"([1.0,"a"])"));
    // 2^53 + 1 becomes the nearest double.
    auto big = V::fromFoundation(Json::parse("9007199254740993"));
    // A double has 53 significant bits, so 2^53 + 1 lies halfway between 2^53 and 2^53 + 2, and
    // the tie goes to the even neighbour, 2^53.
    EXPECT_EQ(big.numberValue(), 9007199254740992.0);
}

TEST(AnySendableValue, ReadOuts) {
    struct Case {
        V value;
        std::optional<std::string> string;
        // Numbers give no flag at all. Text gives one whatever it says: "YES", "True" and "1" are
        // true, and the other texts in the table, even "+42", are false.
        std::optional<bool> flag;
        // Numbers are cut towards zero, so -2.9 gives -2 and -0.5 gives 0, while infinity and NaN
        // give none. Text must be a decimal integer from end to end, sign allowed: "007" gives 7,
        // but " 42" and "4.2" give none. 9223372036854775808 is one past the int64 maximum and is
        // refused, while the minimum itself is still read.
        std::optional<std::int64_t> integer;
    };
    // The number rows also fix the text format: negative zero loses its sign, and small values
    // change to an exponent between 0.0001 and 0.00001, which prints as "1e-05".
    const Case cases[] = {
        {V::number(3.0), "3", std::nullopt, 3},
        {V::number(-0.5), "-0.5", std::nullopt, 0},
        {V::number(-0.0), "0", std::nullopt, 0},
        {V::number(2.5), "2.5", std::nullopt, 2},
        {V::number(-2.9), "-2.9", std::nullopt, -2},
        {V::number(0.125), "0.125", std::nullopt, 0},
        {V::number(0.0001), "0.0001", std::nullopt, 0},
        {V::number(0.00001), "1e-05", std::nullopt, 0},
        {V::number(INFINITY), "inf", std::nullopt, std::nullopt},
        {V::number(NAN), "nan", std::nullopt, std::nullopt},
        {V::boolean(false), "false", false, std::nullopt},
        {V::boolean(true), "true", true, std::nullopt},
        {V::string("YES"), "YES", true, std::nullopt},
        {V::string("True"), "True", true, std::nullopt},
        {V::string("1"), "1", true, 1},
        {V::string("no"), "no", false, std::nullopt},
        {V::string("0"), "0", false, 0},
        {V::string(""), "", false, std::nullopt},
        {V::string("+42"), "+42", false, 42},
        {V::string("-7"), "-7", false, -7},
        {V::string("007"), "007", false, 7},
        {V::string(" 42"), " 42", false, std::nullopt},
        {V::string("4.2"), "4.2", false, std::nullopt},
        {V::string("+"), "+", false, std::nullopt},
        {V::string("9223372036854775808"), "9223372036854775808", false, std::nullopt},
        {V::string("-9223372036854775808"), "-9223372036854775808", false, INT64_MIN},
        {V::array({}), std::nullopt, std::nullopt, std::nullopt},
        {V::null(), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toFoundation().dump());
        EXPECT_EQ(c.value.stringValue(), c.string);
        EXPECT_EQ(c.value.boolValue(), c.flag);
        EXPECT_EQ(c.value.intValue(), c.integer);
    }
}

// A whole number is its exact integer value in digits at every magnitude, never cut short or empty.
TEST(AnySendableValue, NumbersPrintWholeAndExactAtEveryMagnitude) {
    // Large values show the double's exact value rather than zeros after the leading digits, which
    // is why 1e63 ends in ...647424. 0x1p63 is 2^63, one more than an int64 can hold, so printing
    // by way of that type would fail there; 0x1p62 still fits. 5e-324 is the smallest positive
    // double.
    const std::pair<double, std::string> cases[] = {
        {1e63, "1000000000000000057857959942726969827393378689175040438172647424"},
        {1e64, "10000000000000000213204190094543968723012578712679649467743338496"},
        {-1e64, "-10000000000000000213204190094543968723012578712679649467743338496"},
        {0x1p63, "9223372036854775808"},
        {-0x1p63, "-9223372036854775808"},
        {0x1p62, "4611686018427387904"},
        {9007199254740992.0, "9007199254740992"},
        {-0.0, "0"},
        {5e-324, "5e-324"},
        {123.456, "123.456"},
        {-1e-7, "-1e-07"},
    };
    for (const auto& [number, text] : cases) {
        SCOPED_TRACE(text);
        const auto shown = V::number(number).stringValue();
        // The ASSERT protects the dereference below it; when it fails it leaves the whole test,
        // not just this row.
        ASSERT_TRUE(shown);
        EXPECT_EQ(*shown, text);
        // Leaves out the -0.0 row, whose text has dropped the sign: it reads back as +0.0, and ==
        // cannot tell the two zeros apart.
        if (number != 0) {
            EXPECT_EQ(std::strtod(shown->c_str(), nullptr), number); // reads back as the same double
        }
    }
    // The largest magnitudes: every digit, and only digits.
    for (double number : {1e300, -1e300, 1.7976931348623157e308}) {
        // A missing text becomes an empty one, so it fails the digit count below instead of being
        // dereferenced.
        const auto shown = V::number(number).stringValue().value_or("");
        // The minus sign is taken off first, as it would add one to the count and be found as a
        // non-digit.
        const auto digits = shown.substr(shown.starts_with('-') ? 1 : 0);
        // A whole number m has floor(log10(m)) + 1 digits: 1e300 gives 300 + 1 = 301, and the
        // largest double, with a logarithm of about 308.25, gives 309.
        EXPECT_EQ(digits.size(), static_cast<std::size_t>(std::floor(std::log10(std::fabs(number)))) + 1) << shown;
        EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << shown;
        EXPECT_EQ(std::strtod(shown.c_str(), nullptr), number);
    }
}

// nlohmann's own dump writes NaN and infinity as null, which would lose the value without a word,
// so the checked encode has to report failure instead. Size alone is no reason to refuse: 1e300 is
// finite and passes.
TEST(AnySendableValue, StoredFormRefusesNumbersJSONCannotHold) {
    for (double number : {NAN, INFINITY, -INFINITY}) {
        EXPECT_FALSE(json::encode(V::number(number).encodeStored()));
    }
    EXPECT_TRUE(json::encode(V::number(1e300).encodeStored()));
}

TEST(AnySendableValue, Equality) {
    // Numbers compare as doubles do, so NaN differs even from another NaN and the two zeros are
    // equal.
    EXPECT_NE(V::number(NAN), V::number(NAN));
    EXPECT_EQ(V::number(0.0), V::number(-0.0));
    // The bytes differ, two against three, so a plain std::string comparison would call these
    // unequal; equality has to follow Unicode canonical equivalence.
    EXPECT_EQ(V::string("\xC3\xA9"), V::string("e\xCC\x81")); // é precomposed and decomposed
    EXPECT_NE(V::string("a"), V::number(1));
    // Member order does not count in an object, whereas order and length both count in an array.
    EXPECT_EQ(V::object({{"a", V::number(1)}, {"b", V::null()}}), V::object({{"b", V::null()}, {"a", V::number(1)}}));
    EXPECT_NE(V::array({V::number(1), V::number(2)}), V::array({V::number(2), V::number(1)}));
    EXPECT_NE(V::array({V::number(1)}), V::array({V::number(1), V::number(1)}));
}

TEST(AnySendableValue, StoredFormRoundTripsAndNamesItsCase) {
    auto value = V::array({V::string("a"), V::number(1)});
    // Each value becomes an object with a single key, its case name, and the payload sits under
    // "_0". Array elements are wrapped the same way, one by one. Null has no payload, so its
    // object is empty.
    EXPECT_EQ(value.encodeStored(), Json::parse(R"({"array":{"_0":[{"string":{"_0":"a"}},{"number":{"_0":1}}]}})"));
    EXPECT_EQ(V::null().encodeStored(), Json::parse(R"({"null":{}})"));
    auto nested = V::object({{"k", V::array({V::boolean(true), V::null(), V::object({{"x", V::number(2.5)}})})}});
    // Goes through real text, so that the encoder and the parser take part in the round trip too.
    auto text = json::encode(nested.encodeStored());
    ASSERT_TRUE(text);
    EXPECT_EQ(V::decodeStored(Json::parse(*text)), nested);
}

TEST(AnySendableValue, DecodingStoredForms) {
    struct Case {
        const char* stored;
        std::optional<V> expected; // none: decoding fails
        // Null means that only the failure itself is checked, not its wording.
        const char* message = nullptr;
    };
    // Only known case names are counted as keys: "extra" beside "string" is passed over, while
    // "String" differs in letter case and so counts as no key, just like {}. Two known names are
    // refused as well. What stands inside "null", or beside "_0", is ignored. A payload that is
    // absent or of the wrong kind fails, and one bad element fails the whole list.
    const Case cases[] = {
        {R"({"string":{"_0":"x"},"number":{"_0":1}})", std::nullopt, "Invalid number of keys found, expected one."},
        {R"({})", std::nullopt, "Invalid number of keys found, expected one."},
        {R"({"String":{"_0":"x"}})", std::nullopt, "Invalid number of keys found, expected one."},
        {R"({"string":{"_0":"x"},"extra":1})", V::string("x")},
        {R"({"null":{"a":1}})", V::null()},
        {R"({"number":{"_0":2}})", V::number(2)},
        {R"({"bool":{"_0":1}})", std::nullopt},
        {R"({"string":{}})", std::nullopt},
        {R"({"string":"x"})", std::nullopt},
        {R"([1])", std::nullopt},
        {R"({"array":{"_0":[{"string":{"_0":"ok"}},{"bool":{"_0":"no"}}]}})", std::nullopt},
        {R"({"object":{"_0":{"a":{"bool":{"_0":false}}}, "x":1}})", V::object({{"a", V::boolean(false)}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        try {
            auto value = V::decodeStored(Json::parse(c.stored));
            // Decoding succeeded, so the row must hold a value; the ASSERT also protects the
            // dereference that follows. A row that expects failure but decodes stops here.
            ASSERT_TRUE(c.expected.has_value());
            EXPECT_EQ(value, *c.expected);
        } catch (const json::JsonReadError& error) {
            EXPECT_FALSE(c.expected.has_value());
            if (c.message) {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
    }
}

// No value nests deeper than the limit, whichever way it comes: each reader refuses a deeper one with
// its decoding error before it recurses further, so a value thousands deep cannot overflow the stack.
TEST(AnySendableValue, NestingDeeperThanTheLimitIsRefusedByEveryReader) {
    constexpr std::size_t limit = V::maximumDepth;
    struct Case {
        std::size_t depth;
        bool read;
    };
    // limit and limit + 1 pin down the exact boundary; 20'000 is far past it, where a reader that
    // checked only after recursing would be in danger.
    const Case cases[] = {{1, true}, {limit - 1, true}, {limit, true}, {limit + 1, false}, {20'000, false}};
    for (auto nesting : {Nesting::array, Nesting::object, Nesting::mixed}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name(nesting)) + " " + std::to_string(c.depth));
            // nlohmann's parser keeps its own stack instead of recursing, so even the deepest text
            // becomes a tree and the limit is met in the readers under test.
            const Json generic = Json::parse(nestedJSON(c.depth, nesting));
            const Json stored = Json::parse(nestedStored(c.depth, nesting));
            if (!c.read) {
                EXPECT_THROW(V::fromFoundation(generic), json::JsonReadError);
                EXPECT_THROW(V::decodeStored(stored), json::JsonReadError);
                // anySendableObject is given objects only. Mixed nesting starts with a list at
                // level 0, so this branch runs for the object nesting alone.
                if (generic.is_object()) {
                    EXPECT_THROW(anySendableObject(generic), json::JsonReadError);
                }
                continue;
            }
            const V value = V::fromFoundation(generic);
            // Depth counts the lists and objects around the innermost value: [[1]] has depth 2, an
            // empty list 1 and a plain string 0.
            EXPECT_EQ(value.depth(), c.depth);
            EXPECT_EQ(V::decodeStored(stored), value);
            EXPECT_EQ(value.encodeStored(), stored);
            EXPECT_EQ(V::fromFoundation(value.toFoundation()), value);
            if (generic.is_object()) {
                EXPECT_EQ(V::object(anySendableObject(generic)), value);
            }
        }
    }
    EXPECT_THROW(V::fromFoundation(Json::parse(nestedJSON(200'000, Nesting::array))), json::JsonReadError);
    // Nor can one be built by hand.
    const V deepest = V::fromFoundation(Json::parse(nestedJSON(limit, Nesting::mixed)));
    // The number beside it has depth 0, so the check has to go by the deepest element, not the
    // first.
    EXPECT_THROW(V::array({V::number(1), deepest}), json::JsonReadError);
    EXPECT_THROW(V::object({{"k", deepest}}), json::JsonReadError);
    EXPECT_EQ(V::array({}).depth(), 1u);
    EXPECT_EQ(V::string("x").depth(), 0u);
    // Looks only at the wording; that this depth throws at all is asserted by the limit + 1 rows
    // above.
    try {
        V::fromFoundation(Json::parse(nestedJSON(limit + 1, Nesting::array)));
    } catch (const json::JsonReadError& error) {
        EXPECT_STREQ(error.what(), "nested deeper than 128 levels");
    }
}

TEST(AgentToolDefinition, FunctionToolObjectKeepsTheSchemaAsWritten) {
    // The leading space in the name must survive, and an empty schema must come out as {} rather
    // than null or a left-out key.
    ZorvAgentToolDefinition empty(" open", "Opens", {});
    EXPECT_EQ(empty.toOpenAIDictionary(),
              Json::parse(R"({"type":"function","function":{"name":" open","description":"Opens","parameters":{}}})"));

    ZorvAgentToolDefinition tool("click", "Clicks",
                                 {{"type", V::string("object")},
                                  {"properties", V::object({{"ref", V::object({{"type", V::string("string")}})}})},
                                  {"required", V::array({V::string("ref"), V::string("x")})},
                                  {"nothing", V::null()},
                                  {"one", V::number(1.0)}});
    // Plain auto takes a copy, which is needed because the dictionary is a temporary that ends
    // with this statement.
    auto parameters = tool.toOpenAIDictionary()["function"]["parameters"];
    EXPECT_EQ(parameters["properties"]["ref"]["type"], "string");
    EXPECT_EQ(parameters["required"], Json::parse(R"(["ref","x"])"));
    EXPECT_TRUE(parameters["nothing"].is_null());
    // Asks for the stored number type, since a comparison with 1 would also accept an integer.
    EXPECT_TRUE(parameters["one"].is_number_float());
    EXPECT_EQ(tool.toOpenAIDictionary()["function"].size(), 3u);

    // Changes one nested type in a copy: equality must notice a difference that deep, and the
    // original must stay as it was.
    auto changed = tool;
    changed.parametersJSON["properties"] = V::object({{"ref", V::object({{"type", V::string("number")}})}});
    EXPECT_FALSE(changed == tool);
    EXPECT_TRUE(tool == ZorvAgentToolDefinition(tool));
}

} // namespace
