/*
 * Paints a capsule track and, over it, a gradient capsule whose length is asked from a callback at
 * each paint. No fraction is stored here, so a changed value becomes visible only with the next
 * repaint. The layout direction decides which edge the fill grows from.
 */
#include "ZorvKit/UI/ZorvProgressTrack.hpp"

#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace zorv {

ZorvProgressTrack::ZorvProgressTrack(qreal height, ZorvColor trackColour, ZorvColor leadingColour,
                                     ZorvColor trailingColour, FillWidth fillWidth, QWidget* parent)
    : QWidget(parent), height_(static_cast<int>(std::ceil(height))), trackColour_(trackColour),
      leadingColour_(leadingColour), trailingColour_(trailingColour), fillWidth_(std::move(fillWidth)) {
    // The height is rounded up to whole pixels and fixed, while the width follows the layout.
    setFixedHeight(height_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ZorvProgressTrack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), height());
    painter.fillPath(ZorvGlassShape::capsule(track), toQColor(trackColour_));
    // An empty callback counts as 0 and leaves the bare track; the negated test below also stops a
    // width that is not a number.
    const double fill = fillWidth_ ? fillWidth_(track.width()) : 0;
    if (!(fill > 0)) {
        return;
    }
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Right to left, a fill of 50 on a track of 200 starts at x 150 and ends at the right edge.
    const QRectF bar(rightToLeft ? track.width() - fill : 0, 0, fill, track.height());
    // The gradient spans the fill, not the track, so the trailing colour is reached at the fill's
    // end however short it is.
    QLinearGradient gradient(rightToLeft ? bar.topRight() : bar.topLeft(),
                             rightToLeft ? bar.topLeft() : bar.topRight());
    gradient.setColorAt(0, toQColor(leadingColour_));
    gradient.setColorAt(1, toQColor(trailingColour_));
    painter.fillPath(ZorvGlassShape::capsule(bar), gradient);
}

} // namespace zorv
