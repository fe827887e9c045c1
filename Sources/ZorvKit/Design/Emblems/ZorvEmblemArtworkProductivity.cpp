/*
 * Paints one emblem per call by looking up a drawing routine by row number and running it on the
 * caller's canvas. A routine paints from back to front, so the order of its calls decides what
 * covers what, and a cut-out acts on what was painted before it. Shapes have fixed coordinates
 * with y growing downwards, and nearly all of them lie between 20 and 80 around a centre of (50,
 * 50). Colours come from the tone, which lets the same geometry serve both white glass and flat
 * light. The routines share no state of their own; the canvas is all that carries over from one
 * step to the next.
 */
#include "ZorvKit/Design/Emblems/ZorvEmblemArtworkProductivity.hpp"

#include "ZorvKit/Design/Emblems/ZorvEmblemArtworkSupport.hpp"

#include <array>

namespace zorv::ZorvEmblemArtworkProductivity {

namespace {

using namespace emblem_artwork;

// The tiles fill the square from 23 to 77 with 4-unit gutters across and 5 down: the top row is 23
// to 55 and 59 to 77, and the lower row swaps the wide and narrow tiles.
void drawZorvDesk(Canvas& c, const Tone& t) {
    fill(c, roundedRect(23, 23, 32, 24.5, 6), t.primary());
    fill(c, roundedRect(28, 28.5, 15, 3.2, 1.6), t.cutout(0.65));
    fill(c, roundedRect(59, 23, 18, 24.5, 6), t.accent());
    fill(c, roundedRect(23, 52.5, 18, 24.5, 6), t.mid());
    fill(c, roundedRect(45, 52.5, 32, 24.5, 6), t.mid());
    fill(c, roundedRect(50, 58, 18, 3.2, 1.6), t.cutout(0.65));
}

// The front card covers the lower right of the back one. The badge reaches down to y 37, one unit
// into the front card that starts at 36, so it has to be painted after both.
void drawSnipwell(Canvas& c, const Tone& t) {
    fill(c, roundedRect(23, 22, 36, 42, 7), t.mid());
    fill(c, roundedRect(41, 36, 36, 42, 7), t.primary());
    fill(c, roundedRect(48, 46, 22, 3.8, 1.9), t.cutout(0.75));
    fill(c, roundedRect(48, 54.5, 16, 3.8, 1.9), t.cutout(0.6));
    fill(c, roundedRect(61, 21, 16, 16, 5), t.accent());
    // Shaft and head are separate strokes of one path; the second moveTo lifts the pen, and both
    // meet at (72.5, 29).
    Path arrow = line(65.5, 29, 72.5, 29);
    arrow.moveTo(69.5, 26).lineTo(72.5, 29).lineTo(69.5, 32);
    stroke(c, arrow, t.cutout(1), 2.6);
}

// Ellipses take a bounding box and circles a centre and diameter: the box at 25 with size 50 is
// centred on (50, 50), where the two inner circles sit with radii 12.5 and 5.5.
void drawTagscrub(Canvas& c, const Tone& t) {
    const Path disc = Path::ellipse(25, 25, 50, 50);
    fill(c, disc, t.soft());
    stroke(c, disc, t.primary(), 4.5);
    fill(c, circle(50, 50, 25), t.mid());
    fill(c, circle(50, 50, 11), t.primary());
    const Path slash = line(27, 73, 73, 27);
    // The wide cut-out under the slash is drawn in both tones: a light border in flat light, a gap in
    // white glass.
    stroke(c, slash, t.cutout(1), 8.6);
    // Narrower than the cut-out before it, which leaves (8.6 - 4.4) / 2 = 2.1 units clear on
    // either side.
    stroke(c, slash, glassOr(t, t.primary(), t.accent()), 4.4);
}

// Three cards widen towards the front, 40, 48 and 56 units, and each overlaps the one behind by 5
// units, so back-to-front order matters.
void drawNeatboard(Canvas& c, const Tone& t) {
    fill(c, roundedRect(30, 24, 40, 14, 5), t.primaryAlpha(0.28));
    fill(c, roundedRect(26, 33, 48, 16, 6), t.mid());
    fill(c, roundedRect(22, 44, 56, 32, 8), t.primary());
    fill(c, roundedRect(38, 55, 24, 5.5, 2.75), t.onPrimaryAccent());
}

// The two bars of the last row, 22 to 64 and 68 to 78, end on the same right edge as the field
// above.
void drawTitlesmith(Canvas& c, const Tone& t) {
    const Path field = roundedRect(22, 25, 56, 20, 7);
    fill(c, field, t.soft());
    stroke(c, field, t.primary(), 3);
    fill(c, roundedRect(30, 33, 18, 4.2, 2.1), t.primary());
    fill(c, roundedRect(52, 29.5, 3.4, 11, 1.7), t.accent());
    fill(c, roundedRect(22, 52, 56, 9.5, 4.5), t.primary());
    fill(c, roundedRect(22, 66, 42, 9.5, 4.5), t.mid());
    fill(c, roundedRect(68, 66, 10, 9.5, 4.5), t.accent());
}

void drawStashrail(Canvas& c, const Tone& t) {
    fill(c, roundedRect(34, 22, 32, 28, 6), t.mid());
    Path arrow = line(50, 31, 50, 52);
    arrow.moveTo(42, 45).lineTo(50, 53.5).lineTo(58, 45);
    stroke(c, arrow, glassOr(t, t.primary(), t.accent()), 4.2);
    // The path stays open at the top and is only stroked. Its corners have radius 8 with control
    // points 4.5 units along, close to the 0.55 times the radius that approximates a quarter
    // circle.
    Path tray;
    tray.moveTo(23, 54)
        .lineTo(23, 68)
        .curveTo(23, 72.5, 26.5, 76, 31, 76)
        .lineTo(69, 76)
        .curveTo(73.5, 76, 77, 72.5, 77, 68)
        .lineTo(77, 54);
    stroke(c, tray, t.primary(), 5.5);
}

// The centre key spans 42 to 58 and meets the inner corners of the four outer squares, whose
// outlines it overlaps; it is drawn last to stay whole.
void drawZorvLaunch(Canvas& c, const Tone& t) {
    for (const auto& [x, y] : std::array<std::pair<double, double>, 4>{{{25, 25}, {58, 25}, {25, 58}, {58, 58}}}) {
        stroke(c, roundedRect(x, y, 17, 17, 6.5), t.primary(), 4.6);
    }
    const Path key = roundedRect(42, 42, 16, 16, 3.5);
    fill(c, key, glassOr(t, t.mid(), t.accent()));
    stroke(c, key, t.primary(), 4.6);
}

void drawZorvClip(Canvas& c, const Tone& t) {
    fill(c, roundedRect(26, 27, 48, 51, 8), t.primary());
    // Runs 2 units past the clip on the sides, 1 above and 1.5 below. It belongs between board and
    // clip: any later and it would cut the clip away.
    halo(c, t, roundedRect(35, 20, 30, 13.5, 6.5));
    fill(c, roundedRect(37, 21, 26, 11, 5.5), t.accent());
    fill(c, roundedRect(44, 25, 12, 3, 1.5), t.cutout(0.85));
    fill(c, roundedRect(35, 43, 30, 4.2, 2.1), t.cutout(0.7));
    fill(c, roundedRect(35, 53, 24, 4.2, 2.1), t.cutout(0.55));
    fill(c, roundedRect(35, 63, 18, 4.2, 2.1), t.cutout(0.55));
}

void drawZorvPad(Canvas& c, const Tone& t) {
    fill(c, roundedRect(25, 22, 50, 56, 8.5), t.primary());
    fill(c, roundedRect(33, 33, 26, 4.2, 2.1), t.cutout(0.75));
    fill(c, roundedRect(33, 42, 19, 4.2, 2.1), t.cutout(0.55));
    fill(c, roundedRect(33, 55.5, 11, 3.4, 1.7), t.cutout(0.9));
    fill(c, roundedRect(33, 62, 11, 3.4, 1.7), t.cutout(0.9));
    fill(c, roundedRect(49, 54.5, 18, 12, 4.5), t.onPrimaryAccent());
}

// The badge is centred on (66, 66), the point where the arms of the plus cross; moving one means
// moving the halo, the badge and the plus together.
void drawZorvNotePlus(Canvas& c, const Tone& t) {
    fill(c, roundedRect(25, 22, 46, 54, 8), t.primary());
    fill(c, roundedRect(33, 34, 28, 4.2, 2.1), t.cutout(0.72));
    fill(c, roundedRect(33, 44, 22, 4.2, 2.1), t.cutout(0.56));
    fill(c, roundedRect(33, 54, 15, 4.2, 2.1), t.cutout(0.56));
    halo(c, t, roundedRect(52, 52, 28, 28, 8.5));
    fill(c, roundedRect(54, 54, 24, 24, 7), t.accent());
    Path plus = line(66, 60.5, 66, 71.5);
    plus.moveTo(60.5, 66).lineTo(71.5, 66);
    stroke(c, plus, t.cutout(1), 3.4);
}

// The handle goes first so that the lens hides its inner end: (59, 59) lies 19.8 units from the
// lens centre (45, 45), under the rim of radius 20. The glint runs from 210 to 270 degrees, which
// is the upper left, since angles grow clockwise.
void drawZorvFind(Canvas& c, const Tone& t) {
    stroke(c, line(59, 59, 75, 75), t.primary(), 7.5);
    const Path lens = Path::ellipse(25, 25, 40, 40);
    fill(c, lens, t.soft());
    stroke(c, lens, t.primary(), 5.5);
    stroke(c, Path::arcPath(45, 45, 11.5, 210, 270), t.accent(), 3.6);
}

// Both connectors start at x 38 inside the left node and end at x 61 inside the right ones, so the
// nodes must be painted afterwards to cover the loose ends.
void drawZorvFlow(Canvas& c, const Tone& t) {
    Path connectors;
    connectors.moveTo(38, 50).curveTo(50, 50, 49, 34, 61, 34);
    connectors.moveTo(38, 50).curveTo(50, 50, 49, 66, 61, 66);
    stroke(c, connectors, t.mid(), 4);
    fill(c, roundedRect(22, 40, 20, 20, 6), t.primary());
    fill(c, roundedRect(58, 24, 20, 20, 6), t.accent());
    fill(c, roundedRect(58, 56, 20, 20, 6), t.primary());
}

void drawZorvStage(Canvas& c, const Tone& t) {
    fill(c, roundedRect(22, 24, 26, 52, 6.5), t.primary());
    fill(c, roundedRect(52, 24, 26, 24, 6.5), t.accent());
    fill(c, roundedRect(52, 52, 26, 24, 6.5), t.mid());
}

// Each tab lies 4 units left of and 10 below the one behind it, leaving a 10-unit strip of the
// rear tabs in view.
void drawZorvTab(Canvas& c, const Tone& t) {
    fill(c, roundedRect(31, 24, 46, 28, 7), t.primaryAlpha(0.26));
    fill(c, roundedRect(27, 34, 46, 28, 7), t.mid());
    fill(c, roundedRect(23, 44, 46, 31, 7.5), t.primary());
    fill(c, roundedRect(29.5, 50.5, 18, 4.4, 2.2), t.onPrimaryAccent());
    fill(c, roundedRect(29.5, 60, 32, 3.6, 1.8), t.cutout(0.7));
}

void drawZorvPop(Canvas& c, const Tone& t) {
    fill(c, roundedRect(22, 28, 56, 22, 11), t.primary());
    fill(c, circle(36, 39, 6.8), t.cutout(1));
    fill(c, circle(50, 39, 6.8), t.onPrimaryAccent());
    fill(c, circle(64, 39, 6.8), t.cutout(1));
    // Starts at y 49, one unit inside the bubble that ends at 50, so no seam shows between bubble
    // and tail.
    fill(c, Path::polygon({{45, 49}, {55, 49}, {50, 56}}), t.primary());
    fill(c, roundedRect(26, 61, 48, 6.5, 3.25), t.mid());
    fill(c, roundedRect(36, 71, 28, 4.5, 2.25), t.accent());
}

void drawZorvNotch(Canvas& c, const Tone& t) {
    const Path screen = roundedRect(21, 26, 58, 44, 8.5);
    fill(c, screen, t.soft());
    stroke(c, screen, t.primary(), 3.2);
    // Shares the screen's top edge at y 26 and the paint of its border, so the two merge into one
    // shape.
    fill(c, roundedRect(34, 26, 32, 12.5, 5.5), t.primary());
    fill(c, circle(43, 32.5, 5.2), t.onPrimaryAccent());
    fill(c, roundedRect(49, 30.8, 10.5, 3.4, 1.7), t.cutout(0.85));
    fill(c, roundedRect(35, 74, 30, 4.2, 2.1), t.mid());
}

void drawZorvFocus(Canvas& c, const Tone& t) {
    fill(c, roundedRect(43, 21, 14, 5.5, 2.75), t.primary());
    const Path dial = Path::ellipse(27, 30, 46, 46);
    fill(c, dial, t.soft());
    stroke(c, dial, t.mid(), 4.8);
    // Follows the dial's own circle, centre (50, 53) and radius 23, for 125 degrees from the top.
    // It is slightly wider than the ring, 5.2 against 4.8, and so covers it fully.
    stroke(c, Path::arcPath(50, 53, 23, -90, 35), glassOr(t, t.primary(), t.accent()), 5.2);
    stroke(c, line(50, 53, 50, 39), t.primary(), 3.8);
    stroke(c, line(50, 53, 60, 58), t.primary(), 3.6);
    fill(c, circle(50, 53, 7), t.accent());
}

// Every dot shares the middle of its bar: the first bar runs from y 38 to 42 and its dot sits at
// 40. The badge's halo comes after both cards because it must cut into the two of them.
void drawZorvTask(Canvas& c, const Tone& t) {
    fill(c, roundedRect(29, 21, 48, 52, 8), t.mid());
    halo(c, t, roundedRect(21, 27, 50, 52, 9));
    fill(c, roundedRect(22, 28, 48, 50, 8), t.primary());
    fill(c, circle(32, 40, 6.8), t.onPrimaryAccent());
    fill(c, roundedRect(39, 38, 23, 4, 2), t.cutout(0.88));
    fill(c, circle(32, 53, 6.8), t.cutout(0.75));
    fill(c, roundedRect(39, 51, 19, 4, 2), t.cutout(0.72));
    fill(c, circle(32, 66, 6.8), t.cutout(0.55));
    fill(c, roundedRect(39, 64, 13, 4, 2), t.cutout(0.55));
    halo(c, t, circle(69, 67, 29));
    fill(c, circle(69, 67, 24.4), t.accent());
    stroke(c, Path::polyline({{63.5, 67.2}, {67.4, 71.2}, {75.2, 62.8}}), t.cutout(1), 3.4);
}

void drawZorvWake(Canvas& c, const Tone& t) {
    Path steam = line(40, 23, 40, 33);
    steam.moveTo(50, 20).lineTo(50, 33);
    steam.moveTo(60, 23).lineTo(60, 33);
    stroke(c, steam, t.accent(), 3.6);
    // Painted before the cup, whose right edge at x 67 hides the near side of this outline at 63,
    // leaving an open handle.
    stroke(c, roundedRect(63, 44, 13, 16, 6), t.primary(), 4.2);
    fill(c, roundedRect(25, 39, 42, 29, 9), t.primary());
    fill(c, roundedRect(23, 72, 50, 5.2, 2.6), t.mid());
}

// The knobs sit on the centres of the tracks' round ends: 77 - 10 = 67 for the upper one and 23 +
// 10 = 33 for the lower.
void drawZorvTweak(Canvas& c, const Tone& t) {
    fill(c, roundedRect(23, 27, 54, 20, 10), t.primary());
    fill(c, circle(67, 37, 14.4), t.cutout(1));
    fill(c, circle(67, 37, 6.4), t.accent());
    fill(c, roundedRect(23, 53, 54, 20, 10), t.primaryAlpha(0.32));
    fill(c, circle(33, 63, 14.4), t.cutout(1));
}

void drawZorvTools(Canvas& c, const Tone& t) {
    stroke(c, line(29, 29, 71, 71), t.accent(), 6.5);
    fill(c, circle(29, 29, 11), t.accent());
    // Clears the crossing along the second tool's line, x + y = 100, before that tool is drawn; 11
    // against 7.8 leaves 1.6 units free on each side.
    stroke(c, line(43, 57, 57, 43), t.cutout(1), 11);
    stroke(c, line(29, 71, 66, 34), t.primary(), 7.8);
    fill(c, circle(67, 33, 21), t.primary());
    // The jaw is laid along the handle: its own frame, for this shape alone.
    c.saveState();
    // Moving to the head's centre before turning makes local x run up and to the right, on from
    // the handle. The jaw then reaches from 2 to 14, past the head's radius of 10.5, and so opens
    // its edge. The saved state keeps this frame from reaching later shapes.
    c.translate(67, 33);
    c.rotate(-45);
    fill(c, roundedRect(2, -4.2, 12, 8.4, 2), t.cutout(1));
    c.restoreState();
}

void drawZorvUpdate(Canvas& c, const Tone& t) {
    stroke(c, Path::arcPath(50, 50, 24, -42, 242), t.primary(), 5.2);
    // The head sits over the arc's start at -42 degrees, about (67.8, 33.9).
    fill(c, Path::polygon({{72.5, 25.5}, {73.5, 38.5}, {60.8, 35.2}}), t.primary());
    Path arrow = line(50, 62, 50, 39);
    arrow.moveTo(41, 47).lineTo(50, 37.5).lineTo(59, 47);
    stroke(c, arrow, t.accent(), 5);
}

void drawZorvZip(Canvas& c, const Tone& t) {
    fill(c, roundedRect(23, 24, 54, 15, 5), t.primary());
    fill(c, roundedRect(23, 42.5, 54, 15, 5), t.mid());
    fill(c, roundedRect(23, 61, 54, 15, 5), t.primary());
    // The gap is 2.5 units at the sides but only 1 at the ends, where the band already runs past
    // the bars.
    halo(c, t, roundedRect(40.5, 21, 19, 58, 5));
    fill(c, roundedRect(43, 22, 14, 56, 4), t.accent());
    fill(c, roundedRect(46.5, 44.5, 7, 11, 2.5), t.cutout(1));
}

// Spokes, then nodes, then hub: the nodes cover the outer ends of the spokes and the hub covers
// the point where all six meet.
void drawZorvMind(Canvas& c, const Tone& t) {
    constexpr std::array<double, 6> angles{-90, -30, 30, 90, 150, 210};
    for (const double angle : angles) {
        const auto end = Path::pointOnCircle(50, 50, 23.5, angle);
        stroke(c, line(50, 50, end.x, end.y), t.mid(), 3);
    }
    for (std::size_t i = 0; i < angles.size(); ++i) {
        const auto end = Path::pointOnCircle(50, 50, 23.5, angles[i]);
        // Even positions, at -90, 30 and 150 degrees, take the primary paint and odd ones the
        // accent, so the colours alternate around the ring.
        fill(c, circle(end.x, end.y, 11), i % 2 == 0 ? t.primary() : t.accent());
    }
    fill(c, Path::ellipse(40.5, 40.5, 19, 19), t.primary());
    fill(c, Path::ellipse(46.2, 46.2, 7.6, 7.6), t.cutout(1));
}

void drawZorvMail(Canvas& c, const Tone& t) {
    fill(c, roundedRect(30, 24, 40, 20, 5), glassOr(t, t.mid(), t.accent()));
    // Opens a 2-unit gap above the envelope only, at y 32 to 34; the lower edges coincide at 74,
    // where nothing lies behind.
    halo(c, t, roundedRect(21, 32, 58, 42, 8.5));
    fill(c, roundedRect(22, 34, 56, 40, 8), t.primary());
    stroke(c, Path::polyline({{26, 39}, {50, 56}, {74, 39}}), t.cutout(1), 3.6);
}

void drawZorvSheet(Canvas& c, const Tone& t) {
    fill(c, roundedRect(22, 24, 56, 13, 5), t.primary());
    fill(c, roundedRect(22, 41, 26, 15, 4.5), t.mid());
    fill(c, roundedRect(52, 41, 26, 15, 4.5), t.accent());
    fill(c, roundedRect(22, 60, 26, 15, 4.5), t.primaryAlpha(0.28));
    fill(c, roundedRect(52, 60, 26, 15, 4.5), t.mid());
}

// The tab and the strip share one paint and read as a single folder back; the panels start at y 37
// and leave 6 units of the strip visible.
void drawZorvFinder(Canvas& c, const Tone& t) {
    fill(c, roundedRect(22, 25, 24, 16, 5), t.mid());
    fill(c, roundedRect(22, 31, 56, 14, 6), t.mid());
    fill(c, roundedRect(22, 37, 26.5, 38, 6.5), t.primary());
    fill(c, roundedRect(51.5, 37, 26.5, 38, 6.5), t.primaryAlpha(0.75));
    fill(c, roundedRect(56.5, 46, 16.5, 4.2, 2.1), t.onPrimaryAccent());
    fill(c, roundedRect(56.5, 54.5, 12, 3.8, 1.9), t.cutout(0.7));
}

void drawZorvOmni(Canvas& c, const Tone& t) {
    fill(c, roundedRect(38, 21, 40, 30, 11), t.mid());
    fill(c, Path::polygon({{66, 48}, {76, 56}, {74, 43}}), t.mid());
    halo(c, t, roundedRect(19, 34, 48, 35, 12));
    fill(c, roundedRect(21, 36, 44, 32, 11), t.primary());
    fill(c, Path::polygon({{28, 65}, {21, 77}, {39, 67}}), t.primary());
    fill(c, circle(33, 52, 6.8), t.cutout(0.88));
    fill(c, circle(43, 52, 6.8), t.onPrimaryAccent());
    fill(c, circle(53, 52, 6.8), t.cutout(0.88));
    // Must follow both bubbles: it trims the corner of the rear one, 2.2 units beyond the badge's
    // own radius of 7.
    halo(c, t, circle(74, 25, 18.4));
    fill(c, circle(74, 25, 14), t.accent());
}

using Routine = void (*)(Canvas&, const Tone&);

// Row order, rows 0 to 27.
constexpr std::array<Routine, 28> routines{
    drawZorvDesk,   drawSnipwell,  drawTagscrub,     drawNeatboard, drawTitlesmith, drawStashrail,  drawZorvLaunch,
    drawZorvClip,   drawZorvPad,   drawZorvNotePlus, drawZorvFind,  drawZorvFlow,   drawZorvStage,  drawZorvTab,
    drawZorvPop,    drawZorvNotch, drawZorvFocus,    drawZorvTask,  drawZorvWake,   drawZorvTweak,  drawZorvTools,
    drawZorvUpdate, drawZorvZip,   drawZorvMind,     drawZorvMail,  drawZorvSheet,  drawZorvFinder, drawZorvOmni,
};

} // namespace

// Checks the row before anything touches the canvas, so a refusal leaves no trace. The answer
// tells the caller whether to look for the row elsewhere.
bool draw(ZorvAppIdentity identity, ZorvEmblemCanvas& canvas, const ZorvEmblemTone& tone) {
    if (identity.row() > 27) {
        return false;
    }
    // The row is the index itself, so the table's order is the mapping: 0 runs the first entry and
    // 27 the last of 28. The subscript is unchecked and relies on the test above.
    routines[identity.row()](canvas, tone);
    return true;
}

} // namespace zorv::ZorvEmblemArtworkProductivity
