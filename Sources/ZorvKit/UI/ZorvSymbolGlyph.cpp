#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace zorv {

namespace {

bool has(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}

QPainterPath stroked(const QPainterPath& line, qreal width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

QPointF at(const QRectF& box, qreal x, qreal y) {
    return {box.left() + x * box.width(), box.top() + y * box.height()};
}

QPainterPath checkLine(const QRectF& box) {
    QPainterPath check;
    check.moveTo(at(box, 0.22, 0.52));
    check.lineTo(at(box, 0.42, 0.72));
    check.lineTo(at(box, 0.78, 0.30));
    return check;
}

QPainterPath crossLines(const QRectF& box, qreal inset) {
    QPainterPath cross;
    cross.moveTo(at(box, inset, inset));
    cross.lineTo(at(box, 1 - inset, 1 - inset));
    cross.moveTo(at(box, 1 - inset, inset));
    cross.lineTo(at(box, inset, 1 - inset));
    return cross;
}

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

// The symbol's shape, filled with the colour; none for a name drawn as a dot.
QPainterPath shapeFor(const QRectF& box, std::string_view name) {
    const qreal line = box.width() * 0.13;
    QPainterPath disc;
    disc.addEllipse(box.adjusted(line / 2, line / 2, -line / 2, -line / 2));
    const bool filledCircle = has(name, "circle.fill") || has(name, "seal.fill") || has(name, "octagon.fill");
    if (name == "circle") {
        return stroked(disc, line);
    }
    if (has(name, "checkmark")) {
        return filledCircle ? disc.subtracted(stroked(checkLine(box), line * 1.1))
                            : stroked(checkLine(box), line * 1.3);
    }
    if (has(name, "xmark")) {
        return filledCircle ? disc.subtracted(stroked(crossLines(box, 0.33), line * 1.1))
                            : stroked(crossLines(box, 0.2), line * 1.3);
    }
    if (has(name, "bolt")) {
        return has(name, "circle") ? disc.subtracted(bolt(box.adjusted(box.width() * 0.2, box.height() * 0.18,
                                                                       -box.width() * 0.2, -box.height() * 0.18)))
                                   : bolt(box);
    }
    if (name == "globe") {
        QPainterPath lines = disc;
        lines.addEllipse(QRectF(at(box, 0.32, 0.07), at(box, 0.68, 0.93)));
        lines.moveTo(at(box, 0.07, 0.5));
        lines.lineTo(at(box, 0.93, 0.5));
        return stroked(lines, line * 0.8);
    }
    if (has(name, "sun")) {
        QPainterPath rays;
        for (int i = 0; i < 8; ++i) {
            QTransform turn;
            turn.translate(box.center().x(), box.center().y());
            turn.rotate(45.0 * i);
            rays.moveTo(turn.map(QPointF(0, box.height() * 0.34)));
            rays.lineTo(turn.map(QPointF(0, box.height() * 0.47)));
        }
        QPainterPath core;
        core.addEllipse(box.center(), box.width() * 0.22, box.height() * 0.22);
        return core.united(stroked(rays, line * 0.8));
    }
    if (has(name, "folder") || has(name, "doc") || has(name, "externaldrive") || has(name, "rectangle") ||
        has(name, "photo") || has(name, "memorychip") || has(name, "square") || has(name, "tag") ||
        has(name, "trash") || has(name, "chart") || has(name, "bubble")) {
        QPainterPath frame;
        frame.addRoundedRect(
            box.adjusted(box.width() * 0.1, box.height() * 0.22, -box.width() * 0.1, -box.height() * 0.22), line, line);
        return stroked(frame, line);
    }
    if (has(name, "arrow") || has(name, "clock") || has(name, "scope") || has(name, "thermometer") ||
        has(name, "safari") || has(name, "plus")) {
        return stroked(disc, line).united([&] {
            QPainterPath dot;
            dot.addEllipse(box.center(), line, line);
            return dot;
        }());
    }
    return {};
}

} // namespace

void paintSymbolGlyph(QPainter& painter, const QRectF& box, std::string_view symbolName, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    QPainterPath shape = shapeFor(box, symbolName);
    if (shape.isEmpty()) {
        shape.addEllipse(box.center(), box.width() * 0.25, box.height() * 0.25);
    }
    painter.drawPath(shape);
    painter.restore();
}

} // namespace zorv
