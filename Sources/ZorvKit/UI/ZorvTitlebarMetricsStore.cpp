/*
 * Holds a window's metrics and finds them again for the views inside it, by looking for a store
 * among the direct children of the view's top-level window.
 */
#include "ZorvKit/UI/ZorvTitlebarMetricsStore.hpp"

#include <QWidget>

namespace zorv {

ZorvTitlebarMetricsStore::ZorvTitlebarMetricsStore(QObject* parent) : QObject(parent) {}

void ZorvTitlebarMetricsStore::setMetrics(const ZorvUnifiedTitlebarMetrics& metrics) {
    if (metrics == metrics_) {
        return;
    }
    // Stored before the signal, so a slot that reads metrics() sees the new value.
    metrics_ = metrics;
    emit metricsChanged(metrics_);
}

ZorvTitlebarMetricsStore* ZorvTitlebarMetricsStore::of(const QWidget* widget) {
    if (widget == nullptr) {
        return nullptr;
    }
    return widget->window()->findChild<ZorvTitlebarMetricsStore*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace zorv
