/*
 * Checks that design colours keep their components and opacity as QColor, then grabs a painted
 * ground and compares single pixels with colours worked out from the palette's stops and the
 * corner glow. The size of 400 by 300 has a diagonal of 500, which gives the distances of 250 and
 * 500 used for the centre and the far corner. Both layout directions share the same expected
 * colours, since stops and glow move together to the leading side.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using zorv::toQColor;
using zorv::ZorvColor;
using zorv::ZorvProductPalette;

TEST(ZorvQtColor, CarriesComponentsAndOpacity) {
    const QColor crimson = toQColor(ZorvProductPalette::deepCrimson.accentColor());
    EXPECT_EQ(crimson.spec(), QColor::Rgb);
    EXPECT_EQ(crimson.rgb(), qRgb(255, 107, 157));
    EXPECT_EQ(crimson.alpha(), 255);
    const QColor glass = toQColor(zorv::ZorvGlassTokens::surface2);
    EXPECT_EQ(glass.rgb(), qRgb(255, 255, 255));
    // QColor stores components as 16-bit integers, so 0.10 comes back only nearly equal.
    EXPECT_NEAR(glass.alphaF(), 0.10, 1e-4);
}

namespace {

// A ground colour under the corner glow at a distance from the glowing corner: white at 0.09 out to
// 20 points, fading evenly to clear at 520.
ZorvColor underGlow(const ZorvColor& ground, double distance) {
    using G = zorv::ZorvGroundBackground;
    // The clamp holds the glow at full strength inside the start radius and at none past the end.
    // At distance 250, t is 230 / 500 = 0.46 and the glow 0.09 * 0.54, about 0.049.
    const double t = std::clamp((distance - G::glowStartRadius) / (G::glowEndRadius - G::glowStartRadius), 0.0, 1.0);
    const double glow = G::glowOpacity * (1 - t);
    // White laid over an opaque ground moves each component towards 1 by the glow's share of what
    // remains.
    return {ground.red + (1 - ground.red) * glow, ground.green + (1 - ground.green) * glow,
            ground.blue + (1 - ground.blue) * glow, 1};
}

// Within a few steps per component: the gradient is rasterised, not sampled exactly at a stop.
void expectNear(QRgb actual, const ZorvColor& expected, const char* where) {
    const QColor want = toQColor(expected);
    EXPECT_LE(std::abs(qRed(actual) - want.red()), 4) << where;
    EXPECT_LE(std::abs(qGreen(actual) - want.green()), 4) << where;
    EXPECT_LE(std::abs(qBlue(actual) - want.blue()), 4) << where;
}

} // namespace

TEST(ZorvGroundBackground, SpreadsTheStopsFromTopLeadingToBottomTrailing) {
    zorv::testing::qtTestApplication();
    for (auto palette : {ZorvProductPalette::deepCrimson, ZorvProductPalette::deepEmerald}) {
        SCOPED_TRACE(std::string(palette.rawValue()));
        zorv::ZorvGroundBackground ground(palette);
        ground.resize(400, 300);
        const QImage image = ground.grab().toImage();
        const auto stops = palette.groundStops();
        expectNear(image.pixel(0, 0), underGlow(stops.topLeft, 0), "top left");
        expectNear(image.pixel(200, 150), underGlow(stops.middle, 250), "centre");
        expectNear(image.pixel(399, 299), underGlow(stops.bottomRight, 500), "bottom right");
        // Along the top edge the glow fades while the ground barely changes.
        expectNear(image.pixel(10, 0), underGlow(stops.topLeft, 10), "inside the glow's full radius");

        // The leading corner is now the top right, so the first stop and the glow are both looked
        // for at x 399, in a fresh grab.
        ground.setLayoutDirection(Qt::RightToLeft);
        const QImage mirrored = ground.grab().toImage();
        expectNear(mirrored.pixel(399, 0), underGlow(stops.topLeft, 0), "top leading, right to left");
        expectNear(mirrored.pixel(0, 299), underGlow(stops.bottomRight, 500), "bottom trailing, right to left");
    }
}
