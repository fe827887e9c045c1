/*
 * Filters the events of a widget and its parents, and calls back when the widget's place or size
 * in its window differs from the last one recorded. An event only queues a check, and the check
 * does the comparing. The constructor records the starting place without calling back.
 */
#include "ZorvKillApp/Views/ScreenSupport/WindowPlaceWatch.hpp"

#include <QEvent>
#include <QWidget>

namespace zorv::app::screen {

WindowPlaceWatch::WindowPlaceWatch(QWidget& widget, std::function<void()> moved)
    : QObject(&widget), widget_(&widget), moved_(std::move(moved)) {
    watchParents();
    place_ = widget.mapTo(widget.window(), QPoint(0, 0));
    size_ = widget.size();
}

void WindowPlaceWatch::watchParents() {
    // After a change of parent some of these may no longer hold the widget, so the old filters
    // come off before the chain is walked again.
    for (const QPointer<QWidget>& parent : parents_) {
        if (parent) {
            parent->removeEventFilter(this);
        }
    }
    parents_.clear();
    for (QWidget* holder = widget_; holder != nullptr; holder = holder->parentWidget()) {
        holder->installEventFilter(this);
        parents_.emplace_back(holder);
        if (holder->isWindow()) {
            break;
        }
    }
}

bool WindowPlaceWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        watchParents();
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (!checking_) {
            checking_ = true;
            QMetaObject::invokeMethod(
                this, [this] { check(); }, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlaceWatch::check() {
    checking_ = false;
    if (!widget_) {
        return;
    }
    const QPoint place = widget_->mapTo(widget_->window(), QPoint(0, 0));
    if (place == place_ && widget_->size() == size_) {
        return;
    }
    // Stored before the call, so a change the callback makes is measured from here.
    place_ = place;
    size_ = widget_->size();
    moved_();
}

} // namespace zorv::app::screen
