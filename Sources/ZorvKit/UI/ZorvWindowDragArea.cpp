#include "ZorvKit/UI/ZorvWindowDragArea.hpp"

#include "ZorvPlatform/DesktopPreferences.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

namespace zorv {

ZorvTitlebarDoubleClick zorvTitlebarDoubleClickAction(const std::optional<std::string>& preference) {
    const std::string value = preference.value_or("Maximize");
    if (value == "Minimize") {
        return ZorvTitlebarDoubleClick::minimize;
    }
    if (value == "None") {
        return ZorvTitlebarDoubleClick::none;
    }
    return ZorvTitlebarDoubleClick::zoom;
}

void ZorvWindowMoveGesture::press(const QPoint& globalPosition) {
    pressedAt_ = globalPosition;
}

bool ZorvWindowMoveGesture::move(const QPoint& globalPosition, Qt::MouseButtons buttons) {
    if (!pressedAt_) {
        return false;
    }
    if (!buttons.testFlag(Qt::LeftButton)) {
        // The release went elsewhere: this press is over.
        pressedAt_.reset();
        return false;
    }
    if ((globalPosition - *pressedAt_).manhattanLength() < dragDistance_) {
        return false;
    }
    pressedAt_.reset();
    return true;
}

ZorvWindowDragArea::ZorvWindowDragArea(QWidget* parent)
    : QWidget(parent), doubleClickPreference(platform::desktopPreferences::titlebarDoubleClickAction),
      startWindowMove([](QWidget& window) {
          if (QWindow* handle = window.windowHandle()) {
              handle->startSystemMove();
          }
      }),
      gesture_(QApplication::startDragDistance()) {}

void ZorvWindowDragArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The move waits for the pointer to travel: a quick click (as some devices and remote desktops
    // send) would otherwise leave a move the window manager never sees end.
    gesture_.press(event->globalPosition().toPoint());
    event->accept();
}

void ZorvWindowDragArea::mouseMoveEvent(QMouseEvent* event) {
    if (gesture_.move(event->globalPosition().toPoint(), event->buttons())) {
        if (startWindowMove) {
            startWindowMove(*window());
        }
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void ZorvWindowDragArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        gesture_.release();
    }
    QWidget::mouseReleaseEvent(event);
}

void ZorvWindowDragArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    QWidget* target = window();
    switch (zorvTitlebarDoubleClickAction(doubleClickPreference ? doubleClickPreference() : std::nullopt)) {
    case ZorvTitlebarDoubleClick::minimize:
        target->showMinimized();
        break;
    case ZorvTitlebarDoubleClick::none:
        break;
    case ZorvTitlebarDoubleClick::zoom:
        // Zooming toggles between the maximised and the user's own size.
        if (target->isMaximized()) {
            target->showNormal();
        } else {
            target->showMaximized();
        }
        break;
    }
    event->accept();
}

} // namespace zorv
