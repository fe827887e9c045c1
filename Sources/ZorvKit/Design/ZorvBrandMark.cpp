/*
 * Shows either an app's emblem, as a child widget made by a replaceable factory, or the suite
 * mark, painted as vector polygons by the widget itself. Construction and a change of size or
 * style all go through rebuild, which decides what to show and replaces the child. The result is
 * kept in emblem_, and paintEvent reads it to know whether the widget has to paint.
 */
#include "ZorvKit/Design/ZorvBrandMark.hpp"

#include "ZorvKit/Design/Emblems/ZorvAppEmblem.hpp"
#include "ZorvKit/Design/ZorvBrandMarkGeometry.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace zorv {

namespace {

// Built on first use and returned by reference, so setEmblemViewFactory can assign to it. Marks
// that already exist keep their view until their next rebuild.
ZorvBrandMark::EmblemViewFactory& emblemViewFactory() {
    static ZorvBrandMark::EmblemViewFactory factory = [](ZorvAppIdentity identity, qreal size,
                                                         QWidget* parent) -> QWidget* {
        return new ZorvAppEmblem(identity, size, false, parent);
    };
    return factory;
}

// Rounds up so a fractional mark is not cut off: 20.5 gives 21, and a negative size gives 0.
int sideOf(qreal size) {
    return std::max(0, static_cast<int>(std::ceil(size)));
}

// The mark's square, centred in whatever room the mark was given.
QRect centredSquare(const QRect& room, qreal size) {
    // A room smaller than the side gives a negative margin, so the square sticks out on both
    // sides.
    const int side = sideOf(size);
    return QRect(room.x() + (room.width() - side) / 2, room.y() + (room.height() - side) / 2, side, side);
}

} // namespace

QPainterPath quorlMarkPiece(std::size_t piece, const QSizeF& canvas) {
    // Each axis has its own scale: on a canvas 32 wide sx is 0.5 and a corner at x 31.95 lands at
    // 15.975. An index past the last piece makes at() throw.
    const qreal sx = canvas.width() / ZorvBrandMarkGeometry::viewBoxSize;
    const qreal sy = canvas.height() / ZorvBrandMarkGeometry::viewBoxSize;
    const auto& corners = ZorvBrandMarkGeometry::allPieces.at(piece);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(corners[0].x * sx, corners[0].y * sy);
    for (std::size_t i = 1; i < corners.size(); ++i) {
        path.lineTo(corners[i].x * sx, corners[i].y * sy);
    }
    path.closeSubpath();
    return path;
}

void quorlVectorMark(QPainter& painter, const QSizeF& canvas) {
    const qreal w = canvas.width(), h = canvas.height();
    QLinearGradient base(QPointF(0, 0), QPointF(w, h));
    base.setColorAt(0.0, QColor(255, 255, 255));
    base.setColorAt(0.55, QColor(238, 241, 246));
    base.setColorAt(1.0, QColor(195, 202, 216));
    // Clear outside 0.3 to 0.7: the band is the only part of the sheen that shows.
    QLinearGradient sheen(QPointF(0, h), QPointF(w, 0));
    sheen.setColorAt(0.3, QColor::fromRgbF(1, 1, 1, 0));
    sheen.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.55f));
    sheen.setColorAt(0.7, QColor::fromRgbF(1, 1, 1, 0));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (std::size_t piece = 0; piece < ZorvBrandMarkGeometry::allPieces.size(); ++piece) {
        const QPainterPath path = quorlMarkPiece(piece, canvas);
        painter.fillPath(path, base);
        painter.fillPath(path, sheen);
    }
    painter.restore();
}

ZorvBrandMark::ZorvBrandMark(qreal size, ZorvBrandMarkStyle style, QWidget* parent)
    : QWidget(parent), size_(size), style_(style) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
    rebuild();
}

void ZorvBrandMark::setMarkSize(qreal size) {
    size_ = size;
    updateGeometry();
    resize(sizeHint());
    rebuild();
}

void ZorvBrandMark::setBrandStyle(const ZorvBrandMarkStyle& style) {
    style_ = style;
    rebuild();
}

// The running app is an argument, so the choice depends on nothing else. For currentApp without a
// running app the result is empty, which means the suite mark.
std::optional<ZorvAppIdentity> ZorvBrandMark::shownEmblem(const ZorvBrandMarkStyle& style,
                                                          std::optional<ZorvAppIdentity> runningApp) {
    switch (style.kind()) {
    case ZorvBrandMarkStyle::Kind::app:
        return style.identity();
    case ZorvBrandMarkStyle::Kind::currentApp:
        return runningApp;
    case ZorvBrandMarkStyle::Kind::quorlSuite:
        break;
    }
    return std::nullopt;
}

void ZorvBrandMark::setEmblemViewFactory(EmblemViewFactory factory) {
    emblemViewFactory() = std::move(factory);
}

QSize ZorvBrandMark::sizeHint() const {
    return QSize(sideOf(size_), sideOf(size_));
}

void ZorvBrandMark::rebuild() {
    const std::optional<ZorvAppIdentity> runningApp =
        style_.kind() == ZorvBrandMarkStyle::Kind::currentApp ? ZorvAppIdentity::current() : std::nullopt;
    emblem_ = shownEmblem(style_, runningApp);
    // Deleting the old view clears the QPointer, so emblemView_ stays null when no new view is
    // made.
    delete emblemView_.data();
    if (emblem_ && emblemViewFactory()) {
        emblemView_ = emblemViewFactory()(*emblem_, size_, this);
        if (emblemView_) {
            emblemView_->setGeometry(centredSquare(rect(), size_));
            // A child added to a parent that is already visible stays hidden until it is shown.
            emblemView_->show();
        }
    }
    update();
}

void ZorvBrandMark::resizeEvent(QResizeEvent*) {
    if (emblemView_) {
        emblemView_->setGeometry(centredSquare(rect(), size_));
    }
}

void ZorvBrandMark::paintEvent(QPaintEvent*) {
    if (emblem_) {
        return; // the emblem view draws itself
    }
    QPainter painter(this);
    // Centres by the exact size, not the rounded side: a mark of 20.5 in a widget of 21 moves by
    // 0.25.
    painter.translate((width() - size_) / 2, (height() - size_) / 2);
    quorlVectorMark(painter, QSizeF(size_, size_));
}

} // namespace zorv
