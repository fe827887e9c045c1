#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemRenderer.hpp"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using zorv::ZorvAppIdentity;
using zorv::ZorvColor;
using zorv::ZorvEmblemRenderer;
using zorv::ZorvEmblemTone;

namespace {

constexpr int side = 60;

// The pixel that holds an artwork point in a bitmap of `side` pixels (one unit is 0.88 pixel there).
QColor at(const QImage& image, double artworkX, double artworkY) {
    const double unit = side * 0.88 / 60;
    const int x = static_cast<int>(std::floor(side / 2.0 + (artworkX - 50) * unit));
    const int y = static_cast<int>(std::floor(side / 2.0 + (artworkY - 50) * unit));
    return image.pixelColor(x, y);
}

const ZorvEmblemTone flat = ZorvEmblemTone::flatLight(ZorvColor::rgb(43, 54, 138), ZorvColor::rgb(255, 107, 157));

} // namespace

TEST(ZorvEmblemRenderer, KillEmblemInWhiteGlassHasATransparentCrossInAWhiteOctagon) {
    zorv::testing::qtTestApplication();
    const QImage image =
        ZorvEmblemRenderer::renderBitmap(ZorvAppIdentity::zorvKill, side, ZorvEmblemTone::whiteGlass());
    ASSERT_EQ(image.size(), QSize(side, side));

    // The crossing point and points along both bars are cut clean through.
    for (const auto& [x, y] : {std::pair{50.0, 50.0}, {43.0, 43.0}, {57.0, 57.0}, {57.0, 43.0}, {43.0, 57.0}}) {
        EXPECT_EQ(at(image, x, y).alpha(), 0) << x << "," << y;
    }
    // Between the bars, and out to the rim, the octagon is white at 0.98.
    for (const auto& [x, y] :
         {std::pair{30.0, 50.0}, {50.0, 41.0}, {50.0, 59.0}, {59.0, 50.0}, {24.5, 50.0}, {50.0, 75.5}, {75.5, 50.0}}) {
        const QColor colour = at(image, x, y);
        EXPECT_NEAR(colour.alpha(), 250, 2) << x << "," << y;
        EXPECT_EQ(colour.red(), 255);
        EXPECT_EQ(colour.blue(), 255);
    }
    // The corners of the square lie outside the octagon; nothing beyond the artwork is drawn.
    for (const auto& [x, y] : {std::pair{23.5, 23.5}, {76.5, 23.5}, {23.5, 76.5}, {76.5, 76.5}, {20.0, 50.0}}) {
        EXPECT_EQ(at(image, x, y).alpha(), 0) << x << "," << y;
    }
}

// At 60 pixels the octagon spans 47.52 pixels, centred (6.24 to 53.76), and a bar is 5.1 pixels wide.
TEST(ZorvEmblemRenderer, KillEmblemKeepsItsProportionsAtSixtyPixels) {
    zorv::testing::qtTestApplication();
    const QImage image =
        ZorvEmblemRenderer::renderBitmap(ZorvAppIdentity::zorvKill, side, ZorvEmblemTone::whiteGlass());
    const int middle = side / 2 - 10;
    EXPECT_EQ(image.pixelColor(5, middle).alpha(), 0);
    EXPECT_GT(image.pixelColor(7, middle).alpha(), 240);
    EXPECT_GT(image.pixelColor(52, middle).alpha(), 240);
    EXPECT_EQ(image.pixelColor(54, middle).alpha(), 0);
    // Across the bar that falls to the right, on the row through artwork y 44: fully cut over about
    // five pixels around its centre line (artwork x 44).
    int cleared = 0;
    const int row = static_cast<int>(std::floor(30 + (44 - 50) * 0.88));
    for (int x = 14; x < 30; ++x) {
        cleared += image.pixelColor(x, row).alpha() < 20 ? 1 : 0;
    }
    EXPECT_GE(cleared, 5);
    EXPECT_LE(cleared, 8);
}

TEST(ZorvEmblemRenderer, KillEmblemInFlatLightPaintsLightBarsOnThePrimaryOctagon) {
    zorv::testing::qtTestApplication();
    const QImage image = ZorvEmblemRenderer::renderBitmap(ZorvAppIdentity::zorvKill, side, flat);
    const QColor bar = at(image, 50, 50);
    EXPECT_EQ(bar.alpha(), 255);
    EXPECT_NEAR(bar.red(), 238, 2);
    EXPECT_NEAR(bar.green(), 241, 2);
    EXPECT_NEAR(bar.blue(), 247, 2);
    const QColor rim = at(image, 30, 50);
    EXPECT_EQ(rim.alpha(), 255);
    EXPECT_NEAR(rim.red(), 43, 2);
    EXPECT_NEAR(rim.green(), 54, 2);
    EXPECT_NEAR(rim.blue(), 138, 2);
}

// The front screen of `zorvDisplay` overlaps the back screen: in white glass its halo leaves a clear
// gap there, in flat light the back screen shows right up to the front one.
TEST(ZorvEmblemRenderer, SeparationHaloLeavesAGapOnlyInWhiteGlass) {
    zorv::testing::qtTestApplication();
    const QImage glass =
        ZorvEmblemRenderer::renderBitmap(ZorvAppIdentity::zorvDisplay, side, ZorvEmblemTone::whiteGlass());
    const QImage light = ZorvEmblemRenderer::renderBitmap(ZorvAppIdentity::zorvDisplay, side, flat);
    EXPECT_EQ(at(glass, 69, 45).alpha(), 0);
    EXPECT_NEAR(at(light, 69, 45).alpha(), 117, 3);
    // Further out the back screen is drawn in both.
    EXPECT_NEAR(at(glass, 76, 45).alpha(), 115, 3);
}

TEST(ZorvEmblemRenderer, EveryIdentityIsDrawn) {
    zorv::testing::qtTestApplication();
    for (const auto identity : ZorvAppIdentity::allCases()) {
        const QImage image = ZorvEmblemRenderer::renderBitmap(identity, 32, ZorvEmblemTone::whiteGlass());
        int covered = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                covered += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(covered, 30) << identity.rawValue();
    }
}

TEST(ZorvEmblemRenderer, PixelSizeRaisesThePointSizeAndHoldsTheScale) {
    struct SizeCase {
        double points;
        double scale;
        int pixels;
    };
    for (const auto& [points, scale, pixels] :
         {SizeCase{8, 2, 20}, SizeCase{7, 1, 16}, SizeCase{32, 5, 96}, SizeCase{32, 0.5, 32}, SizeCase{30, 1.25, 38},
          SizeCase{20, std::numeric_limits<double>::quiet_NaN(), 60}, SizeCase{12.25, 2, 25}}) {
        EXPECT_EQ(ZorvEmblemRenderer::pixelSize(points, scale), pixels) << points << " at " << scale;
    }
    EXPECT_EQ(ZorvEmblemRenderer::cacheKey(ZorvAppIdentity::zorvKill, 64, false), "zorvkill_64_glass");
    EXPECT_EQ(ZorvEmblemRenderer::cacheKey(ZorvAppIdentity::zorvNotePlus, 20, true), "zorvnoteplus_20_tpl");
}

TEST(ZorvEmblemRenderer, ImagesAreCachedByPixelsAndTemplateFlag) {
    zorv::testing::qtTestApplication();
    const auto small = ZorvEmblemRenderer::image(ZorvAppIdentity::zorvRAM, 8, 2, false);
    EXPECT_EQ(small.image.size(), QSize(20, 20));
    EXPECT_EQ(small.pointSize, QSizeF(10, 10));
    EXPECT_DOUBLE_EQ(small.image.devicePixelRatio(), 2);

    // 32 points at scale 2 and 64 points at scale 1 need the same pixels: the second gets the first.
    const auto first = ZorvEmblemRenderer::image(ZorvAppIdentity::zorvDB, 32, 2, false);
    const auto second = ZorvEmblemRenderer::image(ZorvAppIdentity::zorvDB, 64, 1, false);
    EXPECT_EQ(second.image.cacheKey(), first.image.cacheKey());
    EXPECT_EQ(second.pointSize, QSizeF(32, 32));
    EXPECT_EQ(second.image.size(), QSize(64, 64));

    // A template is cached apart, with the same pixels.
    const auto asTemplate = ZorvEmblemRenderer::image(ZorvAppIdentity::zorvDB, 32, 2, true);
    EXPECT_TRUE(asTemplate.isTemplate);
    EXPECT_FALSE(first.isTemplate);
    EXPECT_NE(asTemplate.image.cacheKey(), first.image.cacheKey());
    EXPECT_EQ(asTemplate.image, first.image);
    EXPECT_EQ(ZorvEmblemRenderer::image(ZorvAppIdentity::zorvDB, 32, 2, true).image.cacheKey(),
              asTemplate.image.cacheKey());
}

TEST(ZorvEmblemRenderer, PngDataHoldsTheWhiteGlassEmblem) {
    zorv::testing::qtTestApplication();
    const auto png = ZorvEmblemRenderer::pngData(ZorvAppIdentity::zorvKill, side);
    ASSERT_TRUE(png.has_value());
    const QImage decoded = QImage::fromData(*png, "PNG");
    ASSERT_EQ(decoded.size(), QSize(side, side));
    EXPECT_EQ(at(decoded, 50, 50).alpha(), 0);
    EXPECT_NEAR(at(decoded, 30, 50).alpha(), 250, 2);
    EXPECT_FALSE(ZorvEmblemRenderer::pngData(ZorvAppIdentity::zorvKill, 0).has_value());
    EXPECT_FALSE(ZorvEmblemRenderer::pngData(ZorvAppIdentity::zorvKill, -4).has_value());
}
