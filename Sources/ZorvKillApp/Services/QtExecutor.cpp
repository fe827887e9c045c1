#include "ZorvKillApp/Services/QtExecutor.hpp"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace zorv::app {

struct QtExecutor::Receiver {
    std::mutex mutex; // guards context, so no result is posted to it once the shutdown let it go
    QObject* context = nullptr;
};

QtExecutor::QtExecutor() : receiver_(std::make_shared<Receiver>()), context_(std::make_unique<QObject>()) {
    receiver_->context = context_.get();
    refreshPool_.setMaxThreadCount(1);
    blockingPool_.setMaxThreadCount(blockingThreadCap);
    // Idle threads of the wide pool end after a while instead of staying for the app's life.
    blockingPool_.setExpiryTimeout(30000);
}

QtExecutor::~QtExecutor() {
    shutdown();
}

QThreadPool& QtExecutor::poolFor(WorkPool pool) {
    return pool == WorkPool::refresh ? refreshPool_ : blockingPool_;
}

int QtExecutor::maxThreads(WorkPool pool) const {
    return pool == WorkPool::refresh ? refreshPool_.maxThreadCount() : blockingPool_.maxThreadCount();
}

void QtExecutor::background(WorkPool pool, Work work) {
    std::lock_guard lock(startMutex_);
    if (!shutDown_) {
        poolFor(pool).start(std::move(work));
    }
}

void QtExecutor::onMain(Work work) {
    std::lock_guard lock(receiver_->mutex);
    if (receiver_->context != nullptr) {
        QMetaObject::invokeMethod(receiver_->context, std::move(work), Qt::QueuedConnection);
    }
}

ScheduledWork QtExecutor::after(std::chrono::milliseconds delay, Work work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(receiver_->mutex);
    QObject* context = receiver_->context;
    if (context == nullptr) {
        return ScheduledWork(cancelled);
    }
    // A timer of the receiver goes with it: none fires after the shutdown. One asked for from another
    // thread is started on the GUI thread.
    auto start = [context, delay, cancelled, work = std::move(work)] {
        QTimer::singleShot(delay, context, [cancelled, work] {
            if (!cancelled->load()) {
                work();
            }
        });
    };
    if (context->thread() == QThread::currentThread()) {
        start();
    } else {
        QMetaObject::invokeMethod(context, std::move(start), Qt::QueuedConnection);
    }
    return ScheduledWork(cancelled);
}

bool QtExecutor::drain(std::chrono::milliseconds limit) {
    refreshPool_.clear();
    blockingPool_.clear();
    return waitForIdle(limit);
}

bool QtExecutor::waitForIdle(std::chrono::milliseconds limit) {
    const auto ms = static_cast<int>(limit.count());
    const bool refreshIdle = refreshPool_.waitForDone(ms);
    const bool blockingIdle = blockingPool_.waitForDone(ms);
    return refreshIdle && blockingIdle;
}

void QtExecutor::shutdown() {
    {
        std::lock_guard lock(startMutex_);
        if (shutDown_) {
            return;
        }
        shutDown_ = true;
    }
    refreshPool_.clear();
    blockingPool_.clear();
    refreshPool_.waitForDone(-1);
    blockingPool_.waitForDone(-1);
    {
        std::lock_guard lock(receiver_->mutex);
        receiver_->context = nullptr;
    }
    // On the GUI thread: the results still queued for it and its timers go with it.
    context_.reset();
}

} // namespace zorv::app
