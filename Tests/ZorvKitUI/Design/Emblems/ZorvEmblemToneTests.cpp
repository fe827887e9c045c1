/*
 * Pins down which paint a tone gives for a role, either a plain colour or a cutout that carries a
 * strength. The expected paints are written out by hand and compared as whole values, so a changed
 * opacity fails here before it shows up in a drawn emblem. No Qt application is started, since the
 * checks work on values alone.
 */
#include "ZorvKit/Design/Emblems/ZorvEmblemTone.hpp"

#include <gtest/gtest.h>

using zorv::ZorvColor;
using zorv::ZorvEmblemTone;
using zorv::ZorvFlatPaint;

namespace {

const ZorvColor blue = ZorvColor::rgb(40, 60, 140);
const ZorvColor pink = ZorvColor::rgb(255, 107, 157);

// An opacity asked of `cutout` and the strength white glass should give back for it.
struct CutoutCase {
    double alpha;
    double whiteGlassStrength;
};

} // namespace

TEST(ZorvEmblemTone, CutoutStrengthInWhiteGlassIsHeldBetweenItsBounds) {
    const auto& glass = ZorvEmblemTone::whiteGlass();
    // Between the bounds the strength is alpha times 1.15: 0.5 gives 0.575 and 0.7 gives 0.805.
    // Below, 0.42 would give 0.483 and is raised to 0.55; above, 0.92 would give 1.058 and is held
    // at 1.
    for (const auto& [alpha, strength] :
         {CutoutCase{0.3, 0.55}, CutoutCase{0.42, 0.55}, CutoutCase{0.5, 0.575}, CutoutCase{0.7, 0.805},
          CutoutCase{0.92, 1}, CutoutCase{0.95, 1}, CutoutCase{1, 1}}) {
        SCOPED_TRACE(alpha);
        const ZorvFlatPaint paint = glass.cutout(alpha);
        ASSERT_TRUE(paint.isCutout());
        EXPECT_NEAR(paint.strength(), strength, 1e-12);
        // The cutout's colour is black with the strength as its opacity, so the two must stay in
        // step.
        EXPECT_EQ(paint.colour(), (ZorvColor{0, 0, 0, paint.strength()}));
    }
}

TEST(ZorvEmblemTone, FlatLightTurnsEveryCutoutRoleIntoAColour) {
    const auto flat = ZorvEmblemTone::flatLight(blue, pink);
    // Flat light takes the requested opacity as it is: 0.42 stays 0.42, where white glass would
    // raise it to 0.55.
    EXPECT_EQ(flat.cutout(0.42), ZorvFlatPaint::color(ZorvColor::rgb(238, 241, 247).withOpacity(0.42)));
    EXPECT_EQ(flat.cutout(1), ZorvFlatPaint::color(ZorvEmblemTone::lightColor));
    EXPECT_EQ(flat.onPrimaryAccent(), ZorvFlatPaint::color(pink));
    EXPECT_FALSE(flat.isWhiteGlass);
}

TEST(ZorvEmblemTone, RolesFollowTheToneFlag) {
    const auto flat = ZorvEmblemTone::flatLight(blue, pink);
    // The same two colours as `flat` with the glass flag set, so a difference between the two
    // columns can come from the flag alone.
    const ZorvEmblemTone glassBlue{blue, pink, true};
    struct RoleCase {
        const char* role;
        ZorvFlatPaint flatLight;
        ZorvFlatPaint whiteGlass;
        ZorvFlatPaint expectedFlat;
        ZorvFlatPaint expectedGlass;
    };
    // The flag changes three rows: soft goes from 0.11 to 0.16, stroke from 0.28 to 0.42, and the
    // accent on the primary turns from pink into a cutout. The other rows expect equal paints.
    const RoleCase cases[] = {
        {"primary", flat.primary(), glassBlue.primary(), ZorvFlatPaint::color(blue), ZorvFlatPaint::color(blue)},
        {"accent", flat.accent(), glassBlue.accent(), ZorvFlatPaint::color(pink), ZorvFlatPaint::color(pink)},
        {"mid", flat.mid(), glassBlue.mid(), ZorvFlatPaint::color(blue.withOpacity(0.46)),
         ZorvFlatPaint::color(blue.withOpacity(0.46))},
        {"soft", flat.soft(), glassBlue.soft(), ZorvFlatPaint::color(blue.withOpacity(0.11)),
         ZorvFlatPaint::color(blue.withOpacity(0.16))},
        {"stroke", flat.stroke(), glassBlue.stroke(), ZorvFlatPaint::color(blue.withOpacity(0.28)),
         ZorvFlatPaint::color(blue.withOpacity(0.42))},
        {"primaryAlpha", flat.primaryAlpha(0.3), glassBlue.primaryAlpha(0.3),
         ZorvFlatPaint::color(blue.withOpacity(0.3)), ZorvFlatPaint::color(blue.withOpacity(0.3))},
        {"accentAlpha", flat.accentAlpha(0.95), glassBlue.accentAlpha(0.95),
         ZorvFlatPaint::color(pink.withOpacity(0.95)), ZorvFlatPaint::color(pink.withOpacity(0.95))},
        {"onPrimaryAccent", flat.onPrimaryAccent(), glassBlue.onPrimaryAccent(), ZorvFlatPaint::color(pink),
         ZorvFlatPaint::cutout(0.86)},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.role);
        EXPECT_EQ(entry.flatLight, entry.expectedFlat);
        EXPECT_EQ(entry.whiteGlass, entry.expectedGlass);
    }
}

TEST(ZorvEmblemTone, WhiteGlassIsWhiteInTwoStrengths) {
    const auto& glass = ZorvEmblemTone::whiteGlass();
    EXPECT_EQ(glass.primaryColor, ZorvColor::white(0.98));
    EXPECT_EQ(glass.accentColor, ZorvColor::white(0.72));
    EXPECT_TRUE(glass.isWhiteGlass);
    // Comparing addresses shows that repeated calls hand out one shared object, which is why
    // callers can hold it by reference.
    EXPECT_EQ(&glass, &ZorvEmblemTone::whiteGlass());
}
