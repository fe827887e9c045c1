#include "ZorvKit/UI/ZorvObjectMailbox.hpp"

#include <QMetaObject>
#include <mutex>

namespace zorv {

struct ZorvObjectMailbox::State {
    std::mutex mutex; // guards target, so no post lands between its end and its last look at its events
    QObject* target = nullptr;
};

ZorvObjectMailbox::ZorvObjectMailbox(QObject* target) : state_(std::make_shared<State>()) {
    state_->target = target;
    if (target != nullptr) {
        // Sent on the target's own thread as its destruction begins, before it drops its pending events.
        QObject::connect(target, &QObject::destroyed, [state = state_] {
            std::lock_guard lock(state->mutex);
            state->target = nullptr;
        });
    }
}

bool ZorvObjectMailbox::post(std::function<void()> work) const {
    std::lock_guard lock(state_->mutex);
    if (state_->target == nullptr) {
        return false;
    }
    return QMetaObject::invokeMethod(state_->target, std::move(work), Qt::QueuedConnection);
}

} // namespace zorv
