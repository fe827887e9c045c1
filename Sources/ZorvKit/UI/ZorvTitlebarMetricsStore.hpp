#pragma once

#include "ZorvKit/UI/ZorvUnifiedTitlebar.hpp"

#include <QObject>

class QWidget;

namespace zorv {

// The title-bar metrics of one window, for the views inside it: starts at the default metrics and
// keeps the last value written. GUI thread only.
class ZorvTitlebarMetricsStore : public QObject {
    Q_OBJECT
public:
    explicit ZorvTitlebarMetricsStore(QObject* parent = nullptr);

    const ZorvUnifiedTitlebarMetrics& metrics() const { return metrics_; }
    // Announces `metricsChanged` only when a field differs.
    void setMetrics(const ZorvUnifiedTitlebarMetrics& metrics);

    // The store of the window that holds `widget`, or none (views then use the default metrics).
    static ZorvTitlebarMetricsStore* of(const QWidget* widget);

signals:
    void metricsChanged(const zorv::ZorvUnifiedTitlebarMetrics& metrics);

private:
    ZorvUnifiedTitlebarMetrics metrics_;
};

} // namespace zorv
