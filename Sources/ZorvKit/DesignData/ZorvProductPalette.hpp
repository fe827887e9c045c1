#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace zorv {

// The three colours of a palette's full-window gradient, from the top-leading to the bottom-trailing
// corner.
struct ZorvGroundStops {
    ZorvColor topLeft;
    ZorvColor middle;
    ZorvColor bottomRight;

    bool operator==(const ZorvGroundStops&) const = default;
};

// One stop as three stored numbers with three decimals (not derived from the ground stops).
struct ZorvRGBStop {
    double r = 0;
    double g = 0;
    double b = 0;

    bool operator==(const ZorvRGBStop&) const = default;
};

// The colour identity of one app of the suite: its accent and its background gradient. This app's is
// `deepCrimson`, and every place of the app that names a palette names that one.
class ZorvProductPalette {
public:
    // Declaration order is the order of `allCases`; the raw value is the case name.
    enum class Case : std::uint8_t {
        deepViolet,
        deepCrimson,
        deepAmber,
        deepEmerald,
        deepCobalt,
        deepIndigo,
        deepAbyss,
        deepCoral,
        deepCyan,
    };
    static constexpr std::size_t caseCount = 9;

    static const ZorvProductPalette deepViolet, deepCrimson, deepAmber, deepEmerald, deepCobalt, deepIndigo, deepAbyss,
        deepCoral, deepCyan;

    // A default-made palette is this app's own.
    constexpr ZorvProductPalette() = default;
    constexpr ZorvProductPalette(Case value) : value_(value) {}
    constexpr Case value() const { return value_; }
    bool operator==(const ZorvProductPalette&) const = default;

    static const std::array<ZorvProductPalette, caseCount>& allCases();

    std::string_view rawValue() const;
    // Exact, case-sensitive: none for any other text.
    static std::optional<ZorvProductPalette> fromRawValue(std::string_view text);

    ZorvColor accentColor() const;
    ZorvGroundStops groundStops() const;
    const std::array<ZorvRGBStop, 3>& rgbStops() const;

private:
    Case value_ = Case::deepCrimson;
};

inline constexpr ZorvProductPalette ZorvProductPalette::deepViolet{Case::deepViolet};
inline constexpr ZorvProductPalette ZorvProductPalette::deepCrimson{Case::deepCrimson};
inline constexpr ZorvProductPalette ZorvProductPalette::deepAmber{Case::deepAmber};
inline constexpr ZorvProductPalette ZorvProductPalette::deepEmerald{Case::deepEmerald};
inline constexpr ZorvProductPalette ZorvProductPalette::deepCobalt{Case::deepCobalt};
inline constexpr ZorvProductPalette ZorvProductPalette::deepIndigo{Case::deepIndigo};
inline constexpr ZorvProductPalette ZorvProductPalette::deepAbyss{Case::deepAbyss};
inline constexpr ZorvProductPalette ZorvProductPalette::deepCoral{Case::deepCoral};
inline constexpr ZorvProductPalette ZorvProductPalette::deepCyan{Case::deepCyan};

// A palette is written and read as its raw value; reading any other value throws `json::JsonReadError`.
void to_json(nlohmann::json& json, const ZorvProductPalette& palette);
void from_json(const nlohmann::json& json, ZorvProductPalette& palette);

} // namespace zorv
