/*
 * Pins the version type: reading text, ordering, raising a part, checking a step between two
 * versions, and JSON coding. The two ways of building a version differ, because the constructor
 * clamps negative parts to zero while decoding from JSON keeps them, so tests that need a negative
 * part go through decodeVersion. Parts are signed 64-bit numbers, and several cases sit at the top
 * of that range. validateTransition reports a refused step by throwing ZorvSemVerError, which the
 * transition table compares by case and payload.
 */
#include "ZorvKit/Utilities/ZorvSemVer.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <unordered_set>

namespace zorv {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of the
// type; failures then show 1.2.3 and not raw bytes.
void PrintTo(const ZorvSemVer& version, std::ostream* out) {
    *out << version.description();
}
void PrintTo(const ZorvSemVerError& error, std::ostream* out) {
    *out << error.what();
}
} // namespace zorv

using zorv::ZorvSemVer;
using zorv::ZorvSemVerError;
using Kind = zorv::ZorvVersionBumpKind;

namespace {
constexpr auto largest = std::numeric_limits<std::int64_t>::max();

std::optional<ZorvSemVer> decodeVersion(std::string_view text) {
    return zorv::json::decode<ZorvSemVer>(text);
}
} // namespace

TEST(ZorvSemVer, ParsesThreeNonNegativeDecimalParts) {
    // Surrounding whitespace and one leading v are dropped, and a part may carry a sign as long as
    // its value is not negative: -0 reads as 0 and +2 as 2, but -2 is refused. 9223372036854775807
    // is the largest part; one more gives no version rather than a wrapped number.
    const struct {
        const char* text;
        std::optional<ZorvSemVer> version;
    } cases[] = {
        {"1.2.3", ZorvSemVer(1, 2, 3)},
        {"v1.2.3", ZorvSemVer(1, 2, 3)},
        {"V1.2.3", ZorvSemVer(1, 2, 3)},
        {"  1.2.3\n", ZorvSemVer(1, 2, 3)},
        {" \tv2.10.0 ", ZorvSemVer(2, 10, 0)},
        {"1.+2.3", ZorvSemVer(1, 2, 3)},
        {"01.02.003", ZorvSemVer(1, 2, 3)},
        {"-0.1.2", ZorvSemVer(0, 1, 2)},
        {"1.2.9223372036854775807", ZorvSemVer(1, 2, largest)},
        {"", std::nullopt},
        {"1.2", std::nullopt},
        {"1..3", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1.2.", std::nullopt},
        {"1.-2.3", std::nullopt},
        {"vv1.2.3", std::nullopt},
        {"1.2.3-beta", std::nullopt},
        {"1.2.3+build", std::nullopt},
        {"1. 2.3", std::nullopt},
        {"1.+.3", std::nullopt},
        {"1.+-2.3", std::nullopt},
        {"1.2.9223372036854775808", std::nullopt},
        {"1.2.\u0663", std::nullopt}, // a digit, but not an ASCII one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvSemVer::parsing(c.text), c.version) << "'" << c.text << "'";
    }
}

TEST(ZorvSemVer, ParseThrowsInvalidFormatWithTheTextAsPassed) {
    EXPECT_EQ(ZorvSemVer::parse(" v3.0.1 "), ZorvSemVer(3, 0, 1));
    try {
        ZorvSemVer::parse(" 1.2 ");
        // Reached only if nothing was thrown; without it a successful parse would pass the test.
        ADD_FAILURE() << "1.2 parsed";
    } catch (const ZorvSemVerError& error) {
        EXPECT_EQ(error, ZorvSemVerError(ZorvSemVerError::InvalidFormat{" 1.2 "}));
        EXPECT_EQ(error.errorDescription(), "Invalid SemVer 2.0.0 string: ' 1.2 ' (expected MAJOR.MINOR.PATCH).");
    }
}

TEST(ZorvSemVer, ClampsConstructedPartsOrdersAndHashes) {
    EXPECT_EQ(ZorvSemVer(-1, 2, 3).description(), "0.2.3");
    EXPECT_EQ(ZorvSemVer(4, -5, -6), ZorvSemVer(4, 0, 0));
    EXPECT_LT(ZorvSemVer(1, 9, 9), ZorvSemVer(1, 10, 0));
    EXPECT_LT(ZorvSemVer(1, 99, 99), ZorvSemVer(2, 0, 0));
    EXPECT_LT(ZorvSemVer(1, 2, 3), ZorvSemVer(1, 2, 4));
    // The set drops duplicates through both hash and equality, so three insertions leave two
    // versions.
    std::unordered_set<ZorvSemVer> versions{ZorvSemVer(1, 2, 3), ZorvSemVer(1, 2, 3), ZorvSemVer(3, 2, 1)};
    EXPECT_EQ(versions.size(), 2u);
}

TEST(ZorvSemVer, Bumps) {
    const ZorvSemVer version(1, 2, 3);
    EXPECT_EQ(version.bumped(Kind::build), version);
    EXPECT_EQ(version.bumped(Kind::patch), ZorvSemVer(1, 2, 4));
    EXPECT_EQ(version.bumped(Kind::minor), ZorvSemVer(1, 3, 0));
    EXPECT_EQ(version.bumped(Kind::major), ZorvSemVer(2, 0, 0));

    // A decoded version keeps negative parts; bumping clamps them, `build` leaves them.
    auto decoded = decodeVersion(R"({"major":-3,"minor":-1,"patch":-1})");
    ASSERT_TRUE(decoded);
    // The patch is raised before it is clamped: -1 + 1 = 0, where clamping first would give 1.
    // Major and minor are clamped from -3 and -1 to 0.
    EXPECT_EQ(decoded->bumped(Kind::patch), ZorvSemVer(0, 0, 0));
    EXPECT_EQ(decoded->bumped(Kind::build).major, -3);

    // Raising a part already at the 64-bit top is refused rather than wrapped or held.
    EXPECT_THROW(ZorvSemVer(1, 2, largest).bumped(Kind::patch), std::overflow_error);
    EXPECT_THROW(ZorvSemVer(1, largest, 0).bumped(Kind::minor), std::overflow_error);
    EXPECT_THROW(ZorvSemVer(largest, 0, 0).bumped(Kind::major), std::overflow_error);
    // A minor bump resets the patch to 0 instead of raising it, so a patch at the top is no
    // obstacle.
    EXPECT_EQ(ZorvSemVer(1, 2, largest).bumped(Kind::minor), ZorvSemVer(1, 3, 0));
}

TEST(ZorvSemVer, ValidatesTransitions) {
    using Error = ZorvSemVerError;
    const ZorvSemVer v123(1, 2, 3);
    // Each refused row names the one error expected, which fixes the precedence. The lower targets
    // are downgrades whatever the kind. 1.2.3 to 1.2.5 is a multi-step jump even when asked for as
    // build, while 1.2.4 as build is a single step of the wrong kind. 2.1.0 as major is also the
    // wrong kind, since a major bump must give 2.0.0.
    const struct {
        ZorvSemVer from;
        ZorvSemVer to;
        Kind kind;
        std::optional<Error> error;
    } cases[] = {
        {v123, ZorvSemVer(1, 2, 4), Kind::patch, std::nullopt},
        {v123, ZorvSemVer(1, 3, 0), Kind::minor, std::nullopt},
        {v123, ZorvSemVer(2, 0, 0), Kind::major, std::nullopt},
        {v123, v123, Kind::build, std::nullopt},
        {v123, ZorvSemVer(1, 2, 2), Kind::patch, Error(Error::DowngradeNotAllowed{"1.2.3", "1.2.2"})},
        {v123, ZorvSemVer(1, 2, 2), Kind::build, Error(Error::DowngradeNotAllowed{"1.2.3", "1.2.2"})},
        {v123, ZorvSemVer(0, 9, 9), Kind::major, Error(Error::DowngradeNotAllowed{"1.2.3", "0.9.9"})},
        {v123, ZorvSemVer(1, 2, 5), Kind::patch, Error(Error::MultiStepJumpBlocked{"1.2.3", "1.2.5"})},
        {v123, ZorvSemVer(1, 4, 0), Kind::minor, Error(Error::MultiStepJumpBlocked{"1.2.3", "1.4.0"})},
        {v123, ZorvSemVer(3, 0, 0), Kind::major, Error(Error::MultiStepJumpBlocked{"1.2.3", "3.0.0"})},
        {v123, ZorvSemVer(1, 2, 5), Kind::build, Error(Error::MultiStepJumpBlocked{"1.2.3", "1.2.5"})},
        {v123, ZorvSemVer(1, 3, 0), Kind::patch, Error(Error::UnexpectedBumpKind{Kind::patch, "1.2.3", "1.3.0"})},
        {v123, ZorvSemVer(2, 1, 0), Kind::major, Error(Error::UnexpectedBumpKind{Kind::major, "1.2.3", "2.1.0"})},
        {v123, v123, Kind::patch, Error(Error::UnexpectedBumpKind{Kind::patch, "1.2.3", "1.2.3"})},
        {v123, ZorvSemVer(1, 2, 4), Kind::build, Error(Error::UnexpectedBumpKind{Kind::build, "1.2.3", "1.2.4"})},
        // At the 64-bit top there is no next patch: the same version is not one.
        {ZorvSemVer(1, 2, largest), ZorvSemVer(1, 2, largest), Kind::patch,
         Error(Error::UnexpectedBumpKind{Kind::patch, "1.2.9223372036854775807", "1.2.9223372036854775807"})},
        {ZorvSemVer(1, 2, largest), ZorvSemVer(1, 3, 0), Kind::minor, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.description() + " -> " + c.to.description() + " as " + std::string(rawValue(c.kind)));
        if (!c.error) {
            EXPECT_NO_THROW(ZorvSemVer::validateTransition(c.from, c.to, c.kind));
            // Allowed rows stop here, because the catch below dereferences c.error.
            continue;
        }
        try {
            ZorvSemVer::validateTransition(c.from, c.to, c.kind);
            ADD_FAILURE() << "allowed";
        } catch (const ZorvSemVerError& error) {
            EXPECT_EQ(error, *c.error);
        }
    }
}

TEST(ZorvSemVer, ValidatesFarApartDecodedVersionsWithoutOverflow) {
    // The constructor would clamp this major to 0, so it has to come from JSON. The gap from the
    // lowest to the highest 64-bit value is 2^64 - 1, which a signed subtraction cannot hold, yet
    // the step must still be classed as a jump.
    auto from = decodeVersion(R"({"major":-9223372036854775808,"minor":0,"patch":0})");
    ASSERT_TRUE(from);
    try {
        ZorvSemVer::validateTransition(*from, ZorvSemVer(largest, 0, 0), Kind::major);
        ADD_FAILURE() << "allowed";
    } catch (const ZorvSemVerError& error) {
        EXPECT_TRUE(std::holds_alternative<ZorvSemVerError::MultiStepJumpBlocked>(error.reason()));
    }
}

TEST(ZorvSemVer, ErrorDescriptions) {
    using Error = ZorvSemVerError;
    EXPECT_STREQ(Error(Error::DowngradeNotAllowed{"1.2.3", "1.2.2"}).what(),
                 "Version downgrade blocked: 1.2.3 -> 1.2.2.");
    EXPECT_STREQ(Error(Error::MultiStepJumpBlocked{"1.2.3", "1.2.5"}).what(),
                 "Multi-step version jump blocked by Vantorel policy: 1.2.3 -> 1.2.5. Only +1 increments are "
                 "permitted.");
    EXPECT_STREQ(Error(Error::UnexpectedBumpKind{Kind::minor, "1.2.3", "1.2.4"}).what(),
                 "Transition 1.2.3 -> 1.2.4 does not match requested 'minor' bump.");
    // Equal only with the same case and payload.
    EXPECT_NE(Error(Error::DowngradeNotAllowed{"1.2.3", "1.2.2"}),
              Error(Error::MultiStepJumpBlocked{"1.2.3", "1.2.2"}));
    // The versions are the same in both, so only the kind in the payload tells them apart.
    EXPECT_NE(Error(Error::UnexpectedBumpKind{Kind::minor, "a", "b"}),
              Error(Error::UnexpectedBumpKind{Kind::major, "a", "b"}));
}

TEST(ZorvSemVer, BumpKindRawValues) {
    std::string names;
    for (auto kind : zorv::allVersionBumpKinds) {
        names += std::string(rawValue(kind)) + " ";
        // Each name must map back to the kind it came from, so rawValue and fromRawValue have to
        // be kept in step when a kind is added.
        Kind back{};
        EXPECT_TRUE(fromRawValue(rawValue(kind), back));
        EXPECT_EQ(back, kind);
    }
    // Pins the order of the list as well as the names.
    EXPECT_EQ(names, "build patch minor major ");
    Kind ignored{};
    EXPECT_FALSE(fromRawValue("Major", ignored));
}

TEST(ZorvSemVer, JsonCodingTakesValuesAsTheyAre) {
    EXPECT_EQ(zorv::json::encode(ZorvSemVer(2, 10, 0)), R"({"major":2,"minor":10,"patch":0})");
    auto negative = decodeVersion(R"({"major":1,"minor":-2,"patch":3})");
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->minor, -2);
    EXPECT_EQ(negative->description(), "1.-2.3");
    // All three keys must be present as whole numbers that fit 64 bits, and 9223372036854775808 is
    // one too large. The text form 1.2.3 is refused too, since JSON coding uses the object form
    // only.
    for (const char* bad : {R"({"major":1,"minor":2})", R"({"major":1,"minor":2,"patch":null})",
                            R"({"major":1,"minor":2,"patch":2.5})", R"({"major":1,"minor":2,"patch":"3"})",
                            R"({"major":1,"minor":2,"patch":9223372036854775808})", R"("1.2.3")"}) {
        EXPECT_FALSE(decodeVersion(bad)) << bad;
    }
}
