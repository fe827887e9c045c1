#include "ZorvKit/UI/ZorvFloatingPanel.hpp"

#include "ZorvPlatform/FloatingWindows.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace zorv {

ZorvFloatingPanel::ZorvFloatingPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      moveGesture_(QApplication::startDragDistance()) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The panel stays alive between showings; its owner decides when it goes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void ZorvFloatingPanel::setContent(QWidget* content) {
    if (content_ != nullptr) {
        layout()->removeWidget(content_);
        delete content_;
    }
    content_ = content;
    if (content_ != nullptr) {
        layout()->addWidget(content_);
    }
}

void ZorvFloatingPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    // Written now, before the window is mapped, the wish reaches the window manager with the map;
    // sent again once mapped, it reaches one that only answers requests.
    platform::floatingWindows::showOnEveryWorkspace(winId());
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) {
            platform::floatingWindows::showOnEveryWorkspace(winId());
        }
    });
}

bool ZorvFloatingPanel::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        systemMoving_ = false;
    }
    // A panel that is already gone from the screen has nothing left to give up; one the window manager
    // is moving has lost the keyboard to the move alone.
    if (event->type() == QEvent::WindowDeactivate && !isHidden() && !systemMoving_ && onDeactivated) {
        onDeactivated();
    }
    return QWidget::event(event);
}

void ZorvFloatingPanel::endSystemMove() {
    if (!systemMoving_) {
        return;
    }
    systemMoving_ = false;
    // The window manager may leave the keyboard elsewhere after the move: the panel takes it back.
    if (!isActiveWindow()) {
        activateWindow();
    }
}

void ZorvFloatingPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (onEscapePressed) {
        onEscapePressed();
    }
}

void ZorvFloatingPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Like a title bar: the panel moves once the pointer travels, never on a plain click.
        moveGesture_.press(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ZorvFloatingPanel::mouseMoveEvent(QMouseEvent* event) {
    if (moveGesture_.move(event->globalPosition().toPoint(), event->buttons()) && windowHandle() != nullptr) {
        systemMoving_ = true;
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        endSystemMove(); // the pointer is back over the panel with the button up: the move is over
    }
    QWidget::mouseMoveEvent(event);
}

void ZorvFloatingPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        moveGesture_.release();
        endSystemMove();
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace zorv
