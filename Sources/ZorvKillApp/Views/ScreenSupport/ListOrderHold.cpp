#include "ZorvKillApp/Views/ScreenSupport/ListOrderHold.hpp"

#include <QAbstractSlider>
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace zorv::app::screen {

ListOrderHold::ListOrderHold(QWidget& area, std::function<void(bool held)> changed)
    : QObject(&area), area_(&area), changed_(std::move(changed)) {
    area.installEventFilter(this);
}

void ListOrderHold::followKeyboard(QWidget& keyboard, std::function<bool()> ringed) {
    keyboard_ = &keyboard;
    ringed_ = std::move(ringed);
    if (&keyboard != area_.data()) {
        keyboard.installEventFilter(this);
    }
    follow();
}

void ListOrderHold::followScrolling(QAbstractSlider& scrollBar) {
    // Actions come from the user only: a scroll the program makes (to keep a row in view) moves no row.
    connect(&scrollBar, &QAbstractSlider::actionTriggered, this, [this](int) { applyFreshOrder(); });
}

bool ListOrderHold::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_.data()) {
        switch (event->type()) {
        case QEvent::Enter:
            pointerInside_ = true;
            follow();
            break;
        case QEvent::Leave:
            // A row's menu takes the pointer without it leaving the rows.
            if (QApplication::activePopupWidget() == nullptr) {
                pointerInside_ = false;
                follow();
            }
            break;
        case QEvent::Hide:
            // Later, from the loop: a list is also hidden while its view is being destroyed, when the
            // view's callback must no longer run (this hold goes with the view, and the call with it).
            QMetaObject::invokeMethod(
                this,
                [this] {
                    pointerInside_ = false;
                    follow();
                },
                Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    if (watched == keyboard_.data() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // After the focus has moved, so the ring is asked about the new state.
        QMetaObject::invokeMethod(
            this, [this] { follow(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

bool ListOrderHold::wanted() const {
    if (pointerInside_) {
        return true;
    }
    // The keyboard may be on one of `keyboard`'s own widgets (a row that takes the focus itself).
    return keyboard_ != nullptr && ringed_ &&
           (keyboard_->hasFocus() || keyboard_->isAncestorOf(QApplication::focusWidget())) && ringed_();
}

void ListOrderHold::follow() {
    const bool held = wanted();
    if (held == held_) {
        return;
    }
    held_ = held;
    changed_(held);
}

void ListOrderHold::applyFreshOrder() {
    if (!held_) {
        return;
    }
    held_ = false;
    changed_(false);
    held_ = true;
    changed_(true);
}

} // namespace zorv::app::screen
