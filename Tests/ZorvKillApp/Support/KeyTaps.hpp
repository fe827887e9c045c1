#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace zorv::testing {

// A key as the user types it, straight to `target`: pressed, then released. True when the press was
// accepted.
inline bool keyTap(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
    return press.isAccepted();
}

} // namespace zorv::testing
