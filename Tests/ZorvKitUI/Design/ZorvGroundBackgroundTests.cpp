#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QImage>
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
    EXPECT_NEAR(glass.alphaF(), 0.10, 1e-4);
}

namespace {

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
        expectNear(image.pixel(0, 0), stops.topLeft, "top left");
        expectNear(image.pixel(200, 150), stops.middle, "centre");
        expectNear(image.pixel(399, 299), stops.bottomRight, "bottom right");

        ground.setLayoutDirection(Qt::RightToLeft);
        const QImage mirrored = ground.grab().toImage();
        expectNear(mirrored.pixel(399, 0), stops.topLeft, "top leading, right to left");
        expectNear(mirrored.pixel(0, 299), stops.bottomRight, "bottom trailing, right to left");
    }
}
