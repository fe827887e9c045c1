/*
 * Scrolls a single row sideways by wheel, background drag or keyboard focus, and fades the edges
 * that hide more of it. The hidden horizontal scroll bar is the one source of the position:
 * `viewportEvent` and the focus handler move it, and its signals lead to `showOverflow`, which
 * redraws the fade. A left press records where a drag starts, moves past the drag distance scroll,
 * and the release ends it.
 */
#include "ZorvKit/UI/ZorvHorizontalScrollArea.hpp"
#include "ZorvKit/Design/ZorvGlassStyle.hpp"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace zorv {

namespace {

// How wide a fading edge is.
constexpr int fadeWidth = 24;

} // namespace

ZorvHorizontalScrollArea::ZorvHorizontalScrollArea(QWidget* parent)
    : QScrollArea(parent), drag_(QApplication::startDragDistance()) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    zorvClearBackground(*this);
    // An empty strip that takes the focus would be a stop with nothing to show for it.
    setFocusPolicy(Qt::NoFocus);
    // The application reports focus changes of all its widgets, so those outside this strip are
    // filtered out. The margin of 28 (24 + 4) brings the control clear of the fading edge.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && widget() != nullptr && widget()->isAncestorOf(now)) {
            ensureWidgetVisible(now, fadeWidth + 4, 0);
        }
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { showOverflow(); });
    // Content that grows or shrinks can change the range while the value stays the same, so
    // `valueChanged` alone would leave the fade outdated.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { showOverflow(); });
}

void ZorvHorizontalScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    showOverflow();
}

void ZorvHorizontalScrollArea::showOverflow() {
    const QScrollBar* bar = horizontalScrollBar();
    const bool moreBefore = bar->value() > bar->minimum();
    const bool moreAfter = bar->value() < bar->maximum();
    const int width = viewport()->width();
    if ((!moreBefore && !moreAfter) || width <= 0) {
        if (fade_ != nullptr) {
            viewport()->setGraphicsEffect(nullptr); // deletes it
            fade_ = nullptr;
        }
        return;
    }
    if (fade_ == nullptr) {
        fade_ = new QGraphicsOpacityEffect(viewport());
        fade_->setOpacity(1.0); // the mask alone fades
        viewport()->setGraphicsEffect(fade_);
    }
    // The fade as a share of the width: 24 of 240 pixels is 0.1, so the inner stops lie at 0.1 and
    // 0.9. The cap at 0.5 keeps them from crossing in a strip narrower than 48 pixels.
    const qreal edge = std::min<qreal>(0.5, static_cast<qreal>(fadeWidth) / width);
    QLinearGradient mask(0, 0, width, 0);
    // Only the mask's alpha counts: black keeps the row fully visible and transparent hides it.
    mask.setColorAt(0, moreBefore ? Qt::transparent : Qt::black);
    mask.setColorAt(edge, Qt::black);
    mask.setColorAt(1 - edge, Qt::black);
    mask.setColorAt(1, moreAfter ? Qt::transparent : Qt::black);
    fade_->setOpacityMask(QBrush(mask));
}

bool ZorvHorizontalScrollArea::overflows() const {
    return horizontalScrollBar()->maximum() > 0;
}

bool ZorvHorizontalScrollArea::viewportEvent(QEvent* event) {
    QScrollBar* bar = horizontalScrollBar();
    switch (event->type()) {
    case QEvent::Wheel: {
        if (!overflows()) {
            event->ignore();
            return false;
        }
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint pixels = wheel->pixelDelta();
        const QPoint angle = wheel->angleDelta();
        // A touchpad gives pixels; a wheel gives eighths of a degree, one notch (120) a step of 40.
        int delta = 0;
        if (!pixels.isNull()) {
            delta = pixels.x() != 0 ? pixels.x() : pixels.y();
        } else {
            delta = (angle.x() != 0 ? angle.x() : angle.y()) / 3;
        }
        // Subtracted, so a positive delta goes towards the start: from 100, a notch of +120 leads
        // to 60. The bar clamps the value to its range.
        bar->setValue(bar->value() - delta);
        event->accept();
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton || !overflows()) {
            // Ignored and reported as unhandled, so the press can travel on to the widget behind
            // the strip.
            event->ignore();
            return false;
        }
        drag_.press(press->globalPosition().toPoint());
        dragStartValue_ = bar->value();
        dragStartX_ = press->globalPosition().toPoint().x();
        dragging_ = false;
        event->accept();
        return true;
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        const int x = move->globalPosition().toPoint().x();
        // `dragging_` keeps the drag alive after the gesture has once reported the distance as
        // passed.
        if (!dragging_ && drag_.move(move->globalPosition().toPoint(), move->buttons())) {
            dragging_ = true;
        }
        if (dragging_ && move->buttons().testFlag(Qt::LeftButton)) {
            // Measured from the press and not from the last move: pressed at x 300 with the bar at
            // 100, a pointer at 270 gives 130. The row thus follows the pointer, also when it
            // returns from beyond an end.
            bar->setValue(dragStartValue_ - (x - dragStartX_));
            event->accept();
            return true;
        }
        return QScrollArea::viewportEvent(event);
    }
    case QEvent::MouseButtonRelease:
        drag_.release();
        dragging_ = false;
        return QScrollArea::viewportEvent(event);
    default:
        return QScrollArea::viewportEvent(event);
    }
}

} // namespace zorv
