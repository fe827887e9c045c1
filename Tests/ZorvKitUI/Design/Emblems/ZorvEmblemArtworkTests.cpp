/*
 * Draws emblems onto a recording canvas and examines the recorded shapes, their paths and their
 * drawing state, with no pixels involved. The flat tone paints each shape in a colour, while the
 * white glass tone can also erase parts through cutouts. Some tests run over every identity and
 * check general rules, such as balanced saves. Others pin counts, coordinates and colours of
 * chosen emblems, so they depend on the order in which the artwork paints.
 */
#include "ZorvKit/Design/Emblems/ZorvEmblemArtworkMedia.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemArtworkProductivity.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemArtworkSystemNet.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemRenderer.hpp"
#include "ZorvKit/Design/Emblems/ZorvRecordingCanvas.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using zorv::ZorvAppIdentity;
using zorv::ZorvColor;
using zorv::ZorvEmblemRenderer;
using zorv::ZorvEmblemTone;
using zorv::ZorvRecordingCanvas;
using Shape = ZorvRecordingCanvas::Shape;
using ShapeKind = ZorvRecordingCanvas::ShapeKind;

namespace {

const ZorvEmblemTone flat = ZorvEmblemTone::flatLight(ZorvColor::rgb(43, 54, 138), ZorvColor::rgb(255, 107, 157));
// Returns a reference, so the tests can take the address of the result and keep it in a loop
// without pointing at a temporary.
const ZorvEmblemTone& glass() {
    return ZorvEmblemTone::whiteGlass();
}

// Fails the calling test, with the emblem's name, when the renderer has no drawing for the
// identity. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
// value.
ZorvRecordingCanvas record(ZorvAppIdentity identity, const ZorvEmblemTone& tone) {
    ZorvRecordingCanvas canvas;
    EXPECT_TRUE(ZorvEmblemRenderer::drawFlatEmblem(identity, canvas, tone)) << identity.rawValue();
    return canvas;
}

std::size_t cutouts(const ZorvRecordingCanvas& canvas) {
    return static_cast<std::size_t>(
        std::count_if(canvas.shapes().begin(), canvas.shapes().end(), [](const Shape& s) { return s.isCutout(); }));
}

// The default tolerance fits expected coordinates written with two decimals.
void expectNear(zorv::ZorvEmblemPoint actual, zorv::ZorvEmblemPoint expected, double tolerance = 0.01) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

} // namespace

// Every emblem, in both tones: each shape painted inside its own saved state, every save restored,
// the caller's state never touched.
TEST(ZorvEmblemArtwork, EveryEmblemDrawsInsideBalancedSavesInBothTones) {
    for (const auto identity : ZorvAppIdentity::allCases()) {
        for (const ZorvEmblemTone* tone : {&flat, &glass()}) {
            SCOPED_TRACE(std::string(identity.rawValue()) + (tone->isWhiteGlass ? " white glass" : " flat light"));
            const auto canvas = record(identity, *tone);
            EXPECT_FALSE(canvas.shapes().empty());
            // Equal counts alone would also accept a restore that comes before its save, so open
            // saves and unmatched restores are checked separately below.
            EXPECT_EQ(canvas.saveCount(), canvas.restoreCount());
            EXPECT_EQ(canvas.openSaves(), 0u);
            EXPECT_EQ(canvas.unmatchedRestores(), 0u);
            EXPECT_EQ(canvas.callsOutsideSave(), 0u);
            // After the last restore the canvas must be back in its default state, or the next
            // drawing on it would inherit a colour, clip or transform.
            EXPECT_EQ(canvas.state(), ZorvRecordingCanvas::State{});
            for (const auto& shape : canvas.shapes()) {
                EXPECT_GE(shape.depth, 1u);
            }
        }
    }
}

// Erasing belongs to white glass. The flat tone must work by painting alone, so none of its shapes
// may be a cutout.
TEST(ZorvEmblemArtwork, FlatLightErasesNothing) {
    for (const auto identity : ZorvAppIdentity::allCases()) {
        SCOPED_TRACE(std::string(identity.rawValue()));
        EXPECT_EQ(cutouts(record(identity, flat)), 0u);
    }
}

// The rows split into three ranges without gap or overlap: up to 27, 28 to 45, and from 46. A
// collection asked for a foreign row must refuse it and leave the canvas empty. A row moved
// between collections needs these bounds changed with it.
TEST(ZorvEmblemArtwork, EachCollectionDrawsOnlyItsOwnRows) {
    for (const auto identity : ZorvAppIdentity::allCases()) {
        SCOPED_TRACE(std::string(identity.rawValue()));
        const std::size_t row = identity.row();
        ZorvRecordingCanvas productivity;
        EXPECT_EQ(zorv::ZorvEmblemArtworkProductivity::draw(identity, productivity, flat), row <= 27);
        EXPECT_EQ(productivity.shapes().empty(), row > 27);
        // Media is asked for its routine rather than drawn, and a null result means the row is not
        // its own.
        EXPECT_EQ(zorv::ZorvEmblemArtworkMedia::routineFor(identity) != nullptr, row >= 28 && row <= 45);
        ZorvRecordingCanvas systemNet;
        EXPECT_EQ(zorv::ZorvEmblemArtworkSystemNet::draw(identity, systemNet, flat), row >= 46);
        // For a foreign row not even a save may happen, so the refusal has to come before any
        // canvas call.
        EXPECT_EQ(systemNet.saveCount(), row >= 46 ? systemNet.restoreCount() : 0u);
        EXPECT_EQ(systemNet.shapes().empty(), row < 46);
    }
}

// The counts the artwork states: halos only in white glass, computed blades and spokes, the cube's
// eleven faces.
TEST(ZorvEmblemArtwork, ShapeCountsInBothTones) {
    // Holds the number of shapes per tone. A higher glass count comes from halos: zorvClip has one
    // and goes from 6 to 7, zorvTask has two and goes from 10 to 12. Equal counts mean that no
    // shape is added for glass.
    struct CountCase {
        ZorvAppIdentity identity;
        std::size_t flatLight;
        std::size_t whiteGlass;
    };
    for (const auto& [identity, flatCount, glassCount] : {
             CountCase{ZorvAppIdentity::zorvKill, 3, 3},
             CountCase{ZorvAppIdentity::zorvClip, 6, 7},
             CountCase{ZorvAppIdentity::zorvTask, 10, 12},
             CountCase{ZorvAppIdentity::zorvOmni, 8, 10},
             CountCase{ZorvAppIdentity::zorvNotePlus, 6, 7},
             CountCase{ZorvAppIdentity::zorvZip, 5, 6},
             CountCase{ZorvAppIdentity::zorvMail, 3, 4},
             CountCase{ZorvAppIdentity::zorvCam, 9, 9},
             CountCase{ZorvAppIdentity::zorvMind, 14, 14},
             CountCase{ZorvAppIdentity::zorvGameStudio, 11, 11},
             CountCase{ZorvAppIdentity::zorvView, 4, 4},
             CountCase{ZorvAppIdentity::zorvDisplay, 5, 6},
             CountCase{ZorvAppIdentity::zorvVM, 4, 5},
             CountCase{ZorvAppIdentity::zorvPhone, 5, 6},
             CountCase{ZorvAppIdentity::zorvProxy, 5, 6},
             CountCase{ZorvAppIdentity::zorvRescue, 5, 5},
         }) {
        SCOPED_TRACE(std::string(identity.rawValue()));
        EXPECT_EQ(record(identity, flat).shapes().size(), flatCount);
        EXPECT_EQ(record(identity, glass()).shapes().size(), glassCount);
    }
}

// The bars are the same two strokes in both tones. Glass erases them from the octagon, while flat
// paints them over it in the light colour.
TEST(ZorvEmblemArtwork, KillEmblemIsAnOctagonWithTwoCutBars) {
    const ZorvEmblemTone* tones[] = {&glass(), &flat};
    for (const ZorvEmblemTone* tone : tones) {
        const auto canvas = record(ZorvAppIdentity::zorvKill, *tone);
        // An ASSERT, because the code below indexes the shapes directly.
        ASSERT_EQ(canvas.shapes().size(), 3u);
        const Shape& octagon = canvas.shapes()[0];
        EXPECT_EQ(octagon.kind, ShapeKind::fill);
        EXPECT_FALSE(octagon.isCutout());
        EXPECT_EQ(octagon.colour(), tone->primaryColor);
        const auto& corners = octagon.path.elements();
        // Eight corner points and the closing element make nine.
        ASSERT_EQ(corners.size(), 9u);
        EXPECT_EQ(corners.front().point, (zorv::ZorvEmblemPoint{39, 23}));
        // The fifth corner lies opposite the first: mirrored through (50, 50), the point (39, 23)
        // becomes (61, 77).
        EXPECT_EQ(corners[4].point, (zorv::ZorvEmblemPoint{61, 77}));
        EXPECT_EQ(corners.back().kind, zorv::ZorvEmblemPath::Kind::close);
        for (std::size_t i = 1; i < 3; ++i) {
            const Shape& bar = canvas.shapes()[i];
            EXPECT_EQ(bar.kind, ShapeKind::stroke);
            EXPECT_DOUBLE_EQ(bar.state.lineWidth, 5.8);
            EXPECT_EQ(bar.isCutout(), tone->isWhiteGlass);
            // A cutout is drawn in opaque black, where only the opacity matters for erasing, so
            // the light colour is expected in the flat tone alone.
            EXPECT_EQ(bar.colour(), tone->isWhiteGlass ? (ZorvColor{0, 0, 0, 1}) : ZorvEmblemTone::lightColor);
        }
        EXPECT_EQ(canvas.shapes()[1].path, zorv::ZorvEmblemPath::line(40, 40, 60, 60));
        EXPECT_EQ(canvas.shapes()[2].path, zorv::ZorvEmblemPath::line(60, 40, 40, 60));
    }
}

// Blades and spokes are computed from angles, so a few points are enough to show a wrong start
// angle, radius or direction of turning.
TEST(ZorvEmblemArtwork, ComputedGeometryStartsWhereTheArtworkSays) {
    const auto cam = record(ZorvAppIdentity::zorvCam, glass());
    const auto& firstBlade = cam.shapes()[1].path.elements();
    expectNear(firstBlade[0].point, {60.5, 50});
    // Measured from the centre (50, 50), this point is 17.06 to the right and 18.95 down, which is
    // a radius of 25.5 at 48 degrees. The positive y offset points down, as on the screen.
    expectNear(firstBlade[1].point, {67.06, 68.95});
    EXPECT_TRUE(cam.shapes()[1].isCutout());
    EXPECT_FALSE(cam.shapes().back().isCutout());

    const auto mind = record(ZorvAppIdentity::zorvMind, flat);
    // The first spoke ends straight above the centre, 23.5 units up.
    expectNear(mind.shapes()[0].path.elements()[1].point, {50, 26.5});
    // The spokes turn clockwise on screen: the second ends to the upper right.
    const auto second = mind.shapes()[1].path.elements()[1].point;
    // Right of the centre and above it, because smaller y is higher. A counterclockwise turn would
    // put the end on the left.
    EXPECT_GT(second.x, 50);
    EXPECT_LT(second.y, 50);
}

// The ruler of `zorvDesign` and the jaw of `zorvTools` are drawn in a turned frame, the antennas of
// `zorvTV` under a clip; none of it reaches the next shape.
TEST(ZorvEmblemArtwork, TransformsAndClipsEndWithTheirShape) {
    const auto design = record(ZorvAppIdentity::zorvDesign, flat);
    ASSERT_EQ(design.shapes().size(), 10u);
    for (std::size_t i = 0; i < design.shapes().size(); ++i) {
        const auto& transform = design.shapes()[i].state.transform;
        // One comparison covers both sides: the first three shapes must have no transform and the
        // other seven must have one.
        EXPECT_EQ(transform == ZorvRecordingCanvas::Transform{}, i < 3) << i;
    }
    // The ruler runs from the lower left to the upper right: its frame's +x points up and right.
    const auto& ruler = design.shapes()[4].state.transform;
    expectNear(ruler.map({0, 0}), {50, 50});
    // Ten units along a frame turned by 45 degrees move 7.07 on each axis, so x becomes 57.07 and
    // y becomes 42.93, which is up on the screen.
    const auto along = ruler.map({10, 0});
    EXPECT_NEAR(along.x, 57.07, 0.01);
    EXPECT_NEAR(along.y, 42.93, 0.01);

    const auto tools = record(ZorvAppIdentity::zorvTools, glass());
    EXPECT_NE(tools.shapes().back().state.transform, ZorvRecordingCanvas::Transform{});
    EXPECT_TRUE(tools.shapes().back().isCutout());
    // An earlier shape stands in the plain frame, so the turn belongs to the jaw and not to the
    // whole emblem.
    EXPECT_EQ(tools.shapes()[4].state.transform, ZorvRecordingCanvas::Transform{});

    const auto tv = record(ZorvAppIdentity::zorvTV, flat);
    ASSERT_TRUE(tv.shapes()[0].state.clip.has_value());
    // Only the part above y = 31.5 can show, over the full width of the artwork.
    EXPECT_EQ(*tv.shapes()[0].state.clip, (zorv::ZorvEmblemRect{0, 0, 100, 31.5}));
    for (std::size_t i = 1; i < tv.shapes().size(); ++i) {
        EXPECT_FALSE(tv.shapes()[i].state.clip.has_value()) << i;
    }
}

namespace {

// The colours a flat-light emblem paints in besides the tone's own colours and the light colour.
std::vector<ZorvColor> derivedColours(ZorvAppIdentity identity, const ZorvEmblemTone& tone) {
    std::vector<ZorvColor> found;
    const auto canvas = record(identity, tone);
    for (const auto& shape : canvas.shapes()) {
        const ZorvColor& colour = shape.colour();
        // Opacity is set to 1 on both sides before comparing, so a translucent use of a tone
        // colour is not taken for a derived shade.
        const bool known = colour.withOpacity(1) == tone.primaryColor.withOpacity(1) ||
                           colour.withOpacity(1) == tone.accentColor.withOpacity(1) ||
                           colour.withOpacity(1) == ZorvEmblemTone::lightColor;
        if (!known && std::find(found.begin(), found.end(), colour) == found.end()) {
            found.push_back(colour);
        }
    }
    return found;
}

// The components come from mixing and need a small tolerance. The opacity must be full, so a
// derived shade may not be made by transparency.
void expectColour(const ZorvColor& actual, const ZorvColor& expected) {
    EXPECT_NEAR(actual.red, expected.red, 1e-9);
    EXPECT_NEAR(actual.green, expected.green, 1e-9);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-9);
    EXPECT_DOUBLE_EQ(actual.opacity, 1);
}

// Blends a grey of the given level with the light colour. With level 0.72 and share 0.6, each
// component is 0.432 plus 0.4 of the light one. One level serves all three channels, so this only
// fits a grey primary.
ZorvColor mix(double level, double share) {
    const auto& light = ZorvEmblemTone::lightColor;
    return {share * level + (1 - share) * light.red, share * level + (1 - share) * light.green,
            share * level + (1 - share) * light.blue, 1};
}

} // namespace

TEST(ZorvEmblemArtwork, DerivedShadesMixUpToTheLuminanceLimitAndAreFixedAbove) {
    // The grey of 0.72 sits exactly on the limit and must still be mixed, so the comparison in the
    // artwork has to include the limit.
    const auto atLimit = ZorvEmblemTone::flatLight(ZorvColor{0.72, 0.72, 0.72, 1}, ZorvColor::rgb(255, 107, 157));
    auto shades = derivedColours(ZorvAppIdentity::zorvGameStudio, atLimit);
    ASSERT_EQ(shades.size(), 2u);
    expectColour(shades[0], mix(0.72, 0.6));
    expectColour(shades[1], mix(0.72, 0.42));

    // At 0.9 the primary is above the limit, and the shades no longer depend on it but are fixed
    // colours.
    const auto light = ZorvEmblemTone::flatLight(ZorvColor{0.9, 0.9, 0.9, 1}, ZorvColor::rgb(255, 107, 157));
    shades = derivedColours(ZorvAppIdentity::zorvGameStudio, light);
    ASSERT_EQ(shades.size(), 2u);
    expectColour(shades[0], ZorvColor::rgb(95, 134, 194));
    expectColour(shades[1], ZorvColor::rgb(66, 98, 150));

    // The fixed colours belong to the emblem: zorvTV has its own pair, and its shares below are
    // 0.44 and 0.56.
    shades = derivedColours(ZorvAppIdentity::zorvTV, light);
    ASSERT_EQ(shades.size(), 2u);
    expectColour(shades[0], ZorvColor::rgb(112, 144, 196));
    expectColour(shades[1], ZorvColor::rgb(126, 156, 206));

    shades = derivedColours(ZorvAppIdentity::zorvTV, atLimit);
    ASSERT_EQ(shades.size(), 2u);
    expectColour(shades[0], mix(0.72, 0.44));
    expectColour(shades[1], mix(0.72, 0.56));
}

// A halo clears a margin around the shape painted next, so it must come straight before it.
// Painted later, it would erase the front shape as well.
TEST(ZorvEmblemArtwork, HalosAreFullCutoutsJustBeforeTheFrontShape) {
    const auto clip = record(ZorvAppIdentity::zorvClip, glass());
    const Shape& halo = clip.shapes()[1];
    EXPECT_TRUE(halo.isCutout());
    // Partial opacity would leave a trace of the shape behind inside the gap.
    EXPECT_DOUBLE_EQ(halo.colour().opacity, 1);
    EXPECT_EQ(halo.path, zorv::ZorvEmblemPath::roundedRect(35, 20, 30, 13.5, 6.5));
    EXPECT_EQ(clip.shapes()[2].colour(), glass().accentColor);
}

TEST(ZorvEmblemArtwork, RolesThatDoNotChangeKeepOneColourPerShape) {
    // These emblems use roles that are the same in both tones, so only the tone's colours differ.
    const ZorvEmblemTone glassInFlatColours{flat.primaryColor, flat.accentColor, true};
    for (const auto identity : {ZorvAppIdentity::zorvMixer, ZorvAppIdentity::zorvMusic, ZorvAppIdentity::zorvConvert,
                                ZorvAppIdentity::zorvVoice, ZorvAppIdentity::zorvCanvas, ZorvAppIdentity::zorvFlow,
                                ZorvAppIdentity::zorvStage, ZorvAppIdentity::zorvWake, ZorvAppIdentity::zorvUpdate,
                                ZorvAppIdentity::zorvSheet}) {
        SCOPED_TRACE(std::string(identity.rawValue()));
        const auto flatShapes = record(identity, flat).shapes();
        const auto glassShapes = record(identity, glassInFlatColours).shapes();
        // Must stop the test on a mismatch, because the loop indexes both lists by the size of the
        // first.
        ASSERT_EQ(flatShapes.size(), glassShapes.size());
        for (std::size_t i = 0; i < flatShapes.size(); ++i) {
            // Compares the whole drawing state, including line width, transform and clip.
            EXPECT_EQ(flatShapes[i].state, glassShapes[i].state) << i;
        }
    }
}
