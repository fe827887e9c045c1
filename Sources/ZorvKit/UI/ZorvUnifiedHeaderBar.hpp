#pragma once

#include "ZorvKit/UI/ZorvUnifiedTitlebar.hpp"
#include "ZorvKit/UI/ZorvWindowDragArea.hpp"

#include <QColor>
#include <QHBoxLayout>
#include <QPointer>

namespace zorv {

class ZorvTitlebarMetricsStore;

// The header row of a window with a unified title bar: its content starts after the window buttons'
// leading clearance (or the full-screen margin), and its empty area drags the window. Controls added
// to `contentLayout()` keep their own clicks.
class ZorvUnifiedHeaderBar : public ZorvWindowDragArea {
    Q_OBJECT
public:
    struct Style {
        double minHeight = ZorvUnifiedTitlebarMetrics::standardHeight;
        double trailingPadding = 16;
        double verticalPadding = 8;
        QColor backgroundColor = Qt::transparent;
    };

    explicit ZorvUnifiedHeaderBar(QWidget* parent = nullptr) : ZorvUnifiedHeaderBar(Style{}, parent) {}
    ZorvUnifiedHeaderBar(Style style, QWidget* parent = nullptr);

    QHBoxLayout* contentLayout() const { return layout_; }
    const ZorvUnifiedTitlebarMetrics& metrics() const { return metrics_; }

    // Follows the metrics of `store` (none: the default metrics). The header also finds the store of
    // its window by itself when it is shown.
    void setMetricsStore(ZorvTitlebarMetricsStore* store);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyMetrics(const ZorvUnifiedTitlebarMetrics& metrics);

    Style style_;
    QHBoxLayout* layout_;
    ZorvUnifiedTitlebarMetrics metrics_;
    QPointer<ZorvTitlebarMetricsStore> store_;
};

} // namespace zorv

namespace zorv {

// Keeps the top of a full-height sidebar's layout clear of the window buttons: its top margin follows
// the window's `sidebarTopClearance` plus `extraTop` (the default metrics without a store).
void applySidebarTitlebarClearance(QWidget& sidebar, ZorvTitlebarMetricsStore* store, double extraTop = 0);

} // namespace zorv
