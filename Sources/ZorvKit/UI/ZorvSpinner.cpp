/*
 * Draws a faint ring with a brighter arc over it and turns the arc with a timer. Each tick moves
 * `angle_` and asks for a repaint, which reads it. The timer runs only between the show and hide
 * events, so a hidden spinner causes no wake-ups and resumes at its last angle.
 */
#include "ZorvKit/UI/ZorvSpinner.hpp"

#include "ZorvKit/Design/ZorvQtColor.hpp"

#include <QPainter>
#include <cmath>

namespace zorv {

ZorvSpinner::ZorvSpinner(qreal size, ZorvColor colour, QWidget* parent)
    : QWidget(parent), size_(static_cast<int>(std::ceil(size))), colour_(colour) {
    setFixedSize(size_, size_);
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 50 ms make one turn in about 600 ms; the remainder keeps
        // the angle below 360.
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void ZorvSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal line = std::max<qreal>(1.5, size_ * 0.14);
    // A stroke is centred on its path, so the inset keeps its outer half inside the widget.
    const QRectF box = QRectF(rect()).adjusted(line, line, -line, -line);
    QPen track(toQColor(colour_.withOpacity(colour_.opacity * 0.25)), line);
    painter.setPen(track);
    painter.drawEllipse(box);
    QPen arc(toQColor(colour_), line, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the negated start turns the
    // 100-degree arc clockwise.
    painter.drawArc(box, -angle_ * 16, 100 * 16);
}

void ZorvSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void ZorvSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

} // namespace zorv
