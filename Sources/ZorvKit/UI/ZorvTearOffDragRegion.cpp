/*
 * Follows one drag from press to release and tells its owner when the pointer crosses the window's
 * enlarged frame and where it is dropped. Positions come from screenMouseLocationProvider in
 * desktop coordinates, so they can be compared with the window's frame. A press resets the state,
 * moves update it, and a release goes through cleanup, which also undoes the cursor change.
 */
#include "ZorvKit/UI/ZorvTearOffDragRegion.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <cmath>

namespace zorv {

ZorvTearOffDragRegion::ZorvTearOffDragRegion(std::function<void(bool)> onTearOffStateChanged,
                                             std::function<void(QPoint)> onTearOffDropped, QWidget* parent)
    : QWidget(parent), screenMouseLocationProvider([] { return QCursor::pos(); }),
      onTearOffStateChanged_(std::move(onTearOffStateChanged)), onTearOffDropped_(std::move(onTearOffDropped)) {
    setCursor(Qt::OpenHandCursor);
}

ZorvTearOffDragRegion::~ZorvTearOffDragRegion() {
    // Override cursors form a stack shared by the whole application, so a region destroyed in
    // mid-drag must pop its own entry or the closed hand would stay.
    if (pushedCursor_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void ZorvTearOffDragRegion::setCallbacks(std::function<void(bool)> onTearOffStateChanged,
                                         std::function<void(QPoint)> onTearOffDropped) {
    onTearOffStateChanged_ = std::move(onTearOffStateChanged);
    onTearOffDropped_ = std::move(onTearOffDropped);
}

void ZorvTearOffDragRegion::mousePressEvent(QMouseEvent* event) {
    isTracking_ = true;
    isOutsideHost_ = false;
    startScreenPoint_ = screenMouseLocationProvider();
    event->accept();
}

void ZorvTearOffDragRegion::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!isTracking_ || window() == this) {
        return;
    }
    const QRectF host = QRectF(window()->frameGeometry())
                            .adjusted(-hostFrameMargin, -hostFrameMargin, hostFrameMargin, hostFrameMargin);
    const QPoint pointer = screenMouseLocationProvider();
    const QPoint moved = pointer - startScreenPoint_;
    // Measured in a straight line from the press: a move of (5, 6) is about 7.8 and is ignored,
    // while (6, 6) is about 8.5 and counts.
    if (std::hypot(double(moved.x()), double(moved.y())) < tearOffThreshold) {
        return;
    }
    if (!pushedCursor_) {
        QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
        pushedCursor_ = true;
    }
    const bool outside = !host.contains(QPointF(pointer));
    // Reports crossings only, so moving about on one side of the edge calls nothing.
    if (outside != isOutsideHost_) {
        isOutsideHost_ = outside;
        if (onTearOffStateChanged_) {
            onTearOffStateChanged_(outside);
        }
    }
}

void ZorvTearOffDragRegion::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!isTracking_) {
        return;
    }
    // Both values are taken before cleanup, which clears isOutsideHost_ and reports `false`; the
    // drop callback therefore runs last, with tracking already ended.
    const bool wasOutside = isOutsideHost_;
    const QPoint drop = screenMouseLocationProvider();
    cleanup();
    if (wasOutside && onTearOffDropped_) {
        onTearOffDropped_(drop);
    }
}

void ZorvTearOffDragRegion::cleanup() {
    isTracking_ = false;
    if (isOutsideHost_) {
        isOutsideHost_ = false;
        if (onTearOffStateChanged_) {
            onTearOffStateChanged_(false);
        }
    }
    if (pushedCursor_) {
        QGuiApplication::restoreOverrideCursor();
        pushedCursor_ = false;
    }
}

} // namespace zorv
