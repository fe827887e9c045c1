/*
 * Draws the process views' symbols as vector shapes picked by name. paintProcessSymbol asks
 * shapeFor for a path; shapeFor looks the name up in a table and calls the drawing function found
 * there with a canvas and a line width. Each function returns one outline that is ready to be
 * filled, with lines already turned into areas, so a single colour and no pen are enough. Names
 * that are not in the table go on to the kit's glyph painter. processSymbolIcon runs the same
 * steps on a small pixmap.
 */
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessSymbols.hpp"

#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace zorv::app {

namespace {

// Points are given on a 0..1 square and placed in the box.
struct Canvas {
    QRectF box;
    // Fractions grow to the right and downwards. In a box at (4, 4) that is 24 by 24, at(0.5,
    // 0.04) is (16, 4.96).
    QPointF at(qreal x, qreal y) const { return {box.left() + x * box.width(), box.top() + y * box.height()}; }
    // Single lengths such as radii follow the width alone, while rect takes its height from the
    // box's height. The two agree only in a square box, so callers should pass one.
    qreal size(qreal fraction) const { return fraction * box.width(); }
    QRectF rect(qreal x, qreal y, qreal w, qreal h) const { return {at(x, y), QSizeF(size(w), box.height() * h)}; }
};

// Turns a line into the area it covers, which lets it be filled, merged and cut like any solid
// shape. The round caps reach half the width beyond each end point, so drawings keep their lines
// away from the edge of the box. Parts that overlap are joined with united and not put into one
// path, because a QPainterPath fills by the odd-even rule by default and the overlap would become
// a hole.
QPainterPath stroke(const QPainterPath& line, qreal width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

QPainterPath disc(const Canvas& c) {
    QPainterPath path;
    path.addEllipse(c.rect(0.04, 0.04, 0.92, 0.92));
    return path;
}

QPainterPath flame(const Canvas& c) {
    QPainterPath path;
    path.moveTo(c.at(0.5, 0.04));
    path.cubicTo(c.at(0.62, 0.28), c.at(0.86, 0.42), c.at(0.84, 0.66));
    path.cubicTo(c.at(0.82, 0.86), c.at(0.66, 0.96), c.at(0.5, 0.96));
    path.cubicTo(c.at(0.30, 0.96), c.at(0.16, 0.84), c.at(0.16, 0.64));
    path.cubicTo(c.at(0.16, 0.50), c.at(0.26, 0.40), c.at(0.34, 0.34));
    // This curve and the next cut the notch on the left: the outline dips to (0.46, 0.56), then
    // climbs back to the tip where it began.
    path.cubicTo(c.at(0.36, 0.46), c.at(0.40, 0.52), c.at(0.46, 0.56));
    path.cubicTo(c.at(0.44, 0.36), c.at(0.46, 0.18), c.at(0.5, 0.04));
    path.closeSubpath();
    return path;
}

// The outline mirrors itself about x = 0.5, which shieldLeftHalfFilled relies on when it cuts the
// shape there. Closing the path draws the upper left edge.
QPainterPath shield(const Canvas& c) {
    QPainterPath path;
    path.moveTo(c.at(0.5, 0.04));
    path.lineTo(c.at(0.86, 0.18));
    path.cubicTo(c.at(0.86, 0.58), c.at(0.74, 0.82), c.at(0.5, 0.96));
    path.cubicTo(c.at(0.26, 0.82), c.at(0.14, 0.58), c.at(0.14, 0.18));
    path.closeSubpath();
    return path;
}

QPainterPath clockwiseArrow(const Canvas& c, qreal line) {
    QPainterPath arc;
    const QRectF ring = c.rect(0.14, 0.14, 0.72, 0.72);
    arc.arcMoveTo(ring, 70);
    // Qt counts angles anticlockwise from three o'clock, so a negative sweep runs clockwise. From
    // 70 degrees, a sweep of -320 ends at -250, which is 110, and leaves a 40 degree gap at the
    // top.
    arc.arcTo(ring, 70, -320);
    QPainterPath head;
    // This is the arc's starting point worked out by hand: 0.36 is half of the ring's 0.72, and
    // the sine is subtracted because y grows downwards. It comes to about (0.623, 0.162), so a
    // change to the ring or the angle must be repeated here.
    const QPointF tip =
        c.at(0.5 + 0.36 * std::cos(qDegreesToRadians(70.0)), 0.5 - 0.36 * std::sin(qDegreesToRadians(70.0)));
    head.moveTo(tip + QPointF(-c.size(0.18), -c.size(0.12)));
    head.lineTo(tip);
    head.lineTo(tip + QPointF(-c.size(0.14), c.size(0.16)));
    return stroke(arc, line).united(stroke(head, line));
}

QPainterPath magnifier(const Canvas& c, qreal line) {
    QPainterPath path;
    path.addEllipse(c.rect(0.1, 0.1, 0.56, 0.56));
    // The handle starts just outside the ring's centre line, 0.31 from the middle against a radius
    // of 0.28, and the thickness of the two strokes closes the gap.
    path.moveTo(c.at(0.6, 0.6));
    path.lineTo(c.at(0.9, 0.9));
    return stroke(path, line);
}

QPainterPath snowflake(const Canvas& c, qreal line) {
    QPainterPath path;
    for (int i = 0; i < 3; ++i) {
        QTransform turn;
        // The points below are given relative to the centre: QTransform applies the rotation first
        // and this shift after it. Swapping the two calls would swing the spokes around the box's
        // origin instead.
        turn.translate(c.box.center().x(), c.box.center().y());
        turn.rotate(60.0 * i);
        const qreal r = c.size(0.44);
        path.moveTo(turn.map(QPointF(0, -r)));
        // Each line crosses the whole flake, so three turns of 60 degrees make six arms.
        path.lineTo(turn.map(QPointF(0, r)));
        for (const qreal end : {-1.0, 1.0}) {
            // A barb is a V whose point sits on the spoke at 0.55 of the radius and whose ends
            // open outwards at 0.78. The loop over -1 and 1 puts one on each end of the spoke.
            path.moveTo(turn.map(QPointF(-r * 0.25, end * r * 0.78)));
            path.lineTo(turn.map(QPointF(0, end * r * 0.55)));
            path.lineTo(turn.map(QPointF(r * 0.25, end * r * 0.78)));
        }
    }
    return stroke(path, line * 0.8);
}

QPainterPath power(const Canvas& c, qreal line) {
    QPainterPath ring;
    const QRectF box = c.rect(0.14, 0.16, 0.72, 0.72);
    ring.arcMoveTo(box, 60);
    ring.arcTo(box, 60, 300 - 60);
    ring.moveTo(c.at(0.5, 0.06));
    ring.lineTo(c.at(0.5, 0.48));
    return stroke(ring, line);
}

QPainterPath terminal(const Canvas& c, qreal line) {
    QPainterPath frame;
    frame.addRoundedRect(c.rect(0.06, 0.14, 0.88, 0.72), line, line);
    QPainterPath prompt;
    prompt.moveTo(c.at(0.24, 0.36));
    prompt.lineTo(c.at(0.40, 0.5));
    prompt.lineTo(c.at(0.24, 0.64));
    prompt.moveTo(c.at(0.48, 0.66));
    prompt.lineTo(c.at(0.72, 0.66));
    // The frame is stroked and not filled, or it would swallow the prompt in the same colour.
    return stroke(frame, line).united(stroke(prompt, line));
}

QPainterPath copies(const Canvas& c, qreal line) {
    QPainterPath back;
    back.addRoundedRect(c.rect(0.30, 0.08, 0.56, 0.64), line, line);
    QPainterPath front;
    front.addRoundedRect(c.rect(0.14, 0.28, 0.56, 0.64), line, line);
    // The front sheet's full area is cut from the back outline before the front outline is added,
    // so the back sheet seems to pass behind it. Cutting after the union would also remove the
    // inner half of the front's own line.
    return stroke(back, line).subtracted(front).united(stroke(front, line));
}

QPainterPath outArrow(const Canvas& c, qreal line, bool framed) {
    QPainterPath path;
    path.moveTo(c.at(0.36, 0.24));
    path.lineTo(c.at(0.76, 0.24));
    path.lineTo(c.at(0.76, 0.64));
    path.moveTo(c.at(0.76, 0.24));
    path.lineTo(c.at(0.24, 0.76));
    QPainterPath result = stroke(path, line);
    if (framed) {
        QPainterPath frame;
        frame.addRoundedRect(c.rect(0.06, 0.06, 0.88, 0.88), line * 1.5, line * 1.5);
        // The frame is a little thinner than the arrow, and its hollow middle leaves the arrow
        // visible.
        result = stroke(frame, line * 0.8).united(result);
    }
    return result;
}

QPainterPath turnLeftUp(const Canvas& c, qreal line) {
    QPainterPath path;
    path.moveTo(c.at(0.82, 0.9));
    path.lineTo(c.at(0.82, 0.62));
    path.quadTo(c.at(0.82, 0.44), c.at(0.64, 0.44));
    path.lineTo(c.at(0.3, 0.44));
    path.moveTo(c.at(0.3, 0.44));
    path.lineTo(c.at(0.3, 0.12));
    path.moveTo(c.at(0.14, 0.28));
    path.lineTo(c.at(0.3, 0.12));
    path.lineTo(c.at(0.46, 0.28));
    return stroke(path, line);
}

QPainterPath tortoise(const Canvas& c, qreal line) {
    QPainterPath shell;
    shell.moveTo(c.at(0.12, 0.66));
    shell.cubicTo(c.at(0.14, 0.22), c.at(0.74, 0.22), c.at(0.76, 0.66));
    shell.closeSubpath();
    QPainterPath head;
    head.addEllipse(c.rect(0.74, 0.42, 0.2, 0.2));
    QPainterPath legs;
    legs.moveTo(c.at(0.24, 0.66));
    legs.lineTo(c.at(0.22, 0.84));
    legs.moveTo(c.at(0.62, 0.66));
    legs.lineTo(c.at(0.64, 0.84));
    return shell.united(head).united(stroke(legs, line * 1.2));
}

QPainterPath hare(const Canvas& c, qreal line) {
    QPainterPath body;
    body.addEllipse(c.rect(0.08, 0.46, 0.6, 0.36));
    QPainterPath head;
    head.addEllipse(c.rect(0.56, 0.34, 0.3, 0.26));
    QPainterPath ears;
    // Both ears start inside the head, so they join it without a gap.
    ears.moveTo(c.at(0.70, 0.38));
    ears.lineTo(c.at(0.62, 0.08));
    ears.moveTo(c.at(0.76, 0.38));
    ears.lineTo(c.at(0.84, 0.10));
    QPainterPath feet;
    feet.moveTo(c.at(0.16, 0.8));
    feet.lineTo(c.at(0.06, 0.9));
    feet.moveTo(c.at(0.5, 0.8));
    feet.lineTo(c.at(0.6, 0.9));
    return body.united(head).united(stroke(ears, line * 1.1)).united(stroke(feet, line));
}

QPainterPath wrench(const Canvas& c, qreal line) {
    QPainterPath handle;
    handle.moveTo(c.at(0.24, 0.76));
    handle.lineTo(c.at(0.6, 0.40));
    QPainterPath jaw;
    jaw.addEllipse(c.rect(0.52, 0.08, 0.4, 0.4));
    QPainterPath notch;
    // The notch starts above the jaw, at 0.04 against 0.08, so the cut opens through the rim
    // instead of leaving a closed hole.
    notch.addRect(c.rect(0.70, 0.04, 0.16, 0.22));
    QPainterPath driver;
    driver.moveTo(c.at(0.16, 0.14));
    driver.lineTo(c.at(0.84, 0.86));
    return stroke(handle, line * 1.6).united(jaw.subtracted(notch)).united(stroke(driver, line * 0.9));
}

QPainterPath pause(const Canvas& c) {
    QPainterPath path;
    path.addRoundedRect(c.rect(0.22, 0.14, 0.2, 0.72), c.size(0.05), c.size(0.05));
    path.addRoundedRect(c.rect(0.58, 0.14, 0.2, 0.72), c.size(0.05), c.size(0.05));
    return path;
}

QPainterPath play(const Canvas& c) {
    QPainterPath path;
    path.moveTo(c.at(0.26, 0.12));
    path.lineTo(c.at(0.86, 0.5));
    path.lineTo(c.at(0.26, 0.88));
    path.closeSubpath();
    return path;
}

QPainterPath folder(const Canvas& c, qreal line) {
    QPainterPath path;
    path.moveTo(c.at(0.08, 0.8));
    path.lineTo(c.at(0.08, 0.22));
    path.lineTo(c.at(0.38, 0.22));
    path.lineTo(c.at(0.46, 0.32));
    path.lineTo(c.at(0.92, 0.32));
    path.lineTo(c.at(0.92, 0.8));
    path.closeSubpath();
    return stroke(path, line);
}

QPainterPath alignedLines(const Canvas& c, qreal line) {
    QPainterPath path;
    // The right ends differ so that the rows look like ragged text; there must be one end for each
    // pass of the loop.
    const qreal ends[] = {0.9, 0.66, 0.9, 0.54};
    for (int i = 0; i < 4; ++i) {
        const qreal y = 0.2 + 0.2 * i;
        path.moveTo(c.at(0.1, y));
        path.lineTo(c.at(ends[i], y));
    }
    return stroke(path, line);
}

QPainterPath clipboard(const Canvas& c, qreal line) {
    QPainterPath board;
    board.addRoundedRect(c.rect(0.16, 0.14, 0.68, 0.8), line, line);
    QPainterPath clip;
    clip.addRoundedRect(c.rect(0.34, 0.06, 0.32, 0.16), line * 0.6, line * 0.6);
    // The clip stays solid across the board's hollow outline, which sets it apart in one colour.
    return stroke(board, line).united(clip);
}

QPainterPath connectedPoints(const Canvas& c, qreal line) {
    QPainterPath links;
    links.moveTo(c.at(0.5, 0.2));
    links.lineTo(c.at(0.18, 0.78));
    links.moveTo(c.at(0.5, 0.2));
    links.lineTo(c.at(0.82, 0.78));
    QPainterPath points;
    // The discs are centred on the ends of the links and cover them.
    for (const QPointF& point : {c.at(0.5, 0.2), c.at(0.18, 0.78), c.at(0.82, 0.78)}) {
        points.addEllipse(point, c.size(0.15), c.size(0.15));
    }
    return stroke(links, line * 0.8).united(points);
}

QPainterPath pointerClick(const Canvas& c, qreal line) {
    QPainterPath arrow;
    arrow.moveTo(c.at(0.34, 0.3));
    arrow.lineTo(c.at(0.34, 0.92));
    arrow.lineTo(c.at(0.5, 0.76));
    arrow.lineTo(c.at(0.62, 0.98));
    arrow.lineTo(c.at(0.7, 0.94));
    arrow.lineTo(c.at(0.58, 0.72));
    arrow.lineTo(c.at(0.8, 0.72));
    arrow.closeSubpath();
    QPainterPath rays;
    rays.moveTo(c.at(0.34, 0.04));
    rays.lineTo(c.at(0.34, 0.16));
    rays.moveTo(c.at(0.1, 0.3));
    rays.lineTo(c.at(0.2, 0.3));
    rays.moveTo(c.at(0.14, 0.1));
    rays.lineTo(c.at(0.22, 0.18));
    rays.moveTo(c.at(0.54, 0.1));
    rays.lineTo(c.at(0.46, 0.18));
    return arrow.united(stroke(rays, line * 0.7));
}

// The circled forms are a disc with the inner symbol, at a little over half its size, cut out of it.
QPainterPath circled(const Canvas& c, const QPainterPath& inner) {
    // The transforms apply from last to first: the centre moves to the origin, the shape shrinks,
    // then it moves back. In a box from 0 to 100, the flame's tip at y = 4 lands at 50 - 46 * 0.55
    // = 24.7, well inside the disc that starts at 4. Without the two shifts the symbol would
    // shrink towards the origin.
    return disc(c).subtracted(QTransform()
                                  .translate(c.box.center().x(), c.box.center().y())
                                  .scale(0.55, 0.55)
                                  .translate(-c.box.center().x(), -c.box.center().y())
                                  .map(inner));
}

QPainterPath shieldLeftHalfFilled(const Canvas& c, qreal line) {
    QPainterPath left;
    left.addRect(c.rect(0, 0, 0.5, 1));
    // The outline is merged with the filled left half, so the right half stays hollow inside its
    // border.
    return stroke(shield(c), line).united(shield(c).intersected(left));
}

QPainterPath shieldSlash(const Canvas& c, qreal line) {
    QPainterPath slash;
    slash.moveTo(c.at(0.1, 0.1));
    slash.lineTo(c.at(0.9, 0.9));
    return stroke(shield(c), line).united(stroke(slash, line));
}

QPainterPath lockShield(const Canvas& c, qreal line) {
    QPainterPath lock;
    lock.addRoundedRect(c.rect(0.34, 0.46, 0.32, 0.24), line * 0.5, line * 0.5);
    QPainterPath shackle;
    shackle.addEllipse(c.rect(0.39, 0.30, 0.22, 0.26));
    // The lower part of the shackle's ring lies within the lock's body and vanishes in the union,
    // leaving an arch. Both are then cut out of the solid shield, so the background shows through
    // as the lock.
    return shield(c).subtracted(lock.united(stroke(shackle, line * 0.8)));
}

// Each drawing gets the canvas and the line width for the box.
struct NamedDrawing {
    std::string_view name;
    // This is a plain function pointer, so the table can hold functions and lambdas without
    // captures; the lambdas adapt drawings with other parameters.
    QPainterPath (*draw)(const Canvas& c, qreal line);
};

constexpr NamedDrawing drawings[] = {
    {"flame.fill", [](const Canvas& c, qreal) { return flame(c); }},
    {"flame.circle.fill", [](const Canvas& c, qreal) { return circled(c, flame(c)); }},
    {"power", power},
    {"pause.fill", [](const Canvas& c, qreal) { return pause(c); }},
    {"pause.circle.fill", [](const Canvas& c, qreal) { return circled(c, pause(c)); }},
    {"play.fill", [](const Canvas& c, qreal) { return play(c); }},
    {"play.circle.fill", [](const Canvas& c, qreal) { return circled(c, play(c)); }},
    {"arrow.clockwise", clockwiseArrow},
    {"arrow.clockwise.circle.fill",
     [](const Canvas& c, qreal line) { return circled(c, clockwiseArrow(c, line * 1.4)); }},
    {"tortoise.fill", tortoise},
    {"hare.fill", hare},
    {"wrench.and.screwdriver.fill", wrench},
    {"shield.lefthalf.filled", shieldLeftHalfFilled},
    {"shield.slash", shieldSlash},
    {"lock.shield.fill", lockShield},
    {"snowflake", snowflake},
    {"magnifyingglass", magnifier},
    {"terminal", terminal},
    {"doc.on.doc", copies},
    {"arrow.up.forward.square", [](const Canvas& c, qreal line) { return outArrow(c, line, true); }},
    {"arrow.up.right", [](const Canvas& c, qreal line) { return outArrow(c, line, false); }},
    {"folder", folder},
    {"text.alignleft", alignedLines},
    {"doc.on.clipboard", clipboard},
    {"point.3.connected.trianglepath.dotted", connectedPoints},
    {"cursorarrow.click.2", pointerClick},
    {"arrow.turn.left.up", turnLeftUp},
};

// A drawing for a symbol named by the process views, or none.
QPainterPath shapeFor(const QRectF& box, std::string_view name) {
    const auto* drawing = std::find_if(std::begin(drawings), std::end(drawings),
                                       [name](const NamedDrawing& entry) { return entry.name == name; });
    if (drawing == std::end(drawings)) {
        // The empty path tells paintProcessSymbol that there is no drawing under this name.
        return {};
    }
    // Lines take 11% of the box's width but at least 1, so that small symbols don't fade: a box of
    // 24 gives 2.64, while one of 8 would give 0.88 and gets 1.
    return drawing->draw(Canvas{box}, std::max<qreal>(1.0, box.width() * 0.11));
}

} // namespace

void paintProcessSymbol(QPainter& painter, const QRectF& box, std::string_view symbolName, const QColor& colour) {
    const QPainterPath shape = shapeFor(box, symbolName);
    if (shape.isEmpty()) {
        paintSymbolGlyph(painter, box, symbolName, colour);
        return;
    }
    // The caller's painter gets its pen, brush and hints back afterwards. Its transform and
    // opacity stay in force while drawing, which is how a scaled or faded button carries its
    // symbol along.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape already includes the thickness of its lines, and a pen would fatten it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(shape);
    painter.restore();
}

QIcon processSymbolIcon(std::string_view symbolName, const QColor& colour) {
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined contents, so it is cleared before the symbol is painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // A margin of 4 on each side centres the 24 pixel symbol in the 32 pixel pixmap.
    paintProcessSymbol(painter, QRectF(4, 4, 24, 24), symbolName, colour);
    // Painting has to be finished before the icon takes the pixmap.
    painter.end();
    return QIcon(pixmap);
}

} // namespace zorv::app
