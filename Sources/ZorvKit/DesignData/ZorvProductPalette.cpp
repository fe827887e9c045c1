/*
 * Answers questions about a palette from parallel tables, with the numeric value of its case as
 * the row. Names, accents and both sets of gradient stops must therefore keep the declaration
 * order of the enum; moving a row in one table alone would give a palette another's colours. JSON
 * reading goes the other way, from name to row to case, so renaming an entry makes values stored
 * under the old name unreadable.
 */
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <string>

namespace zorv {
namespace {

// The array size is fixed, so a missing entry would still compile and leave an empty name at the
// end, which `fromRawValue` would then match to an empty text.
constexpr std::array<std::string_view, ZorvProductPalette::caseCount> names = {
    "deepViolet", "deepCrimson", "deepAmber", "deepEmerald", "deepCobalt",
    "deepIndigo", "deepAbyss",   "deepCoral", "deepCyan",
};

constexpr std::array<std::uint32_t, ZorvProductPalette::caseCount> accents = {
    0xA98BFF, 0xFF6B9D, 0xFFA95C, 0x47E6C1, 0x5CC4FF, 0x7CA4FF, 0x66D9EF, 0xF472D0, 0x38E8FF,
};

// The gradient stops as integer triples out of 255, so each component is an exact quotient.
struct IntegerStops {
    std::array<int, 3> topLeft;
    std::array<int, 3> middle;
    std::array<int, 3> bottomRight;
};

constexpr std::array<IntegerStops, ZorvProductPalette::caseCount> grounds = {{
    {{70, 42, 125}, {49, 31, 89}, {29, 19, 59}},
    {{122, 34, 72}, {74, 22, 52}, {36, 13, 29}},
    {{120, 60, 30}, {74, 37, 21}, {36, 19, 12}},
    {{21, 98, 86}, {16, 63, 61}, {11, 33, 36}},
    {{29, 78, 137}, {22, 51, 94}, {13, 28, 56}},
    {{36, 52, 122}, {24, 35, 86}, {13, 20, 51}},
    {{31, 74, 92}, {21, 52, 69}, {12, 31, 43}},
    {{110, 31, 99}, {71, 22, 69}, {36, 11, 38}},
    {{13, 86, 104}, {11, 58, 74}, {7, 32, 43}},
}};

// Stored with three decimals as they are published, not computed from the integer stops.
constexpr std::array<std::array<ZorvRGBStop, 3>, ZorvProductPalette::caseCount> rgbTable = {{
    {{{0.275, 0.165, 0.49}, {0.192, 0.122, 0.349}, {0.114, 0.075, 0.231}}},
    {{{0.478, 0.133, 0.282}, {0.29, 0.086, 0.204}, {0.141, 0.051, 0.114}}},
    {{{0.471, 0.235, 0.118}, {0.29, 0.145, 0.082}, {0.141, 0.075, 0.047}}},
    {{{0.082, 0.384, 0.337}, {0.063, 0.247, 0.239}, {0.043, 0.129, 0.141}}},
    {{{0.114, 0.306, 0.537}, {0.086, 0.2, 0.369}, {0.051, 0.11, 0.22}}},
    {{{0.141, 0.204, 0.478}, {0.094, 0.137, 0.337}, {0.051, 0.078, 0.2}}},
    {{{0.122, 0.29, 0.361}, {0.082, 0.204, 0.271}, {0.047, 0.122, 0.169}}},
    {{{0.431, 0.122, 0.388}, {0.278, 0.086, 0.271}, {0.141, 0.043, 0.149}}},
    {{{0.051, 0.337, 0.408}, {0.043, 0.227, 0.29}, {0.027, 0.125, 0.169}}},
}};

// Usable as a subscript because the cases carry no explicit values and so count up from 0 to 8.
std::size_t index(ZorvProductPalette palette) {
    return static_cast<std::size_t>(palette.value());
}

ZorvColor colour(const std::array<int, 3>& triple) {
    return ZorvColor::rgb(triple[0], triple[1], triple[2]);
}

} // namespace

const std::array<ZorvProductPalette, ZorvProductPalette::caseCount>& ZorvProductPalette::allCases() {
    static constexpr std::array<ZorvProductPalette, caseCount> all = {
        deepViolet, deepCrimson, deepAmber, deepEmerald, deepCobalt, deepIndigo, deepAbyss, deepCoral, deepCyan,
    };
    return all;
}

std::string_view ZorvProductPalette::rawValue() const {
    return names[index(*this)];
}

// The position of the match is cast back to a case: "deepAmber" is found at 2, the value of the
// third case.
std::optional<ZorvProductPalette> ZorvProductPalette::fromRawValue(std::string_view text) {
    for (std::size_t i = 0; i < caseCount; ++i) {
        if (names[i] == text) {
            return ZorvProductPalette(static_cast<Case>(i));
        }
    }
    return std::nullopt;
}

ZorvColor ZorvProductPalette::accentColor() const {
    return ZorvColor::fromHex(accents[index(*this)]);
}

// Divides at the call, so the first red of `deepViolet` is 70 / 255, about 0.2745, where
// `rgbStops` gives the stored 0.275.
ZorvGroundStops ZorvProductPalette::groundStops() const {
    const auto& stops = grounds[index(*this)];
    return {colour(stops.topLeft), colour(stops.middle), colour(stops.bottomRight)};
}

const std::array<ZorvRGBStop, 3>& ZorvProductPalette::rgbStops() const {
    return rgbTable[index(*this)];
}

void to_json(nlohmann::json& json, const ZorvProductPalette& palette) {
    json = std::string(palette.rawValue());
}

void from_json(const nlohmann::json& json, ZorvProductPalette& palette) {
    const auto* text = json.get_ptr<const std::string*>();
    // `get_ptr` gives null for a value that is not a string, so a number fails in the same way as
    // an unknown name.
    auto decoded = text != nullptr ? ZorvProductPalette::fromRawValue(*text) : std::nullopt;
    if (!decoded) {
        // Thrown before the assignment, so the caller's palette keeps its old value on failure.
        throw json::JsonReadError("not a product palette: " + json.dump());
    }
    palette = *decoded;
}

} // namespace zorv
