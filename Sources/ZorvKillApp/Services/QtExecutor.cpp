#include "ZorvKillApp/Services/QtExecutor.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace zorv::app {

QtExecutor::QtExecutor() {
    refreshPool_.setMaxThreadCount(1);
    blockingPool_.setMaxThreadCount(blockingThreadCap);
    // Idle threads of the wide pool end after a while instead of staying for the app's life.
    blockingPool_.setExpiryTimeout(30000);
}

QtExecutor::~QtExecutor() {
    drain(std::chrono::seconds(5));
}

QThreadPool& QtExecutor::poolFor(WorkPool pool) {
    return pool == WorkPool::refresh ? refreshPool_ : blockingPool_;
}

int QtExecutor::maxThreads(WorkPool pool) const {
    return pool == WorkPool::refresh ? refreshPool_.maxThreadCount() : blockingPool_.maxThreadCount();
}

void QtExecutor::background(WorkPool pool, Work work) {
    poolFor(pool).start(std::move(work));
}

void QtExecutor::onMain(Work work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

ScheduledWork QtExecutor::after(std::chrono::milliseconds delay, Work work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    QTimer::singleShot(delay, QCoreApplication::instance(), [cancelled, work = std::move(work)] {
        if (!cancelled->load()) {
            work();
        }
    });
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

} // namespace zorv::app
