#include "ZorvKit/UI/ZorvFloatingPanel.hpp"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace zorv {

ZorvFloatingPanel::ZorvFloatingPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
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
    if (event->button() == Qt::LeftButton && windowHandle() != nullptr) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace zorv
