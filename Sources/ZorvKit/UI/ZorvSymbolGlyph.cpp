/*
 * Paints a named symbol into a box in one colour. paintSymbolGlyph() first asks the icon theme for
 * a pixmap; without one it takes a vector path from the shared SymbolShapes cache, which builds it
 * with ownShape() or, for a name that has no drawing, placeholderShape(). The drawing helpers
 * place their points as fractions of the box and return paths meant to be filled, or open lines
 * that the caller turns into fillable outlines with stroked(). The cache is guarded by a lock and
 * stores shapes at the origin, so one entry serves every position of the same size.
 */
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include "ZorvKit/DesignData/ZorvSymbolTable.hpp"
#include "ZorvKit/UI/ZorvSymbolTheme.hpp"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace zorv {

namespace {

// Matches anywhere in the name, so a test for a short part also catches longer names; this is why
// the order of the tests in ownShape() and placeholderShape() matters.
bool has(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}

// Turns a line into the outline of its stroke. The glyph is painted with a brush and no pen, so an
// open line has to become an area first, and only areas can be united or cut out of each other.
QPainterPath stroked(const QPainterPath& line, qreal width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

// Maps fractions to a point, with 0,0 at the top left and 1,1 at the bottom right. In a box 20
// wide that starts at 10, an x of 0.25 gives 15.
QPointF at(const QRectF& box, qreal x, qreal y) {
    return {box.left() + x * box.width(), box.top() + y * box.height()};
}

QRectF inset(const QRectF& box, qreal x, qreal y) {
    return box.adjusted(box.width() * x, box.height() * y, -box.width() * x, -box.height() * y);
}

// Pulled in by half a line width so that a stroke along the edge ends at the box. With a box of 20
// and a line of 2.6 the circle is 17.4 across, and its stroke brings it to 20.
QPainterPath disc(const QRectF& box, qreal line) {
    QPainterPath path;
    path.addEllipse(box.adjusted(line / 2, line / 2, -line / 2, -line / 2));
    return path;
}

// An open line with no width of its own; the caller strokes it, thinner when it is cut out of a
// disc than when it stands alone.
QPainterPath checkLine(const QRectF& box) {
    QPainterPath check;
    check.moveTo(at(box, 0.22, 0.52));
    check.lineTo(at(box, 0.42, 0.72));
    check.lineTo(at(box, 0.78, 0.30));
    return check;
}

// The margin is the free share at both ends of each arm: 0.27 leaves arms that span 46 percent of
// the box.
QPainterPath plusLines(const QRectF& box, qreal margin) {
    QPainterPath plus;
    plus.moveTo(at(box, 0.5, margin));
    plus.lineTo(at(box, 0.5, 1 - margin));
    plus.moveTo(at(box, margin, 0.5));
    plus.lineTo(at(box, 1 - margin, 0.5));
    return plus;
}

QPainterPath pauseBars(const QRectF& box) {
    QPainterPath bars;
    bars.moveTo(at(box, 0.39, 0.32));
    bars.lineTo(at(box, 0.39, 0.68));
    bars.moveTo(at(box, 0.61, 0.32));
    bars.lineTo(at(box, 0.61, 0.68));
    return bars;
}

// A screen's outline with a bar of three app tiles along its bottom edge.
QPainterPath dockRectangle(const QRectF& box, qreal line) {
    QPainterPath frame;
    frame.addRoundedRect(inset(box, 0.06, 0.14), line, line);
    QPainterPath outline = stroked(frame, line * 0.9);
    QPainterPath tiles;
    // Each tile is 0.13 wide with a gap of 0.05: 0.26 to 0.39, 0.44 to 0.57 and 0.62 to 0.75.
    for (const qreal x : {0.26, 0.44, 0.62}) {
        tiles.addRoundedRect(QRectF(at(box, x, 0.6), at(box, x + 0.13, 0.74)), line * 0.3, line * 0.3);
    }
    return outline.united(tiles);
}

QPainterPath crossLines(const QRectF& box, qreal margin) {
    QPainterPath cross;
    cross.moveTo(at(box, margin, margin));
    cross.lineTo(at(box, 1 - margin, 1 - margin));
    cross.moveTo(at(box, 1 - margin, margin));
    cross.lineTo(at(box, margin, 1 - margin));
    return cross;
}

// A closed outline that is filled as it is, so it needs no line width.
QPainterPath bolt(const QRectF& box) {
    QPainterPath path;
    path.moveTo(at(box, 0.58, 0.05));
    path.lineTo(at(box, 0.22, 0.56));
    path.lineTo(at(box, 0.48, 0.56));
    path.lineTo(at(box, 0.40, 0.95));
    path.lineTo(at(box, 0.78, 0.42));
    path.lineTo(at(box, 0.52, 0.42));
    path.closeSubpath();
    return path;
}

// The rim, the narrow ellipse of the meridian and the equator are collected as bare lines and
// stroked together, which gives them one thickness.
QPainterPath globe(const QRectF& box, qreal line) {
    QPainterPath lines = disc(box, line);
    lines.addEllipse(QRectF(at(box, 0.32, 0.07), at(box, 0.68, 0.93)));
    lines.moveTo(at(box, 0.07, 0.5));
    lines.lineTo(at(box, 0.93, 0.5));
    return stroked(lines, line * 0.8);
}

QPainterPath sun(const QRectF& box, qreal line) {
    QPainterPath rays;
    for (int i = 0; i < 8; ++i) {
        // The last call acts on the points first: each is turned about the origin and then moved
        // to the centre of the box. At i = 2 the turn is 90 degrees, and the ray that pointed down
        // points left.
        QTransform turn;
        turn.translate(box.center().x(), box.center().y());
        turn.rotate(45.0 * i);
        rays.moveTo(turn.map(QPointF(0, box.height() * 0.34)));
        rays.lineTo(turn.map(QPointF(0, box.height() * 0.47)));
    }
    // The core ends at 0.22 of the box and the rays start at 0.34, which leaves a visible gap even
    // after the round caps are added.
    QPainterPath core;
    core.addEllipse(box.center(), box.width() * 0.22, box.height() * 0.22);
    return core.united(stroked(rays, line * 0.8));
}

// A chip: a rounded body with three pins on each side; the processor has a die in its middle.
QPainterPath chip(const QRectF& box, qreal line, bool withDie) {
    const QRectF body = inset(box, 0.22, 0.22);
    QPainterPath outline;
    outline.addRoundedRect(body, line, line);
    QPainterPath pins;
    // One step serves all four sides, as x for the top and bottom pins and as y for the left and
    // right ones. The inner ends at 0.2 and 0.8 reach into the stroke of the body, so pins and
    // body join.
    for (const qreal step : {0.36, 0.5, 0.64}) {
        pins.moveTo(at(box, step, 0.06));
        pins.lineTo(at(box, step, 0.2));
        pins.moveTo(at(box, step, 0.8));
        pins.lineTo(at(box, step, 0.94));
        pins.moveTo(at(box, 0.06, step));
        pins.lineTo(at(box, 0.2, step));
        pins.moveTo(at(box, 0.8, step));
        pins.lineTo(at(box, 0.94, step));
    }
    QPainterPath shape = stroked(outline, line).united(stroked(pins, line * 0.7));
    if (withDie) {
        QPainterPath die;
        die.addRect(inset(box, 0.4, 0.4));
        shape = shape.united(die);
    }
    return shape;
}

QPainterPath snowflake(const QRectF& box, qreal line) {
    QPainterPath arms;
    const QPointF centre = box.center();
    const qreal reach = box.width() * 0.44;
    // Each of the six arms is a spoke from the centre plus a V whose tip sits on the spoke at 0.56
    // of the reach and whose ends open outwards at 0.82.
    for (int i = 0; i < 6; ++i) {
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(60.0 * i);
        arms.moveTo(turn.map(QPointF(0, 0)));
        arms.lineTo(turn.map(QPointF(0, -reach)));
        arms.moveTo(turn.map(QPointF(-reach * 0.28, -reach * 0.82)));
        arms.lineTo(turn.map(QPointF(0, -reach * 0.56)));
        arms.lineTo(turn.map(QPointF(reach * 0.28, -reach * 0.82)));
    }
    return stroked(arms, line * 0.75);
}

// The bulb's top at 0.58 overlaps the stem's end at 0.7, and the level runs down into the bulb, so
// the union is one connected shape with the upper stem left hollow.
QPainterPath thermometer(const QRectF& box, qreal line) {
    QPainterPath stem;
    stem.addRoundedRect(QRectF(at(box, 0.4, 0.06), at(box, 0.6, 0.7)), box.width() * 0.1, box.width() * 0.1);
    QPainterPath bulb;
    bulb.addEllipse(at(box, 0.5, 0.76), box.width() * 0.18, box.height() * 0.18);
    QPainterPath level;
    level.addRect(QRectF(at(box, 0.46, 0.4), at(box, 0.54, 0.7)));
    return stroked(stem, line * 0.8).united(bulb).united(level);
}

// Runs clockwise from the tip: down the right side, round the bottom, up the left side and through
// the notch back to the tip. The last curve must end where the first began.
QPainterPath flame(const QRectF& box) {
    QPainterPath path;
    path.moveTo(at(box, 0.52, 0.04));
    path.cubicTo(at(box, 0.60, 0.28), at(box, 0.84, 0.42), at(box, 0.82, 0.66));
    path.cubicTo(at(box, 0.80, 0.86), at(box, 0.66, 0.96), at(box, 0.50, 0.96));
    path.cubicTo(at(box, 0.32, 0.96), at(box, 0.18, 0.84), at(box, 0.18, 0.66));
    path.cubicTo(at(box, 0.18, 0.50), at(box, 0.28, 0.42), at(box, 0.34, 0.32));
    path.cubicTo(at(box, 0.38, 0.44), at(box, 0.42, 0.48), at(box, 0.46, 0.50));
    path.cubicTo(at(box, 0.44, 0.32), at(box, 0.48, 0.16), at(box, 0.52, 0.04));
    path.closeSubpath();
    return path;
}

QPainterPath barChart(const QRectF& box, qreal line) {
    QPainterPath bars;
    const qreal width = box.width() * 0.18;
    const qreal heights[] = {0.4, 0.62, 0.84};
    for (int i = 0; i < 3; ++i) {
        // Bars start at 0.14, 0.41 and 0.68 and stand on a common base at 0.9, so their tops lie
        // at 0.5, 0.28 and 0.06.
        const qreal left = 0.14 + i * 0.27;
        bars.addRoundedRect(QRectF(at(box, left, 0.9 - heights[i]), QSizeF(width, box.height() * heights[i])),
                            line * 0.4, line * 0.4);
    }
    return bars;
}

QPainterPath pieChart(const QRectF& box, qreal line) {
    const QRectF round = inset(box, 0.08, 0.08);
    QPainterPath most;
    most.moveTo(round.center());
    // Qt measures arc angles in degrees anticlockwise from three o'clock. Starting at 90 and
    // sweeping 270 covers everything but the top right quarter, which the slice fills from 0 to
    // 90.
    most.arcTo(round, 90, 270);
    most.closeSubpath();
    QPainterPath slice;
    // Moves the slice right and up, since y grows downwards. With a box of 20 the line is 2.6 and
    // the shift 1.56 each way.
    const QPointF lift(line * 0.6, -line * 0.6);
    slice.moveTo(round.center() + lift);
    slice.arcTo(round.translated(lift), 0, 90);
    slice.closeSubpath();
    return most.united(slice);
}

QPainterPath tag(const QRectF& box, qreal line) {
    QPainterPath shape;
    shape.moveTo(at(box, 0.08, 0.12));
    shape.lineTo(at(box, 0.5, 0.12));
    shape.lineTo(at(box, 0.92, 0.54));
    shape.lineTo(at(box, 0.54, 0.92));
    shape.lineTo(at(box, 0.08, 0.46));
    shape.closeSubpath();
    // The body is only an outline, so its inside is already clear and the hole is shown as a
    // filled dot.
    QPainterPath hole;
    hole.addEllipse(at(box, 0.3, 0.34), line * 0.8, line * 0.8);
    return stroked(shape, line).united(hole);
}

// An open line, stroked by the caller; it is used both as a trace of its own and as a cut in a
// card.
QPainterPath heartbeat(const QRectF& box) {
    QPainterPath trace;
    trace.moveTo(at(box, 0.06, 0.55));
    trace.lineTo(at(box, 0.3, 0.55));
    trace.lineTo(at(box, 0.4, 0.25));
    trace.lineTo(at(box, 0.55, 0.8));
    trace.lineTo(at(box, 0.65, 0.45));
    trace.lineTo(at(box, 0.72, 0.55));
    trace.lineTo(at(box, 0.94, 0.55));
    return trace;
}

QPainterPath ladybug(const QRectF& box, qreal line) {
    QPainterPath body;
    body.addEllipse(QRectF(at(box, 0.18, 0.28), at(box, 0.82, 0.94)));
    QPainterPath head;
    head.addEllipse(at(box, 0.5, 0.22), box.width() * 0.14, box.height() * 0.12);
    QPainterPath seam;
    seam.moveTo(at(box, 0.5, 0.3));
    seam.lineTo(at(box, 0.5, 0.94));
    QPainterPath spots;
    for (const QPointF spot : {QPointF(0.35, 0.5), QPointF(0.65, 0.5), QPointF(0.33, 0.74), QPointF(0.67, 0.74)}) {
        spots.addEllipse(at(box, spot.x(), spot.y()), line * 0.6, line * 0.6);
    }
    // The seam and spots are cut out after head and body are joined, so whatever lies behind the
    // glyph shows through them.
    return body.united(head).subtracted(stroked(seam, line * 0.6)).subtracted(spots);
}

QPainterPath lightbulb(const QRectF& box, qreal line) {
    QPainterPath glass;
    glass.addEllipse(QRectF(at(box, 0.22, 0.04), at(box, 0.78, 0.62)));
    QPainterPath neck;
    neck.addRoundedRect(QRectF(at(box, 0.36, 0.5), at(box, 0.64, 0.76)), line * 0.4, line * 0.4);
    // The two short lines stay below the neck, which ends at 0.76, so a narrow gap sets the base
    // apart from the glass.
    QPainterPath base;
    base.moveTo(at(box, 0.38, 0.84));
    base.lineTo(at(box, 0.62, 0.84));
    base.moveTo(at(box, 0.42, 0.94));
    base.lineTo(at(box, 0.58, 0.94));
    return glass.united(neck).united(stroked(base, line * 0.8));
}

// Our own picture of the symbol, filled with the colour; empty for a name we have none for.
QPainterPath ownShape(const QRectF& box, std::string_view name) {
    // Stroke widths derive from the box width, so a symbol keeps its proportions at each size.
    const qreal line = box.width() * 0.13;
    // Used by the check and cross names to choose between a mark cut out of a disc and a bare
    // mark. A name such as checkmark.circle, without the fill, gets the bare mark.
    const bool filledCircle = has(name, "circle.fill") || has(name, "seal.fill") || has(name, "octagon.fill");
    if (name == "circle") {
        return stroked(disc(box, line), line);
    }
    if (name == "circle.fill" || name == "seal.fill" || name == "octagon.fill") {
        return disc(box, line);
    }
    if (has(name, "checkmark")) {
        return filledCircle ? disc(box, line).subtracted(stroked(checkLine(box), line * 1.1))
                            : stroked(checkLine(box), line * 1.3);
    }
    if (name == "plus.circle.fill") {
        return disc(box, line).subtracted(stroked(plusLines(box, 0.27), line * 1.1));
    }
    if (name == "pause.circle.fill") {
        return disc(box, line).subtracted(stroked(pauseBars(box), line * 1.2));
    }
    if (name == "dock.rectangle") {
        return dockRectangle(box, line);
    }
    if (has(name, "xmark")) {
        return filledCircle ? disc(box, line).subtracted(stroked(crossLines(box, 0.33), line * 1.1))
                            : stroked(crossLines(box, 0.2), line * 1.3);
    }
    // Any circle in the name gives the cut-out form here, filled or not, and the bolt is inset so
    // that it stays inside the disc.
    if (has(name, "bolt")) {
        return has(name, "circle") ? disc(box, line).subtracted(bolt(inset(box, 0.2, 0.18))) : bolt(box);
    }
    if (has(name, "flame")) {
        return has(name, "circle") ? disc(box, line).subtracted(flame(inset(box, 0.22, 0.2))) : flame(box);
    }
    if (name == "globe") {
        return globe(box, line);
    }
    if (has(name, "sun")) {
        return sun(box, line);
    }
    // Both names share one drawing; only cpu gets the die in the middle.
    if (name == "cpu" || has(name, "memorychip")) {
        return chip(box, line, name == "cpu");
    }
    if (name == "snowflake") {
        return snowflake(box, line);
    }
    if (has(name, "thermometer")) {
        return thermometer(box, line);
    }
    if (has(name, "chart.bar")) {
        return barChart(box, line);
    }
    if (has(name, "chart.pie")) {
        return pieChart(box, line);
    }
    if (name == "tag" || name == "tag.fill") {
        return tag(box, line);
    }
    if (has(name, "waveform.path")) {
        if (has(name, "rectangle")) {
            QPainterPath card;
            card.addRoundedRect(inset(box, 0.04, 0.14), line, line);
            return card.subtracted(stroked(heartbeat(inset(box, 0.1, 0.2)), line * 0.8));
        }
        return stroked(heartbeat(box), line * 0.9);
    }
    if (has(name, "ladybug")) {
        return ladybug(box, line);
    }
    if (has(name, "lightbulb")) {
        return lightbulb(box, line);
    }
    // The empty path is the signal for no drawing: SymbolShapes turns to the placeholder and
    // zorvHasOwnSymbolDrawing() answers false.
    return {};
}

// What stands in for a name we have no picture of: an outline of the object's kind, or a ring.
QPainterPath placeholderShape(const QRectF& box, std::string_view name) {
    const qreal line = box.width() * 0.13;
    // Tested before the ring below, so a name with both an arrow and a doc in it gets the frame.
    if (has(name, "folder") || has(name, "doc") || has(name, "externaldrive") || has(name, "rectangle") ||
        has(name, "photo") || has(name, "square") || has(name, "trash") || has(name, "bubble")) {
        QPainterPath frame;
        frame.addRoundedRect(inset(box, 0.1, 0.22), line, line);
        return stroked(frame, line);
    }
    if (has(name, "arrow") || has(name, "clock") || has(name, "scope") || has(name, "safari") || has(name, "plus")) {
        QPainterPath dot;
        dot.addEllipse(box.center(), line, line);
        return stroked(disc(box, line), line).united(dot);
    }
    // The last resort is a plain filled dot half as wide as the box, so a box with an area always
    // gets something to paint.
    QPainterPath dot;
    dot.addEllipse(box.center(), box.width() * 0.25, box.height() * 0.25);
    return dot;
}

// The picture of a symbol at a size, drawn at the origin. Outlines cut out of discs and united with
// strokes are costly to work out, and a screen paints the same few symbols at the same sizes at every
// refresh: each picture is worked out once and moved where it is painted.
class SymbolShapes {
public:
    QPainterPath at(const QRectF& box, std::string_view name) {
        // The position is left out of the key. Sizes are compared exactly, so boxes that differ by
        // a fraction of a unit get entries of their own.
        const Key key{std::string(name), box.width(), box.height()};
        QPainterPath shape;
        {
            // The path is copied out while the lock is held, because another thread may clear the
            // table right after.
            std::lock_guard guard(lock_);
            if (auto found = shapes_.find(key); found != shapes_.end()) {
                shape = found->second;
            }
        }
        // Stored shapes are not empty, so an empty one here means the key was not found. The
        // drawing is worked out without the lock: two threads may both build the same shape, and
        // emplace() then keeps the first while each returns its own equal copy.
        if (shape.isEmpty()) {
            const QRectF origin(0, 0, box.width(), box.height());
            shape = ownShape(origin, name);
            if (shape.isEmpty()) {
                shape = placeholderShape(origin, name);
            }
            std::lock_guard guard(lock_);
            // Checked before the insert, so the table holds at most 512 entries.
            if (shapes_.size() >= maxShapes) {
                shapes_.clear(); // a few dozen in use: a full table holds sizes no longer asked for
            }
            shapes_.emplace(key, shape);
        }
        return shape.translated(box.topLeft());
    }

private:
    using Key = std::tuple<std::string, qreal, qreal>;
    static constexpr std::size_t maxShapes = 512;
    std::mutex lock_; // guards shapes_
    std::map<Key, QPainterPath> shapes_;
};

// Built at the first call, which C++ makes safe between threads, and shared by all painting from
// then on.
SymbolShapes& symbolShapes() {
    static SymbolShapes shapes;
    return shapes;
}

// The device pixels one side of `box` covers, through the painter's scale and the device's ratio.
int devicePixels(const QPainter& painter, const QRectF& box) {
    const QTransform& transform = painter.worldTransform();
    // The length of the transformed x unit vector gives the scale even when the painter is
    // rotated; the floor keeps a collapsed transform from giving zero. A box of 16 by 20 at scale
    // 1.5 on a device with ratio 2 comes to 48 pixels.
    const qreal scale = std::max(std::hypot(transform.m11(), transform.m12()), 1e-3);
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    return static_cast<int>(std::ceil(std::min(box.width(), box.height()) * scale * ratio));
}

} // namespace

void paintSymbolGlyph(QPainter& painter, const QRectF& box, std::string_view symbolName, const QColor& colour) {
    // A box without area would give empty paths, which the cache could not tell from a miss.
    if (box.isEmpty()) {
        return;
    }
    // Hints, pen and brush are changed below, and the matching restore() hands the painter back as
    // the caller had it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Asked for in device pixels rather than box units, so the icon stays sharp on scaled screens.
    const QPixmap themed = zorvThemedSymbolPixmap(symbolName, devicePixels(painter, box), colour);
    if (!themed.isNull()) {
        // A themed icon is drawn as a centred square: in a box of 30 by 20 it is 20 wide and
        // starts 5 from the left. The vector shapes instead stretch with the whole box.
        const qreal side = std::min(box.width(), box.height());
        painter.drawPixmap(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), themed,
                           QRectF(themed.rect()));
    } else {
        const QPainterPath shape = symbolShapes().at(box, symbolName);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(shape);
    }
    painter.restore();
}

// The name alone decides whether there is a drawing, so the size of the box only has to be
// non-zero.
bool zorvHasOwnSymbolDrawing(std::string_view symbolName) {
    return !ownShape(QRectF(0, 0, 32, 32), symbolName).isEmpty();
}

// True for a theme icon that has a file path or for a drawing of our own. The placeholder does not
// count: paintSymbolGlyph() still paints one for a name that gets false here.
bool zorvIsSymbolDrawable(std::string_view symbolName) {
    const auto iconName = zorvThemeIconName(symbolName);
    return (iconName && !zorvSymbolIconPath(*iconName).isEmpty()) || zorvHasOwnSymbolDrawing(symbolName);
}

} // namespace zorv
