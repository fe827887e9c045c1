/*
 * Moves a frameless window with the pointer by watching the events of its native window before its
 * widgets do. A left press arms a possible drag, moves beyond the threshold start and continue it,
 * and the release ends it; a press on a widget that handles drags itself leaves the panel unarmed.
 * Losing activation, hiding or Escape cancels through `resetDragState`, which clears the flags and
 * restores the cursor together.
 */
#include "ZorvKit/UI/ZorvDraggableFloatingPanel.hpp"

#include "ZorvKit/UI/ZorvCustomDragTrackingView.hpp"

#include <QAbstractSlider>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWindow>
#include <cmath>

namespace zorv {
namespace {

// Text views, text fields, sliders, scroll bars and views that say they track drags themselves.
bool tracksDragsItself(const QWidget* widget) {
    return qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(widget) != nullptr ||
           qobject_cast<const QScrollBar*>(widget) != nullptr ||
           dynamic_cast<const ZorvCustomDragTrackingView*>(widget) != nullptr;
}

// A release far outside every control: the control under the press sees the button go up elsewhere.
constexpr QPointF farOutside{-10000, -10000};

} // namespace

ZorvDraggableFloatingPanel::ZorvDraggableFloatingPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      screenMouseLocationProvider([] { return QCursor::pos(); }) {
    setFocusPolicy(Qt::StrongFocus);
    // Every mouse event of the window passes here before any widget of the panel sees it.
    create();
    // `windowHandle` is null until the native window exists, hence the `create` call first.
    windowHandle()->installEventFilter(this);
}

ZorvDraggableFloatingPanel::~ZorvDraggableFloatingPanel() {
    // The override cursor belongs to the whole application, so a panel destroyed in mid-drag would
    // leave the closed hand behind.
    if (pushedClosedHandCursor_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

bool ZorvDraggableFloatingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != windowHandle()) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        return mouse.button() == Qt::LeftButton ? mousePressed(mouse) : false;
    }
    case QEvent::MouseMove:
        return (static_cast<const QMouseEvent&>(*event).buttons() & Qt::LeftButton) ? mouseDragged() : false;
    case QEvent::MouseButtonRelease: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        return mouse.button() == Qt::LeftButton ? mouseReleased(mouse) : false;
    }
    default:
        return false;
    }
}

bool ZorvDraggableFloatingPanel::pressTracksItself(QPoint windowPoint) const {
    // Walks up from the innermost widget because a press in a text view lands on its viewport, a
    // child that is not a text view itself.
    for (const QWidget* widget = childAt(windowPoint); widget != nullptr && widget != this;
         widget = widget->parentWidget()) {
        if (tracksDragsItself(widget)) {
            return true;
        }
    }
    return false;
}

bool ZorvDraggableFloatingPanel::mousePressed(const QMouseEvent& event) {
    resetDragState(false);
    if (pressTracksItself(event.position().toPoint())) {
        return false;
    }
    trackingPotentialDrag_ = true;
    // Measured on the desktop, since positions inside the window shift as the panel moves under
    // the pointer.
    dragStartScreenPoint_ = screenMouseLocationProvider();
    dragStartWindowOrigin_ = pos();
    return false;
}

bool ZorvDraggableFloatingPanel::mouseDragged() {
    if (!trackingPotentialDrag_) {
        return false;
    }
    // Each move is computed from the start of the drag, so no drift builds up. From pointer (100,
    // 100) and panel (300, 200), a pointer at (102, 103) is 3.6 away and does nothing; (103, 104)
    // is 5 away and puts the panel at (303, 204).
    const QPoint delta = screenMouseLocationProvider() - dragStartScreenPoint_;
    if (!didStartDragging_) {
        if (std::hypot(double(delta.x()), double(delta.y())) < dragThreshold) {
            return false;
        }
        didStartDragging_ = true;
        if (!pushedClosedHandCursor_) {
            QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
            pushedClosedHandCursor_ = true;
        }
        move(dragStartWindowOrigin_ + delta);
        if (onDragBegan) {
            onDragBegan(frameGeometry());
        }
    } else {
        move(dragStartWindowOrigin_ + delta);
    }
    if (onDragMoved) {
        onDragMoved(frameGeometry());
    }
    return true;
}

bool ZorvDraggableFloatingPanel::mouseReleased(const QMouseEvent& event) {
    if (!didStartDragging_) {
        trackingPotentialDrag_ = false;
        return false;
    }
    const QRect frame = frameGeometry();
    // Clearing the state first matters: the release sent below passes through this same event
    // filter, and with `didStartDragging_` false it is let through to the widgets instead of
    // ending the drag twice.
    resetDragState(false);
    QMouseEvent farRelease(QEvent::MouseButtonRelease, farOutside, mapToGlobal(farOutside), Qt::LeftButton,
                           Qt::NoButton, event.modifiers());
    farRelease.setTimestamp(event.timestamp());
    QCoreApplication::sendEvent(windowHandle(), &farRelease);
    if (onDragEnded) {
        onDragEnded(frame.topLeft());
    }
    return true;
}

void ZorvDraggableFloatingPanel::resetDragState(bool notifyCancelled) {
    const bool wasDragging = didStartDragging_;
    trackingPotentialDrag_ = false;
    didStartDragging_ = false;
    if (pushedClosedHandCursor_) {
        QGuiApplication::restoreOverrideCursor();
        pushedClosedHandCursor_ = false;
    }
    // The flags are already clear, so a handler that hides the panel comes back here without a
    // second notice. The panel stays where it was dragged to.
    if (notifyCancelled && wasDragging && onDragCancelled) {
        onDragCancelled();
    }
}

bool ZorvDraggableFloatingPanel::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        resetDragState(true);
    }
    return QWidget::event(event);
}

void ZorvDraggableFloatingPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Cancelling comes before the Escape callback, so a handler that closes the panel finds no
    // drag in progress.
    resetDragState(true);
    if (onEscapePressed) {
        onEscapePressed();
    }
}

void ZorvDraggableFloatingPanel::hideEvent(QHideEvent* event) {
    resetDragState(true);
    QWidget::hideEvent(event);
}

} // namespace zorv
