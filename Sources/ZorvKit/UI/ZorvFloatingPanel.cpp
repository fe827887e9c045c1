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
    // A panel that is already gone from the screen has nothing left to give up.
    if (event->type() == QEvent::WindowDeactivate && !isHidden() && onDeactivated) {
        onDeactivated();
    }
    return QWidget::event(event);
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
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void ZorvFloatingPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        moveGesture_.release();
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace zorv
