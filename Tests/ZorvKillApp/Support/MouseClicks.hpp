#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace zorv::testing {

// The mouse as the user works it, one event at a time, straight to `target`.
inline void mousePress(QWidget* target, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void mouseRelease(QWidget* target, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A press and a release at the same point.
inline void mouseClick(QWidget* target, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    mousePress(target, at, button);
    mouseRelease(target, at, button);
}

} // namespace zorv::testing
