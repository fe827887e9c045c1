/*
 * Holds the design colours to their exact values: hex conversion, the nine product palettes and
 * the shared glass tokens. Each palette has an accent and three ground stops, and also a separate
 * set of rounded decimal stops that must not be derived from the hex values. Palettes are looked
 * up and read from JSON by exact name, and two of the glass accents must stay equal to palette
 * accents.
 */
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <gtest/gtest.h>

using zorv::ZorvColor;
using zorv::ZorvGlassTokens;
using zorv::ZorvProductPalette;

TEST(ZorvColor, HexTakesTheLowThreeBytesAndKeepsTheOpacity) {
    // Ties the conversion to a colour stored in a palette, so both have to agree on how a byte
    // becomes a fraction.
    const auto violetTop = ZorvProductPalette::deepViolet.groundStops().topLeft;
    EXPECT_EQ(ZorvColor::fromHex(0x462A7D, 1), violetTop);
    EXPECT_EQ(ZorvColor::fromHex(0xFF462A7D, 1), violetTop); // the top byte is ignored
    EXPECT_EQ(ZorvColor::fromHex(0xFFFFFF, 0.5), (ZorvColor{1, 1, 1, 0.5}));
    // Opacity is 1 when it is left out.
    EXPECT_EQ(ZorvColor::fromHex(0x000000), (ZorvColor{0, 0, 0, 1}));
    // Each byte is divided by 255: 0x6B is 107 and 0x9D is 157.
    const auto crimson = ZorvColor::fromHex(0xFF6B9D);
    EXPECT_DOUBLE_EQ(crimson.red, 1.0);
    EXPECT_DOUBLE_EQ(crimson.green, 107 / 255.0);
    EXPECT_DOUBLE_EQ(crimson.blue, 157 / 255.0);
}

TEST(ZorvProductPalette, CasesRawValuesAndExactConstruction) {
    const auto& all = ZorvProductPalette::allCases();
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all.front(), ZorvProductPalette::deepViolet);
    EXPECT_EQ(all.back(), ZorvProductPalette::deepCyan);
    // The order matters as well as the spelling, since each name is compared with the case at the
    // same index.
    const char* expected[] = {"deepViolet", "deepCrimson", "deepAmber", "deepEmerald", "deepCobalt",
                              "deepIndigo", "deepAbyss",   "deepCoral", "deepCyan"};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].rawValue(), expected[i]);
        EXPECT_EQ(ZorvProductPalette::fromRawValue(expected[i]), all[i]);
    }
    // Differences in case, stray spaces and the empty string must all miss, as nothing is trimmed
    // or folded.
    for (const char* near : {"deepcrimson", "DeepCrimson", " deepCrimson", "deepCrimson ", ""}) {
        EXPECT_EQ(ZorvProductPalette::fromRawValue(near), std::nullopt) << near;
    }
}

TEST(ZorvProductPalette, AccentsAndGroundStopsAreTheTables) {
    struct Row {
        ZorvProductPalette palette;
        std::uint32_t accent, top, middle, bottom;
    };
    // The expected values are written out again here, so a changed colour in the palette has to be
    // changed in this table too.
    const Row rows[] = {
        {ZorvProductPalette::deepViolet, 0xA98BFF, 0x462A7D, 0x311F59, 0x1D133B},
        {ZorvProductPalette::deepCrimson, 0xFF6B9D, 0x7A2248, 0x4A1634, 0x240D1D},
        {ZorvProductPalette::deepAmber, 0xFFA95C, 0x783C1E, 0x4A2515, 0x24130C},
        {ZorvProductPalette::deepEmerald, 0x47E6C1, 0x156256, 0x103F3D, 0x0B2124},
        {ZorvProductPalette::deepCobalt, 0x5CC4FF, 0x1D4E89, 0x16335E, 0x0D1C38},
        {ZorvProductPalette::deepIndigo, 0x7CA4FF, 0x24347A, 0x182356, 0x0D1433},
        {ZorvProductPalette::deepAbyss, 0x66D9EF, 0x1F4A5C, 0x153445, 0x0C1F2B},
        {ZorvProductPalette::deepCoral, 0xF472D0, 0x6E1F63, 0x471645, 0x240B26},
        {ZorvProductPalette::deepCyan, 0x38E8FF, 0x0D5668, 0x0B3A4A, 0x07202B},
    };
    for (const auto& row : rows) {
        // Names the palette in the failure messages of all the checks below, which would otherwise
        // not say which row failed.
        SCOPED_TRACE(std::string(row.palette.rawValue()));
        EXPECT_EQ(row.palette.accentColor(), ZorvColor::fromHex(row.accent));
        const auto stops = row.palette.groundStops();
        EXPECT_EQ(stops.topLeft, ZorvColor::fromHex(row.top));
        EXPECT_EQ(stops.middle, ZorvColor::fromHex(row.middle));
        EXPECT_EQ(stops.bottomRight, ZorvColor::fromHex(row.bottom));
    }
}

TEST(ZorvProductPalette, RgbStopsAreStoredDecimalsNotQuotients) {
    const auto crimson = ZorvProductPalette::deepCrimson;
    // The same red in two forms: 0x7A gives 122 / 255 = 0.4784..., while the stored stop is 0.478.
    // Computing the decimal stops from the hex values would break the second check.
    EXPECT_DOUBLE_EQ(crimson.groundStops().topLeft.red, 122 / 255.0);
    EXPECT_DOUBLE_EQ(crimson.rgbStops()[0].r, 0.478);
    EXPECT_EQ(ZorvProductPalette::deepViolet.rgbStops()[0], (zorv::ZorvRGBStop{0.275, 0.165, 0.49}));
    // Index 0 is the top stop, 1 the middle and 2 the bottom. Here 0x07202B is 7, 32 and 43 over
    // 255, or 0.027, 0.125 and 0.169 to three places.
    EXPECT_EQ(ZorvProductPalette::deepCyan.rgbStops()[2], (zorv::ZorvRGBStop{0.027, 0.125, 0.169}));
    EXPECT_EQ(ZorvProductPalette::deepCobalt.rgbStops()[1], (zorv::ZorvRGBStop{0.086, 0.2, 0.369}));
}

TEST(ZorvProductPalette, JsonIsTheRawValueAndRejectsOthers) {
    EXPECT_EQ(nlohmann::json(ZorvProductPalette::deepCoral), nlohmann::json("deepCoral"));
    EXPECT_EQ(nlohmann::json("deepAbyss").get<ZorvProductPalette>(), ZorvProductPalette::deepAbyss);
    // Reading throws on a shortened name, other capitals, a number or null, and does not fall back
    // to a default palette.
    for (const char* text : {"\"abyss\"", "\"DeepAbyss\"", "3", "null"}) {
        EXPECT_THROW(nlohmann::json::parse(text).get<ZorvProductPalette>(), zorv::json::JsonReadError) << text;
    }
}

TEST(ZorvGlassTokens, TranslucentWhitesAndStatusColours) {
    // These tokens are all pure white and differ only in opacity, so the ground colour shows
    // through them.
    EXPECT_EQ(ZorvGlassTokens::surface1, (ZorvColor{1, 1, 1, 0.06}));
    EXPECT_EQ(ZorvGlassTokens::surface2, (ZorvColor{1, 1, 1, 0.10}));
    EXPECT_EQ(ZorvGlassTokens::surface3, (ZorvColor{1, 1, 1, 0.16}));
    EXPECT_EQ(ZorvGlassTokens::borderSubtle, (ZorvColor{1, 1, 1, 0.14}));
    EXPECT_EQ(ZorvGlassTokens::borderStrong, (ZorvColor{1, 1, 1, 0.28}));
    EXPECT_EQ(ZorvGlassTokens::textPrimary, (ZorvColor{1, 1, 1, 0.96}));
    EXPECT_EQ(ZorvGlassTokens::textSecondary, (ZorvColor{1, 1, 1, 0.72}));
    EXPECT_EQ(ZorvGlassTokens::textMuted, (ZorvColor{1, 1, 1, 0.50}));
    // The status colours are given as 0 to 255 components and belong to the tokens alone.
    EXPECT_EQ(ZorvGlassTokens::success, ZorvColor::rgb(62, 230, 168));
    EXPECT_EQ(ZorvGlassTokens::warning, ZorvColor::rgb(255, 184, 77));
    EXPECT_EQ(ZorvGlassTokens::danger, ZorvColor::rgb(255, 100, 124));
    // Compared with the palettes and not with literals, so an accent changed on one side only
    // fails here.
    EXPECT_EQ(ZorvGlassTokens::accentViolet, ZorvProductPalette::deepViolet.accentColor());
    EXPECT_EQ(ZorvGlassTokens::accentCyan, ZorvProductPalette::deepCyan.accentColor());
}
