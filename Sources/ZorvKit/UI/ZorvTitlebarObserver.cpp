/*
 * Watches a main window through an event filter and passes on its title-bar metrics when they
 * change. applyUnifiedTitlebarWindow wires the usual chain: window events reach the observer, its
 * callback writes to the store, and the store signals the views. The store is a child of the
 * window and the observer a child of the store, so both go with the window.
 */
#include "ZorvKit/UI/ZorvTitlebarObserver.hpp"

#include "ZorvKit/UI/ZorvTitlebarMetricsStore.hpp"

#include <QEvent>
#include <QTimer>

namespace zorv {

ZorvTitlebarObserver::ZorvTitlebarObserver(QObject* parent) : QObject(parent) {}

ZorvTitlebarObserver::~ZorvTitlebarObserver() {
    clearObservers();
}

void ZorvTitlebarObserver::attach(QMainWindow* window) {
    if (observedWindow_ != nullptr) {
        if (window == nullptr) {
            clearObservers();
            observedWindow_ = nullptr;
            return;
        }
        if (window == observedWindow_.data()) {
            reportCurrentMetrics();
            return;
        }
    } else if (window == nullptr) {
        reportCurrentMetrics();
        return;
    }
    clearObservers();
    observedWindow_ = window;
    zorvTitlebar::configure(*window, mode);
    // Resizes and full-screen changes (a window-state change) both reach this filter.
    window->installEventFilter(this);
    reportCurrentMetrics();
    // With the observer as context object, the delayed measurement is dropped if the observer is
    // destroyed first. It reports nothing if the metrics have not changed since.
    QTimer::singleShot(0, this, [this] { reportCurrentMetrics(); });
}

bool ZorvTitlebarObserver::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange) &&
        watched == observedWindow_.data()) {
        reportCurrentMetrics();
    }
    // The event is only observed here; the base class returns false, so the window still handles
    // it.
    return QObject::eventFilter(watched, event);
}

void ZorvTitlebarObserver::reportCurrentMetrics() {
    auto* window = observedWindow();
    if (window == nullptr) {
        return;
    }
    const auto metrics = zorvTitlebar::measure(*window, fullscreenLeading, trafficLightGap);
    if (lastReported_ && *lastReported_ == metrics) {
        return;
    }
    lastReported_ = metrics;
    if (onMetricsChange) {
        onMetricsChange(metrics);
    }
}

void ZorvTitlebarObserver::clearObservers() {
    if (observedWindow_ != nullptr) {
        observedWindow_->removeEventFilter(this);
    }
}

ZorvTitlebarMetricsStore* applyUnifiedTitlebarWindow(QMainWindow& window, ZorvUnifiedTitlebarMode mode,
                                                     double fullscreenLeading, double trafficLightGap) {
    // A window that already has a store keeps its first setup; the mode and margins of a later
    // call are not applied.
    if (auto* existing = ZorvTitlebarMetricsStore::of(&window)) {
        return existing;
    }
    auto* store = new ZorvTitlebarMetricsStore(&window);
    auto* observer = new ZorvTitlebarObserver(store);
    observer->mode = mode;
    observer->fullscreenLeading = fullscreenLeading;
    observer->trafficLightGap = trafficLightGap;
    observer->onMetricsChange = [store](const ZorvUnifiedTitlebarMetrics& metrics) { store->setMetrics(metrics); };
    // Attaching comes last because it configures and measures at once, using the mode, margins and
    // callback set above.
    observer->attach(&window);
    return store;
}

} // namespace zorv
