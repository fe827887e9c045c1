/*
 * Paints the emblems of rows 46 to 78: a range check admits the row, a table turns it into a
 * routine, and the routine layers flat shapes on the caller's canvas from back to front. Small
 * helpers build the recurring outlines (shield, ring, arc, diamond) from a centre and a size,
 * while some routines start from a frame or split shield drawn by the shared flat-drawing code.
 * Paints are asked of the tone at each step, so one geometry serves white glass and flat light.
 * Order within a routine matters, because cut-outs and halos must follow what they cut and precede
 * what sits on top.
 */
#include "ZorvKit/Design/Emblems/ZorvEmblemArtworkSystemNet.hpp"

#include "ZorvKit/Design/Emblems/ZorvEmblemArtworkSupport.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace zorv::ZorvEmblemArtworkSystemNet {

namespace {

using namespace emblem_artwork;

// The shield of `zorvTor`, `zorvWall`, `zorvBackup` and `zorvShield`: a straight top edge falling from
// the top centre to the upper right, two curves meeting at the bottom centre, and the mirrored edge
// back to the upper left.
Path shieldOutline() {
    // Mirrored about x 50: each x on the right pairs with one on the left that adds up to 100,
    // such as 73 with 27 and 66 with 34. Closing the path draws the upper left edge, so a change
    // to one side needs its twin changed too.
    Path shield;
    shield.moveTo(50, 22).lineTo(73, 30.5).curveTo(73, 50, 66, 66, 50, 78).curveTo(34, 66, 27, 50, 27, 30.5).close();
    return shield;
}

// Takes a radius, unlike circle, which takes a diameter. A ring at (50, 50) with radius 26 becomes
// the box at (24, 24) with sides of 52.
Path ring(double cx, double cy, double radius) {
    return Path::ellipse(cx - radius, cy - radius, 2 * radius, 2 * radius);
}

// Angles are degrees from the right-hand side, growing clockwise as y grows downwards: -90 is the
// top and 180 the left. Starts may be negative, so a sweep across 0 needs no splitting.
Path arc(double cx, double cy, double radius, double start, double end) {
    return Path::arcPath(cx, cy, radius, start, end);
}

// A diamond: its four corners straight above, right of, below and left of the centre.
Path diamond(double cx, double cy, double halfWidth, double halfHeight) {
    // Sizes are half extents: 12 by 12 around (68, 68) spans 56 to 80 both ways.
    return Path::polygon({{cx, cy - halfHeight}, {cx + halfWidth, cy}, {cx, cy + halfHeight}, {cx - halfWidth, cy}});
}

// Both arcs lie on one circle and leave two openings: 25 degrees between 20 and 45, and 30 between
// 280 and 310, which is where -50 falls.
void drawZorvClean(Canvas& c, const Tone& t) {
    stroke(c, arc(50, 50, 24, 45, 280), t.primary(), 5.5);
    stroke(c, arc(50, 50, 24, -50, 20), t.accent(), 5.5);
    // A four-point sparkle: long points on the axes, the waist drawn in towards the centre.
    fill(
        c,
        Path::polygon({{50, 34}, {53.6, 46.4}, {66, 50}, {53.6, 53.6}, {50, 66}, {46.4, 53.6}, {34, 50}, {46.4, 46.4}}),
        t.primary());
    fill(c, diamond(50, 50, 3.6, 3.6), t.cutout(1));
}

void drawZorvRAM(Canvas& c, const Tone& t) {
    Path pins;
    // Each pass adds one pin per side, twelve in all. Their inner ends at 31 and 69 reach one unit
    // under the chip, which spans 30 to 70 and is painted afterwards to hide them.
    for (const double at : {40.0, 50.0, 60.0}) {
        pins.moveTo(at, 23).lineTo(at, 31);
        pins.moveTo(at, 69).lineTo(at, 77);
        pins.moveTo(23, at).lineTo(31, at);
        pins.moveTo(69, at).lineTo(77, at);
    }
    stroke(c, pins, t.mid(), 3.8);
    fill(c, roundedRect(30, 30, 40, 40, 8), t.primary());
    fill(c, roundedRect(40.5, 40.5, 19, 19, 4.5), t.onPrimaryAccent());
}

void drawZorvPulse(Canvas& c, const Tone& t) {
    const Path face = ring(50, 50, 26);
    fill(c, face, t.soft());
    stroke(c, face, t.primary(), 4.2);
    stroke(c, Path::polyline({{29, 52}, {38, 52}, {42.5, 45}, {47.5, 61}, {53, 35}, {58, 52}, {64, 52}}), t.primary(),
           4);
    // Continues the trace's baseline at y 52. Its right edge, 70.5 + 3.2 = 73.7, stays just inside
    // the ring's inner edge near 73.9.
    fill(c, circle(70.5, 52, 6.4), t.accent());
}

// This app's own emblem: an octagon with a cross cut through it.
void drawZorvKill(Canvas& c, const Tone& t) {
    // Cutting 16 units off each corner of a 54-unit square leaves straight sides of 22 and slanted
    // ones of about 22.6, so the octagon is nearly regular.
    fill(c, Path::polygon({{39, 23}, {61, 23}, {77, 39}, {77, 61}, {61, 77}, {39, 77}, {23, 61}, {23, 39}}),
         t.primary());
    const Paint bars = t.cutout(1);
    stroke(c, line(40, 40, 60, 60), bars, 5.8);
    stroke(c, line(60, 40, 40, 60), bars, 5.8);
}

void drawZorvVolt(Canvas& c, const Tone& t) {
    const Path body = roundedRect(22, 34, 50, 32, 7);
    fill(c, body, t.soft());
    stroke(c, body, t.primary(), 3.8);
    // The outline's outer edge lies at 72 + 1.9 = 73.9, so starting at 75 keeps the terminal
    // visibly apart.
    fill(c, roundedRect(75, 43, 5, 14, 2.2), t.primary());
    fill(c, Path::polygon({{51, 37}, {38, 52.5}, {47, 52.5}, {43, 63}, {57, 47.5}, {48, 47.5}}),
         glassOr(t, t.primary(), t.accent()));
}

void drawZorvDisplay(Canvas& c, const Tone& t) {
    fill(c, roundedRect(34, 22, 46, 32, 7), t.mid());
    // Two units larger than the front display on every side; it has to cut the rear display before
    // the front one is painted.
    halo(c, t, roundedRect(18, 32, 52, 38, 8.5));
    fill(c, roundedRect(20, 34, 48, 34, 7.5), t.primary());
    fill(c, circle(44, 51, 16), t.cutout(1));
    fill(c, circle(44, 51, 6.4), t.accent());
    fill(c, roundedRect(34, 72, 20, 4.4, 2.2), t.primaryAlpha(0.8));
}

// The two arcs are centred one unit right of the body's edge at x 54 and sweep 42 degrees either
// side of 0, so they open to the right.
void drawZorvInput(Canvas& c, const Tone& t) {
    fill(c, roundedRect(28, 26, 26, 48, 13), t.primary());
    fill(c, roundedRect(38.5, 32, 5, 11, 2.5), t.onPrimaryAccent());
    stroke(c, line(31, 49, 51, 49), t.cutout(0.5), 2.2);
    stroke(c, arc(55, 49, 10, -42, 42), t.accent(), 3.4);
    stroke(c, arc(55, 49, 18, -42, 42), t.mid(), 3.4);
}

void drawZorvAgentBrowser(Canvas& c, const Tone& t) {
    fill(c, roundedRect(23, 23, 25, 25, 6), t.primary());
    fill(c, roundedRect(52, 23, 25, 25, 6), t.primaryAlpha(0.36));
    fill(c, roundedRect(23, 52, 25, 25, 6), t.primaryAlpha(0.36));
    fill(c, roundedRect(52, 52, 25, 25, 6), t.accentAlpha(0.95));
    fill(c, roundedRect(28.5, 33.5, 14, 4, 2), t.cutout(0.55));
    fill(c, circle(64.5, 64.5, 8), t.cutout(0.65));
}

// The frame goes first as the background. The arrows mirror each other: one runs from 33 to 66,
// the other from 67 back to 34, both with heads 6.5 units long.
void drawZorvRemote(Canvas& c, const Tone& t) {
    ZorvFlatDraw::displayFrame(c, t);
    Path right = line(33, 38.5, 66, 38.5);
    right.moveTo(59.5, 33).lineTo(66, 38.5).lineTo(59.5, 44);
    stroke(c, right, t.primary(), 3.4);
    Path left = line(67, 51.5, 34, 51.5);
    left.moveTo(40.5, 46).lineTo(34, 51.5).lineTo(40.5, 57);
    stroke(c, left, t.accent(), 3.4);
}

// The arcs are centred on the device's right edge, 24 + 25 = 49. The larger one reaches 49 + 15 +
// 1.8 = 65.8, just short of the bar at 67; a bigger radius would touch it.
void drawZorvLink(Canvas& c, const Tone& t) {
    fill(c, roundedRect(24, 26, 25, 48, 6.5), t.primary());
    fill(c, roundedRect(31.5, 31, 10, 3.4, 1.7), t.cutout(0.75));
    stroke(c, arc(49, 50, 8, -45, 45), t.accent(), 3.6);
    stroke(c, arc(49, 50, 15, -45, 45), t.accent(), 3.6);
    fill(c, roundedRect(67, 26, 9, 48, 4.5), t.mid());
}

// Quarter arcs around the lower left dot, with radii 12 units apart. They stop 4 degrees short of
// straight up and of straight right.
void drawZorvBeam(Canvas& c, const Tone& t) {
    stroke(c, arc(28, 72, 40, -86, -4), t.mid(), 5);
    stroke(c, arc(28, 72, 28, -86, -4), t.primary(), 5.2);
    stroke(c, arc(28, 72, 16, -86, -4), t.accent(), 5.2);
    fill(c, circle(28, 72, 10), t.primary());
}

// Each radius is drawn twice, around 0 degrees for the right side and around 180 for the left,
// leaving top and bottom open for the mast.
void drawZorvNet(Canvas& c, const Tone& t) {
    stroke(c, arc(50, 36, 9, -42, 42), t.accent(), 3.8);
    stroke(c, arc(50, 36, 9, 138, 222), t.accent(), 3.8);
    stroke(c, arc(50, 36, 17, -42, 42), t.mid(), 3.8);
    stroke(c, arc(50, 36, 17, 138, 222), t.mid(), 3.8);
    fill(c, circle(50, 36, 8), glassOr(t, t.primary(), t.accent()));
    Path mast = line(50, 44, 50, 74);
    mast.moveTo(37, 75).lineTo(63, 75);
    stroke(c, mast, t.primary(), 5);
}

// The connecting line comes before the nodes, which cover its ends and its bend; the accent dot
// must follow the middle node or it would be lost under it.
void drawZorvDNS(Canvas& c, const Tone& t) {
    ZorvFlatDraw::splitShield(c, t);
    stroke(c, Path::polyline({{37, 58}, {50, 41}, {63, 58}}), t.cutout(1), 3.4);
    fill(c, circle(37, 58, 9), t.cutout(1));
    fill(c, circle(50, 41, 13), t.cutout(1));
    fill(c, circle(63, 58, 9), t.cutout(1));
    fill(c, circle(50, 41, 5), t.accent());
}

// The inner ellipse has the globe's full height, 23 to 67, so it touches the rim at both poles. On
// the badge, sides at 45 degrees that move out by 2 push the corners out by 2 times the square
// root of 2, so the halo's half extent is about 14.83 instead of 12.
void drawZorvProxy(Canvas& c, const Tone& t) {
    const Path globe = ring(45, 45, 22);
    fill(c, globe, t.soft());
    stroke(c, globe, t.primary(), 3.8);
    Path lines = line(23, 45, 67, 45);
    lines.addEllipse(36, 23, 18, 44);
    stroke(c, lines, t.primary(), 2.8);
    // The halo is the badge's outline with every side moved two units out.
    halo(c, t, diamond(68, 68, 12 + 2 * std::numbers::sqrt2, 12 + 2 * std::numbers::sqrt2));
    fill(c, diamond(68, 68, 12, 12), t.accent());
    fill(c, circle(68, 68, 5), t.cutout(1));
}

// With 3-unit strokes the rings cover radii 6 to 9 and 12 to 15, which leaves a band of shield 3
// units wide between them.
void drawZorvTor(Canvas& c, const Tone& t) {
    fill(c, shieldOutline(), t.primary());
    stroke(c, ring(50, 48, 13.5), t.cutout(0.7), 3);
    stroke(c, ring(50, 48, 7.5), t.cutout(0.9), 3);
    fill(c, circle(50, 48, 5), t.onPrimaryAccent());
}

void drawZorvDownloader(Canvas& c, const Tone& t) {
    stroke(c, Path::polyline({{40, 22}, {50, 29}, {60, 22}}), t.accent(), 4.4);
    Path arrow = line(50, 35, 50, 59);
    arrow.moveTo(38, 48).lineTo(50, 60).lineTo(62, 48);
    stroke(c, arrow, t.primary(), 5.5);
    fill(c, roundedRect(24, 68, 52, 8, 4), t.mid());
}

// The arrows are each other's image turned half a circle about (50, 50): (42, 36) goes to (58, 64)
// and (42, 63) to (58, 37).
void drawZorvTorrent(Canvas& c, const Tone& t) {
    const Path face = ring(50, 50, 26);
    fill(c, face, t.soft());
    stroke(c, face, t.primary(), 4);
    Path down = line(42, 36, 42, 63);
    down.moveTo(35.5, 56.5).lineTo(42, 63).lineTo(48.5, 56.5);
    stroke(c, down, t.primary(), 4.4);
    Path up = line(58, 64, 58, 37);
    up.moveTo(51.5, 43.5).lineTo(58, 37).lineTo(64.5, 43.5);
    stroke(c, up, t.accent(), 4.4);
}

void drawZorvMan(Canvas& c, const Tone& t) {
    fill(c, Path::polygon({{23, 46}, {77, 24}, {47, 57}}), t.primary());
    fill(c, Path::polygon({{47, 57}, {77, 24}, {57, 74}}), t.mid());
    // Runs along the edge the two wings share but stops nine tenths of the way, at (74, 27.3), so
    // the tip at (77, 24) stays joined.
    stroke(c, line(47, 57, 74, 27.3), t.cutout(1), 2.2);
    fill(c, roundedRect(21, 62, 16, 4.2, 2.1), t.accent());
    fill(c, roundedRect(27, 71, 12, 4.2, 2.1), t.accent());
}

void drawZorvTerm(Canvas& c, const Tone& t) {
    const Path window = roundedRect(21, 25, 58, 50, 11);
    fill(c, window, t.soft());
    stroke(c, window, t.stroke(), 1.6);
    stroke(c, Path::polyline({{33, 39}, {43, 48.5}, {33, 58}}), t.primary(), 5);
    fill(c, roundedRect(48, 55, 18, 5, 2.5), t.accent());
}

// Bars are 15 high with gaps of 4.5, and the marks sit on their middle lines: 23 + 7.5 = 30.5,
// then 50 and 69.5.
void drawZorvDB(Canvas& c, const Tone& t) {
    fill(c, roundedRect(24, 23, 52, 15, 5), t.primary());
    fill(c, roundedRect(24, 42.5, 52, 15, 5), t.mid());
    fill(c, roundedRect(24, 62, 52, 15, 5), t.primary());
    fill(c, circle(32, 30.5, 5), t.cutout(1));
    fill(c, circle(32, 50, 5), t.cutout(1));
    fill(c, roundedRect(44, 67.5, 24, 4, 2), t.onPrimaryAccent());
}

// The arcs are centred on -90 degrees and so open upwards from a point just above the upper unit.
// In both units lamp and slot share a middle line, 49.5 and 68.5.
void drawZorvServe(Canvas& c, const Tone& t) {
    stroke(c, arc(50, 38, 8, -135, -45), t.accent(), 3.6);
    stroke(c, arc(50, 38, 15, -135, -45), t.mid(), 3.2);
    fill(c, roundedRect(24, 42, 52, 15, 5), t.primary());
    fill(c, circle(32, 49.5, 5), t.onPrimaryAccent());
    fill(c, roundedRect(52, 47.8, 17, 3.4, 1.7), t.cutout(0.75));
    fill(c, roundedRect(24, 61, 52, 15, 5), t.mid());
    fill(c, circle(32, 68.5, 5), t.cutout(1));
    fill(c, roundedRect(52, 66.8, 17, 3.4, 1.7), t.cutout(0.65));
}

void drawZorvPass(Canvas& c, const Tone& t) {
    ZorvFlatDraw::splitShield(c, t);
    fill(c, circle(50, 44, 14), t.cutout(1));
    // Its top at y 46 lies inside the round cut-out, which reaches down to 51, so both merge into
    // one keyhole.
    fill(c, Path::polygon({{47, 46}, {53, 46}, {55.5, 64}, {44.5, 64}}), t.cutout(1));
    fill(c, circle(50, 44, 5), t.accent());
}

// The three faces meet at (50, 48) and reuse each other's corner points, so moving one corner
// means changing every face that names it.
void drawZorvContainer(Canvas& c, const Tone& t) {
    fill(c, Path::polygon({{50, 22}, {74, 35}, {50, 48}, {26, 35}}), t.primary());
    fill(c, Path::polygon({{26, 35}, {50, 48}, {50, 76}, {26, 63}}),
         glassOr(t, t.primaryAlpha(0.65), t.primaryAlpha(0.72)));
    fill(c, Path::polygon({{50, 48}, {74, 35}, {74, 63}, {50, 76}}),
         glassOr(t, t.primaryAlpha(0.38), t.accentAlpha(0.92)));
    Path slats = line(58, 50, 58, 66);
    // Starts 4.4 units higher than the first slat to follow the slant of the face, whose top edge
    // rises 13 over 24, or about 4.3 over the 8 units between them.
    slats.moveTo(66, 45.6).lineTo(66, 61.6);
    stroke(c, slats, t.cutout(0.65), 2.5);
}

void drawZorvDisk(Canvas& c, const Tone& t) {
    fill(c, roundedRect(22, 26, 56, 48, 9), t.primary());
    fill(c, Path::polygon({{50, 33}, {61, 45}, {39, 45}}), t.cutout(0.9));
    fill(c, roundedRect(39, 49, 22, 4, 2), t.cutout(0.75));
    fill(c, roundedRect(30, 62, 26, 5, 2.5), t.onPrimaryAccent());
    fill(c, circle(67, 64.5, 6), t.cutout(1));
}

// The nodes come last to cover the ends of trunk and branch; the branch stops at y 33, inside the
// accent node centred on 31.
void drawZorvGit(Canvas& c, const Tone& t) {
    stroke(c, line(38, 27, 38, 73), t.primary(), 5);
    Path branch;
    branch.moveTo(38, 61).curveTo(38, 47, 64, 50, 64, 33);
    stroke(c, branch, t.accent(), 5);
    const std::array<std::pair<ZorvEmblemPoint, Paint>, 3> nodes{
        {{{38, 27}, t.primary()}, {{38, 73}, t.primary()}, {{64, 31}, t.accent()}}};
    for (const auto& [centre, paint] : nodes) {
        fill(c, circle(centre.x, centre.y, 13), paint);
        // Cut inside the loop, right after its own disc, leaving a ring 3.75 units wide.
        fill(c, circle(centre.x, centre.y, 5.5), t.cutout(1));
    }
}

void drawZorvWall(Canvas& c, const Tone& t) {
    fill(c, shieldOutline(), t.primary());
    // The joints stop short of the shield's edge, so a rim holds the wall together in both tones.
    const Paint joint = t.cutout(1);
    stroke(c, line(31, 41, 69, 41), joint, 2.6);
    stroke(c, line(35, 58, 65, 58), joint, 2.6);
    stroke(c, line(50, 27, 50, 41), joint, 2.6);
    stroke(c, line(38, 41, 38, 58), joint, 2.6);
    stroke(c, line(62, 41, 62, 58), joint, 2.6);
    // Fills the middle brick with an even margin: the joints around it leave 39.3 to 60.7 across
    // and 42.3 to 56.7 down, 1.7 units more than this shape on each side.
    fill(c, roundedRect(41, 44, 18, 11, 1.6), glassOr(t, Paint::cutout(0.5), t.accent()));
}

// The base tucks under the screen from y 57; in white glass the halo trims it down to 64, two
// units below the screen's edge.
void drawZorvVM(Canvas& c, const Tone& t) {
    fill(c, roundedRect(28, 57, 44, 17, 6), t.mid());
    halo(c, t, roundedRect(20, 22, 60, 42, 9));
    fill(c, roundedRect(22, 24, 56, 38, 8), t.primary());
    fill(c, roundedRect(30, 31, 40, 24, 4.5), t.cutout(1));
    fill(c, circle(50, 43, 10), t.accent());
}

void drawZorvPhone(Canvas& c, const Tone& t) {
    fill(c, roundedRect(46, 22, 32, 44, 7), t.mid());
    // Cuts only the overlap with the rear device, which starts at x 46, while the front one ends
    // at 52 and its halo at 54.
    halo(c, t, roundedRect(22, 28, 32, 52, 9));
    fill(c, roundedRect(24, 30, 28, 48, 7), t.primary());
    fill(c, roundedRect(33.5, 35, 9, 3, 1.5), t.cutout(0.75));
    fill(c, circle(38, 47, 11), t.cutout(1));
    fill(c, circle(38, 47, 5), t.accent());
}

void drawZorvRescue(Canvas& c, const Tone& t) {
    stroke(c, ring(50, 50, 20), t.primary(), 10.5);
    const Paint band = glassOr(t, Paint::cutout(0.62), t.accent());
    for (const double middle : {-90.0, 0.0, 90.0, 180.0}) {
        // A little wider than the ring, 11 against 10.5, so the band covers both edges and leaves
        // no thin line of the ring's paint. Each spans 24 degrees, the first from -102 to -78.
        stroke(c, arc(50, 50, 20, middle - 12, middle + 12), band, 11);
    }
}

void drawZorvSMART(Canvas& c, const Tone& t) {
    fill(c, roundedRect(22, 25, 56, 50, 10), t.primary());
    stroke(c, ring(50, 45, 14), t.cutout(0.42), 3);
    // Painted over the fainter dial ring so that the trace stays the stronger line; it runs from
    // 29 to 71, evenly about the centre.
    stroke(c, Path::polyline({{29, 47}, {39, 47}, {43, 42}, {48, 56}, {53.5, 33}, {58, 47}, {71, 47}}), t.cutout(1),
           3.5);
    fill(c, roundedRect(30, 64, 22, 4.5, 2.25), t.onPrimaryAccent());
    fill(c, circle(67, 66.25, 6), t.cutout(1));
}

void drawZorvVPN(Canvas& c, const Tone& t) {
    ZorvFlatDraw::splitShield(c, t);
    // Placed over the finished shield, on its vertical axis: 39.5 to 60.5 across and 35 to 61
    // down.
    fill(c, diamond(50, 48, 10.5, 13), t.onPrimaryAccent());
}

void drawZorvBackup(Canvas& c, const Tone& t) {
    fill(c, shieldOutline(), t.primary());
    // The arrow head sits on the arc's end, pointing the way the arc turns (increasing angle).
    constexpr double cx = 50, cy = 49, radius = 13, end = 225;
    const auto tip = Path::pointOnCircle(cx, cy, radius, end);
    const double radians = end * std::numbers::pi / 180.0;
    // Unit vectors at the tip: one follows the circle clockwise, the other points outwards. At 225
    // degrees they are about (0.71, -0.71) and (-0.71, -0.71), with the tip near (40.8, 39.8).
    const ZorvEmblemPoint along{-std::sin(radians), std::cos(radians)};
    const ZorvEmblemPoint across{std::cos(radians), std::sin(radians)};
    Path clock = arc(cx, cy, radius, -50, end);
    // The barbs lie 5 units back from the tip and 4.5 to either side, at about (34.1, 40.2) and
    // (40.5, 46.5). Since they derive from the end angle, the head turns along when that changes.
    clock.moveTo(tip.x - 5 * along.x + 4.5 * across.x, tip.y - 5 * along.y + 4.5 * across.y)
        .lineTo(tip.x, tip.y)
        .lineTo(tip.x - 5 * along.x - 4.5 * across.x, tip.y - 5 * along.y - 4.5 * across.y);
    stroke(c, clock, t.cutout(0.92), 3.4);
    Path hands = line(cx, cy, cx, cy - 7.5);
    hands.moveTo(cx, cy).lineTo(cx + 5.5, cy + 3);
    stroke(c, hands, t.cutout(1), 3.4);
    fill(c, circle(cx, cy, 4.6), t.accent());
}

void drawZorvShield(Canvas& c, const Tone& t) {
    fill(c, shieldOutline(), t.primary());
    constexpr double cx = 50, cy = 49, radius = 14;
    stroke(c, arc(cx, cy, radius, 0, 270), t.cutout(0.95), 2.8);
    // Fills the quarter the first arc leaves open, from 270 to 360 degrees, with 8 degrees of
    // space at both ends.
    stroke(c, arc(cx, cy, radius, -82, -8), t.onPrimaryAccent(), 3.6);
    Path ticks;
    for (const double angle : {0.0, 90.0, 180.0, 270.0}) {
        const auto outer = Path::pointOnCircle(cx, cy, 9.5, angle);
        const auto inner = Path::pointOnCircle(cx, cy, 7, angle);
        ticks.moveTo(outer.x, outer.y).lineTo(inner.x, inner.y);
    }
    stroke(c, ticks, t.cutout(1), 2.5);
    // Points at -45 degrees, the middle of the accent arc; the hub painted next covers its inner
    // end.
    const auto needleEnd = Path::pointOnCircle(cx, cy, 10, -45);
    stroke(c, line(cx, cy, needleEnd.x, needleEnd.y), t.cutout(1), 3.2);
    fill(c, circle(cx, cy, 7), t.cutout(1));
    fill(c, circle(cx, cy, 3.4), glassOr(t, t.primary(), t.accent()));
}

using Routine = void (*)(Canvas&, const Tone&);

// Row order, rows 46 to 78.
constexpr std::array<Routine, 33> routines{
    drawZorvClean, drawZorvRAM,          drawZorvPulse,  drawZorvKill,       drawZorvVolt,      drawZorvDisplay,
    drawZorvInput, drawZorvAgentBrowser, drawZorvRemote, drawZorvLink,       drawZorvBeam,      drawZorvNet,
    drawZorvDNS,   drawZorvProxy,        drawZorvTor,    drawZorvDownloader, drawZorvTorrent,   drawZorvMan,
    drawZorvTerm,  drawZorvDB,           drawZorvServe,  drawZorvPass,       drawZorvContainer, drawZorvDisk,
    drawZorvGit,   drawZorvWall,         drawZorvVM,     drawZorvPhone,      drawZorvRescue,    drawZorvSMART,
    drawZorvVPN,   drawZorvBackup,       drawZorvShield,
};

} // namespace

// Refuses a row outside the range before drawing, which leaves the canvas untouched; true means
// the emblem has been painted.
bool draw(ZorvAppIdentity identity, ZorvEmblemCanvas& canvas, const ZorvEmblemTone& tone) {
    const std::size_t row = identity.row();
    // Both bounds are needed: below 46 the unsigned subtraction further down would wrap to a huge
    // index, and above 78 it would run past the table.
    if (row < 46 || row > 78) {
        return false;
    }
    // Shifts the row to a table position: 46 becomes 0 and 78 becomes 32, the last of 33 entries.
    // Reordering the table would give rows the wrong emblem.
    routines[row - 46](canvas, tone);
    return true;
}

} // namespace zorv::ZorvEmblemArtworkSystemNet
