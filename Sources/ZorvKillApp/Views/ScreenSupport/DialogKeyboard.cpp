/*
 * Moves the keyboard focus into a dialog when it is shown and back out when it is hidden, by
 * filtering the dialog's own events. Opening records the control that had the focus, and closing
 * hands that record to a delayed call. Enter is turned into a button click in between.
 */
#include "ZorvKillApp/Views/ScreenSupport/DialogKeyboard.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

namespace zorv::app::screen {

void DialogKeyboard::follow(QDialog& dialog, QWidget* first, QAbstractButton* defaultButton) {
    new DialogKeyboard(dialog, first, defaultButton);
}

DialogKeyboard::DialogKeyboard(QDialog& dialog, QWidget* first, QAbstractButton* defaultButton)
    : QObject(&dialog), dialog_(dialog), first_(first), defaultButton_(defaultButton) {
    dialog_.installEventFilter(this);
}

bool DialogKeyboard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &dialog_) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Show:
        // Spontaneous shows and hides come from the window system, as when a window is minimised;
        // reacting to them would overwrite the remembered control or send the focus away while the
        // dialog is still open.
        if (!event->spontaneous()) {
            opened();
        }
        break;
    case QEvent::Hide:
        if (!event->spontaneous()) {
            closed();
        }
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, so that one is masked out; Ctrl+Return keeps
        // its modifier and is left to the dialog.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && pressForEnter()) {
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void DialogKeyboard::opened() {
    QWidget* had = QApplication::focusWidget();
    // A control of the dialog itself is not remembered, since it goes away with the dialog.
    returnTo_ = had != nullptr && had->window() != &dialog_ ? had : nullptr;
    if (first_ != nullptr) {
        first_->setFocus(Qt::ActiveWindowFocusReason);
    }
    dialog_.activateWindow();
}

void DialogKeyboard::closed() {
    // The delayed call holds its own pointer and nothing of this object, so it still works if the
    // dialog is deleted first; with the control as context, it is dropped if that control is
    // destroyed.
    QPointer<QWidget> back = returnTo_;
    returnTo_ = nullptr;
    if (back == nullptr) {
        return;
    }
    // Once the closing is over: a popup of the dialog (a field's completions) that closes with it hands
    // the keyboard back to the dialog's window first.
    QTimer::singleShot(0, back, [back] {
        if (back == nullptr || !back->isVisible() || !back->isEnabled()) {
            return; // the window below keeps whatever the window system gives it
        }
        back->setFocus(Qt::ActiveWindowFocusReason);
        back->window()->activateWindow();
    });
}

bool DialogKeyboard::pressForEnter() {
    if (defaultButton_ == nullptr) {
        return false;
    }
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    QAbstractButton* target = focused != nullptr && focused->window() == &dialog_ ? focused : defaultButton_.data();
    if (!target->isVisible() || !target->isEnabled()) {
        return false;
    }
    target->click();
    return true;
}

} // namespace zorv::app::screen
