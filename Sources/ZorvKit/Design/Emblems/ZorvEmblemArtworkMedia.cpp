/*
 * Draws the flat emblems of eighteen apps, each in a routine that lays filled and stroked shapes
 * on a canvas whose middle is (50, 50) and whose y runs downwards. routineFor picks the routine
 * from a table by the identity's row, and the paints come from the tone handed to it. Later shapes
 * cover earlier ones, so the order of the calls is part of each picture. The routines keep no
 * state, and those that move or clip the canvas restore it before they go on.
 */
#include "ZorvKit/Design/Emblems/ZorvEmblemArtworkMedia.hpp"

#include "ZorvKit/Design/Emblems/ZorvEmblemArtworkSupport.hpp"

#include <array>

namespace zorv::ZorvEmblemArtworkMedia {

namespace {

using namespace emblem_artwork;

// Two opaque shades that `zorvGameStudio` and `zorvTV` derive from the primary colour in flat light: a
// mix with the light colour, or fixed shades when the primary is too light to mix.
struct DerivedShades {
    ZorvColor a;
    ZorvColor b;
};

// The mixes are shares of the primary colour from 0 to 1. The fixed pair replaces both mixes
// together, so the two shades always come from the same source.
struct ShadeRecipe {
    double mixA;
    double mixB;
    ZorvColor fixedA;
    ZorvColor fixedB;
};

// A share of 1 gives the colour itself and 0 the light colour. With a share of 0.6, a channel of
// 0.5 against a light channel of 1 becomes 0.3 + 0.4 = 0.7. The alpha is set to 1 whatever the
// input has.
ZorvColor mixWithLight(const ZorvColor& colour, double share) {
    const auto& light = ZorvEmblemTone::lightColor;
    return {share * colour.red + (1 - share) * light.red, share * colour.green + (1 - share) * light.green,
            share * colour.blue + (1 - share) * light.blue, 1};
}

DerivedShades deriveShades(const ZorvColor& primary, const ShadeRecipe& recipe) {
    // The weights add up to 1, so a grey has its own channel value as luminance: 0.8 takes the
    // fixed shades, 0.5 is mixed, and exactly 0.72 is still mixed.
    const double luminance = 0.299 * primary.red + 0.587 * primary.green + 0.114 * primary.blue;
    if (luminance > 0.72) {
        return {recipe.fixedA, recipe.fixedB};
    }
    return {mixWithLight(primary, recipe.mixA), mixWithLight(primary, recipe.mixB)};
}

void drawZorvView(Canvas& c, const Tone& t) {
    fill(c, roundedRect(22, 25, 56, 50, 9), t.primary());
    fill(c, Path::polygon({{28, 69}, {44, 46}, {57, 69}}), t.cutout(0.88));
    // Both peaks stand on y = 69 and overlap between x = 47 and 57, where this fainter one lies on
    // top.
    fill(c, Path::polygon({{47, 69}, {60, 52}, {72, 69}}), t.cutout(0.54));
    fill(c, Path::ellipse(57.2, 32.2, 11.6, 11.6), t.onPrimaryAccent());
}

void drawZorvShot(Canvas& c, const Tone& t) {
    // The four corners are separate pieces of one path: each moveTo starts a new one, so a single
    // stroke draws them all without lines between them.
    Path brackets = Path::polyline({{24, 37}, {24, 24}, {37, 24}});
    brackets.moveTo(63, 24).lineTo(76, 24).lineTo(76, 37);
    brackets.moveTo(76, 63).lineTo(76, 76).lineTo(63, 76);
    brackets.moveTo(37, 76).lineTo(24, 76).lineTo(24, 63);
    stroke(c, brackets, t.primary(), 4.6);
    fill(c, circle(50, 50, 28), t.mid());
    fill(c, circle(50, 50, 15), glassOr(t, t.primary(), t.accent()));
}

void drawZorvCam(Canvas& c, const Tone& t) {
    fill(c, Path::ellipse(24, 24, 52, 52), t.primary());
    // Six blades, 60 degrees apart. Each ends 48 degrees further round than it starts, which gives
    // the slant: the second runs from 60 to 108 degrees. The outer ends stop at radius 25.5, just
    // inside the disc's 26.
    for (int k = 0; k < 6; ++k) {
        const double a = 60.0 * k;
        const auto from = Path::pointOnCircle(50, 50, 10.5, a);
        const auto to = Path::pointOnCircle(50, 50, 25.5, a + 48);
        stroke(c, line(from.x, from.y, to.x, to.y), t.cutout(1), 2.6);
    }
    // This circle has radius 10.5, where the blades begin, so it covers their inner ends and has
    // to follow the loop.
    fill(c, Path::ellipse(39.5, 39.5, 21, 21), t.cutout(1));
    fill(c, Path::ellipse(43.5, 43.5, 13, 13), t.accent());
}

void drawZorvStudio(Canvas& c, const Tone& t) {
    // The frame goes first, because the triangle and the dot lie on top of it.
    ZorvFlatDraw::displayFrame(c, t);
    fill(c, Path::polygon({{44, 36.5}, {60, 44.5}, {44, 52.5}}), t.primary());
    fill(c, Path::ellipse(27.8, 30.3, 6.4, 6.4), t.accent());
}

void drawZorvCut(Canvas& c, const Tone& t) {
    // The strong and faint paints change sides between the two rows of clips.
    fill(c, roundedRect(21, 31, 21, 11, 3.4), t.primary());
    fill(c, roundedRect(50, 31, 29, 11, 3.4), t.primaryAlpha(0.38));
    fill(c, roundedRect(21, 46.5, 21, 11, 3.4), t.primaryAlpha(0.32));
    fill(c, roundedRect(50, 46.5, 29, 11, 3.4), t.primary());
    fill(c, roundedRect(28, 62, 44, 8, 3), t.primaryAlpha(0.24));
    const Paint playhead = glassOr(t, t.primary(), t.accent());
    // The playhead is centred on x = 46, the middle of the gap between the clips (42 to 50), and
    // the triangle below points to the same x. Its tip at 29.8 reaches past the bar's top at 26.5,
    // so the two join.
    fill(c, roundedRect(44.5, 26.5, 3, 48, 1.5), playhead);
    fill(c, Path::polygon({{40.6, 22.5}, {51.4, 22.5}, {46, 29.8}}), playhead);
}

void drawZorvPlay(Canvas& c, const Tone& t) {
    fill(c, roundedRect(21, 26, 58, 48, 9), t.primary());
    fill(c, Path::polygon({{43, 38}, {62, 48.5}, {43, 59}}), t.cutout(1));
    fill(c, roundedRect(29, 65, 42, 3.6, 1.8), t.cutout(0.45));
    // Same corner and height as the track before it, but 22 of its 42 units wide, so the bar looks
    // a little over half played.
    fill(c, roundedRect(29, 65, 22, 3.6, 1.8), t.onPrimaryAccent());
}

void drawZorvConvert(Canvas& c, const Tone& t) {
    stroke(c, Path::arcPath(50, 50, 24, -145, -20), t.primary(), 5);
    fill(c, Path::polygon({{74, 34}, {73, 47}, {62, 41}}), t.primary());
    // This arc and its arrowhead are the first pair turned by 180 degrees about the centre: -145
    // becomes 35, and the corner (74, 34) becomes (26, 66). A change to one pair needs the same
    // turn in the other.
    stroke(c, Path::arcPath(50, 50, 24, 35, 160), t.mid(), 5);
    fill(c, Path::polygon({{26, 66}, {27, 53}, {38, 59}}), t.mid());
    fill(c, Path::polygon({{50, 40.5}, {59.5, 50}, {50, 59.5}, {40.5, 50}}), t.accent());
}

void drawZorvPDF(Canvas& c, const Tone& t) {
    ZorvFlatDraw::foldedSheet(c, t);
    // The three text lines share the left edge at 35 and are 8.5 apart; only their widths differ.
    fill(c, roundedRect(35, 47.5, 22, 4.2, 2.1), t.cutout(0.55));
    fill(c, roundedRect(35, 56, 30, 4.2, 2.1), t.cutout(0.55));
    fill(c, roundedRect(35, 64.5, 17, 4.2, 2.1), t.cutout(0.55));
}

void drawZorvRead(Canvas& c, const Tone& t) {
    fill(c, roundedRect(22, 27, 26, 46, 6), t.primary());
    fill(c, roundedRect(52, 27, 26, 46, 6), t.mid());
    fill(c, roundedRect(28, 40, 14, 3.6, 1.8), t.cutout(0.7));
    fill(c, roundedRect(28, 49, 14, 3.6, 1.8), t.cutout(0.55));
    fill(c, roundedRect(28, 58, 10, 3.6, 1.8), t.cutout(0.55));
    // The bookmark hangs from the right page's top edge at y = 27; its notch rises to 43.5 between
    // two ends at 48.
    fill(c, Path::polygon({{59, 27}, {69, 27}, {69, 48}, {64, 43.5}, {59, 48}}), glassOr(t, t.primary(), t.accent()));
}

void drawZorvMixer(Canvas& c, const Tone& t) {
    constexpr std::array<double, 3> centres{32, 50, 68};
    // Tracks, levels and knobs are drawn in three passes, so that each knob lies over its level
    // and each level over its track.
    for (const double x : centres) {
        fill(c, roundedRect(x - 2.2, 25, 4.4, 50, 2.2), t.primaryAlpha(0.24));
    }
    // These are the tops of the bars, so a smaller number is a louder level. Each bar runs down to
    // the track's end at 75: a top of 36 gives a height of 39.
    constexpr std::array<double, 3> levels{42, 57, 36};
    const std::array<Paint, 3> levelPaints{t.accent(), t.primaryAlpha(0.8), t.accent()};
    for (std::size_t i = 0; i < centres.size(); ++i) {
        fill(c, roundedRect(centres[i] - 2.2, levels[i], 4.4, 75 - levels[i], 2.2), levelPaints[i]);
    }
    // Each knob starts 3.5 to 4.5 above its level and is 7.4 high, so it hides the bar's upper
    // end. A changed level needs its knob moved along.
    constexpr std::array<double, 3> knobTops{37.5, 53.5, 32};
    for (std::size_t i = 0; i < centres.size(); ++i) {
        fill(c, roundedRect(centres[i] - 7, knobTops[i], 14, 7.4, 2.6), t.primary());
    }
}

void drawZorvMusic(Canvas& c, const Tone& t) {
    fill(c, roundedRect(37, 29, 5.5, 38, 2.75), t.primary());
    fill(c, roundedRect(65, 24, 5.5, 37, 2.75), t.primary());
    // The beam spans both stems, from the left one's outer edge at 37 to the right one's at 70.5.
    fill(c, Path::polygon({{37, 29}, {70.5, 22}, {70.5, 31}, {37, 38}}), t.accent());
    // The stems end at y = 67 and 61, the heights of the two note heads, which are drawn last to
    // cover those ends.
    fill(c, circle(33.5, 67, 17.6), t.primary());
    fill(c, circle(61.5, 61, 17.6), t.primary());
}

void drawZorvVoice(Canvas& c, const Tone& t) {
    fill(c, roundedRect(41.5, 23, 17, 30, 8.5), t.primary());
    // Angles from 10 to 170 are the lower part of the circle, which leaves the cradle open at the
    // top. Its lowest point is 46 + 15 = 61, where the stand begins.
    stroke(c, Path::arcPath(50, 46, 15, 10, 170), t.mid(), 4.2);
    stroke(c, line(50, 61, 50, 72), t.primary(), 4.2);
    stroke(c, line(40, 73, 60, 73), t.primary(), 4.4);
    fill(c, roundedRect(23, 37, 4.8, 18, 2.4), t.accent());
    fill(c, roundedRect(72.2, 37, 4.8, 18, 2.4), t.accent());
}

void drawZorvWave(Canvas& c, const Tone& t) {
    // Heights and paints are matched by index, so both arrays must keep the same length and order.
    // Bars start 8.5 apart and are centred on y = 50: a height of 18 runs from 41 to 59.
    constexpr std::array<double, 7> heights{18, 32, 46, 38, 50, 28, 16};
    const std::array<Paint, 7> paints{t.mid(), t.primary(), t.primary(), t.mid(), t.primary(), t.mid(), t.mid()};
    for (std::size_t i = 0; i < heights.size(); ++i) {
        fill(c, roundedRect(21.4 + 8.5 * static_cast<double>(i), 50 - heights[i] / 2, 5.2, heights[i], 2.6), paints[i]);
    }
    // Centred on x = 49.5 like the fourth bar, which spans 46.9 to 52.1.
    fill(c, roundedRect(48.1, 21, 2.8, 58, 1.4), glassOr(t, t.primary(), t.accent()));
}

void drawZorvCanvas(Canvas& c, const Tone& t) {
    // The line ends at the centres of the two circles, which are drawn later and cover its ends.
    // The squares do the same for the curve.
    stroke(c, line(29, 32, 71, 68), t.mid(), 2.6);
    Path curve;
    curve.moveTo(26, 71).curveTo(26, 32, 74, 68, 74, 29);
    stroke(c, curve, t.primary(), 4.8);
    fill(c, circle(29, 32, 10.4), t.accent());
    fill(c, circle(71, 68, 10.4), t.accent());
    fill(c, roundedRect(21, 66, 10.5, 10.5, 2.6), t.primary());
    fill(c, roundedRect(68.5, 23.5, 10.5, 10.5, 2.6), t.primary());
}

// One shape in the ruler's frame: the origin at the centre, the axes turned by -45 degrees.
void fillOnRuler(Canvas& c, const Path& path, const Paint& paint) {
    // Moving the origin before turning makes the rotation pivot on (50, 50). Without the save and
    // restore the turn would carry over into the next shape.
    c.saveState();
    c.translate(50, 50);
    c.rotate(-45);
    fill(c, path, paint);
    c.restoreState();
}

void drawZorvDesign(Canvas& c, const Tone& t) {
    fill(c, roundedRect(23, 23, 24, 24, 5.5), t.mid());
    fill(c, roundedRect(53, 53, 24, 24, 5.5), t.mid());
    fill(c, roundedRect(53, 23, 24, 24, 5.5), t.accent());
    // This shape reaches 2 units further than the ruler on every side, which sets the ruler off
    // from the tiles beneath it.
    fillOnRuler(c, roundedRect(-34, -9.5, 68, 19, 5.8), t.cutout(1));
    fillOnRuler(c, roundedRect(-32, -7.5, 64, 15, 4.5), t.primary());
    // The marks are 2.4 wide and 10 apart, with the middle one centred on 0. They start at -7.5,
    // the ruler's upper edge.
    for (const double x : {-21.2, -11.2, -1.2, 8.8, 18.8}) {
        fillOnRuler(c, roundedRect(x, -7.5, 2.4, 5.5, 1), t.cutout(0.88));
    }
}

void drawZorvPhoto(Canvas& c, const Tone& t) {
    // The hump reaches down to 35 and the body starts at 32, so the body drawn next covers its
    // lower edge and no gap shows.
    fill(c, roundedRect(37, 25, 26, 10, 4), t.mid());
    fill(c, roundedRect(21, 32, 58, 41, 9), t.primary());
    // The rings share the body's middle, 32 + 41 / 2 = 52.5, and shrink from call to call; in
    // another order the larger would hide the smaller.
    fill(c, circle(50, 52.5, 27), t.cutout(1));
    fill(c, circle(50, 52.5, 17.6), t.primary());
    fill(c, circle(50, 52.5, 8.8), t.onPrimaryAccent());
    fill(c, circle(69, 40, 5.6), t.onPrimaryAccent());
}

// The cube of `zorvGameStudio`: a hexagon with its points up and down (circumradius 29 about the
// centre) seen as the top face and two side faces, each addressed by two fractions along its edges.
struct CubeFaces {
    static constexpr ZorvEmblemPoint centre{50, 50};
    // The factor is the cosine of 30 degrees, which makes the half width about 25.1. `rise` is
    // half the circumradius and `height` the whole of it; all three must change together to keep
    // the hexagon regular.
    static constexpr double halfWidth = 29 * 0.8660254037844386;
    static constexpr double rise = 14.5;
    static constexpr double height = 29;

    // Top face: s towards the right corner, t towards the left corner.
    static ZorvEmblemPoint top(double s, double t) {
        // top(0, 0) is the centre, top(1, 0) the right corner at about (75.1, 35.5) and top(1, 1)
        // the upper point at (50, 21).
        return {centre.x + halfWidth * (s - t), centre.y - rise * (s + t)};
    }
    // Right face: u towards the right corner, v downwards.
    static ZorvEmblemPoint right(double u, double v) {
        // With v = 0 this equals top(u, 0), so the two faces share that edge exactly. right(1, 1)
        // is about (75.1, 64.5).
        return {centre.x + halfWidth * u, centre.y - rise * u + height * v};
    }
    // Left face: u towards the left corner, v downwards.
    static ZorvEmblemPoint left(double u, double v) {
        // The mirror image of the right face; with v = 0 it equals top(0, u).
        return {centre.x - halfWidth * u, centre.y - rise * u + height * v};
    }
};

void drawZorvGameStudio(Canvas& c, const Tone& t) {
    using F = CubeFaces;
    // The two cuts are symmetric, 0.36 + 0.64 = 1, so they split an edge into parts of 0.36, 0.28
    // and 0.36.
    constexpr double p = 0.36;
    constexpr double q = 0.64;
    Paint shadeA = t.mid();
    Paint shadeB = t.primaryAlpha(0.28);
    // On white glass the tone's own paints stay. Otherwise the opaque shades replace them, with
    // shade A holding more of the primary (0.6) than shade B (0.42).
    if (!t.isWhiteGlass) {
        const auto shades =
            deriveShades(t.primaryColor, {0.6, 0.42, ZorvColor::rgb(95, 134, 194), ZorvColor::rgb(66, 98, 150)});
        shadeA = Paint::color(shades.a);
        shadeB = Paint::color(shades.b);
    }
    // Left side: bands along its height, the middle one in the accent colour.
    fill(c, Path::polygon({F::left(0, 0), F::left(q, 0), F::left(q, p), F::left(0, p)}), shadeA);
    fill(c, Path::polygon({F::left(q, 0), F::left(1, 0), F::left(1, p), F::left(q, p)}), shadeA);
    fill(c, Path::polygon({F::left(0, p), F::left(1, p), F::left(1, q), F::left(0, q)}), t.accent());
    fill(c, Path::polygon({F::left(p, q), F::left(1, q), F::left(1, 1), F::left(p, 1)}), shadeA);
    fill(c, Path::polygon({F::left(0, q), F::left(p, q), F::left(p, 1), F::left(0, 1)}), shadeB);
    // Right side: two upper bands in the shades.
    fill(c, Path::polygon({F::right(0, 0), F::right(p, 0), F::right(p, q), F::right(0, q)}), shadeA);
    fill(c, Path::polygon({F::right(p, 0), F::right(q, 0), F::right(q, q), F::right(p, q)}), shadeB);
    // The notch in front of the top face.
    fill(c, Path::polygon({F::top(0, 0), F::top(p, 0), F::top(p, p), F::top(0, p)}), shadeB);
    // The primary band: the top face, hooked down the right side's outer edge.
    fill(c,
         Path::polygon({F::top(p, 0), F::right(q, 0), F::right(q, q), F::right(1, q), F::right(1, 0), F::top(1, 1),
                        F::top(0, 1), F::top(0, p), F::top(p, p)}),
         t.primary());
    // The lower right face, notched at its inner corner, and the notch in the shade.
    fill(c,
         Path::polygon(
             {F::right(p, q), F::right(1, q), F::right(1, 1), F::right(0, 1), F::right(0, 0.82), F::right(p, 0.82)}),
         t.primary());
    // 0.82 is halfway between 0.64 and 1. This piece uses the same corners as the notch left by
    // the polygon above and fills it exactly.
    fill(c, Path::polygon({F::right(0, q), F::right(p, q), F::right(p, 0.82), F::right(0, 0.82)}), shadeA);
}

void drawZorvTV(Canvas& c, const Tone& t) {
    Paint shadeA = t.mid();
    Paint shadeB = t.mid();
    // On white glass both shades stay the same paint; otherwise they differ.
    if (!t.isWhiteGlass) {
        const auto shades =
            deriveShades(t.primaryColor, {0.44, 0.56, ZorvColor::rgb(112, 144, 196), ZorvColor::rgb(126, 156, 206)});
        shadeA = Paint::color(shades.a);
        shadeB = Paint::color(shades.b);
    }
    // The antennas end flat on the body's top edge: clipped above it, for this shape alone.
    Path antennas = line(41, 21.8, 48.2, 31.8);
    // The second antenna mirrors the first about x = 50: 41 and 59 at the top, 48.2 and 51.8 at
    // the foot.
    antennas.moveTo(59, 21.8).lineTo(51.8, 31.8);
    // The lines run on to y = 31.8 and are cut at 31.5, where the body starts. The clip must be
    // lifted before the body is drawn, or nothing of it would show.
    c.saveState();
    c.clipToRect({0, 0, 100, 31.5});
    stroke(c, antennas, shadeA, 3.2);
    c.restoreState();
    fill(c, roundedRect(19.5, 31.5, 61, 40.5, 7), t.primary());
    fill(c, roundedRect(24.8, 36.8, 40.5, 29.9, 4.2), t.cutout(1));
    // The triangle's tip is at 51.75, the middle of the screen's height: 36.8 + 29.9 / 2.
    fill(c, Path::polygon({{40.2, 44.2}, {53.2, 51.75}, {40.2, 59.3}}), t.primary());
    fill(c, roundedRect(69.2, 38.2, 6.2, 6.2, 3.1), t.onPrimaryAccent());
    for (const double y : {50.0, 55.5, 61.0}) {
        fill(c, roundedRect(69.2, y, 6.2, 2.5, 1.25), t.cutout(0.55));
    }
    fill(c, roundedRect(35.5, 76.2, 29, 3.8, 1.9), shadeB);
}

// Row order, rows 28 to 45.
constexpr std::array<Routine, 18> routines{
    drawZorvView,    drawZorvShot,   drawZorvCam,    drawZorvStudio, drawZorvCut,        drawZorvPlay,
    drawZorvConvert, drawZorvPDF,    drawZorvRead,   drawZorvMixer,  drawZorvMusic,      drawZorvVoice,
    drawZorvWave,    drawZorvCanvas, drawZorvDesign, drawZorvPhoto,  drawZorvGameStudio, drawZorvTV,
};

} // namespace

// A row outside 28 to 45 gives a null pointer, which the caller has to test before calling. Row 28
// takes entry 0 and row 45 entry 17, so an entry moved within the table gives an app the wrong
// emblem without any error.
Routine routineFor(ZorvAppIdentity identity) {
    const std::size_t row = identity.row();
    if (row < 28 || row > 45) {
        return nullptr;
    }
    return routines[row - 28];
}

} // namespace zorv::ZorvEmblemArtworkMedia
