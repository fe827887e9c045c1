/*
 * Turns title-bar metrics into layout margins, for a header row and for a sidebar. Each applies
 * the values it can get at once and then follows the store's change signal; without a store both
 * use the default metrics. The header row takes its left margin from the leading clearance, the
 * sidebar its top margin from the sidebar clearance.
 */
#include "ZorvKit/UI/ZorvUnifiedHeaderBar.hpp"

#include "ZorvKit/UI/ZorvTitlebarMetricsStore.hpp"

#include <QLayout>
#include <QPainter>
#include <cmath>

namespace zorv {

ZorvUnifiedHeaderBar::ZorvUnifiedHeaderBar(Style style, QWidget* parent)
    : ZorvWindowDragArea(parent), style_(style), layout_(new QHBoxLayout(this)) {
    setMinimumHeight(static_cast<int>(std::ceil(style_.minHeight)));
    layout_->setAlignment(Qt::AlignVCenter);
    applyMetrics(ZorvUnifiedTitlebarMetrics::defaults());
}

void ZorvUnifiedHeaderBar::setMetricsStore(ZorvTitlebarMetricsStore* store) {
    if (store_ == store) {
        return;
    }
    if (store_ != nullptr) {
        // Cuts every connection from the old store to this header; otherwise its later changes
        // would overwrite the new store's margins.
        disconnect(store_, nullptr, this, nullptr);
    }
    store_ = store;
    if (store_ == nullptr) {
        applyMetrics(ZorvUnifiedTitlebarMetrics::defaults());
        return;
    }
    connect(store_, &ZorvTitlebarMetricsStore::metricsChanged, this, &ZorvUnifiedHeaderBar::applyMetrics);
    applyMetrics(store_->metrics());
}

void ZorvUnifiedHeaderBar::applyMetrics(const ZorvUnifiedTitlebarMetrics& metrics) {
    metrics_ = metrics;
    const auto round = [](double value) { return static_cast<int>(std::lround(value)); };
    layout_->setContentsMargins(round(metrics.leadingClearance), round(style_.verticalPadding),
                                round(style_.trailingPadding), round(style_.verticalPadding));
}

void ZorvUnifiedHeaderBar::showEvent(QShowEvent* event) {
    // Looked up on showing, when the header normally sits in its final window. A store that was
    // set by hand is kept.
    if (store_ == nullptr) {
        setMetricsStore(ZorvTitlebarMetricsStore::of(this));
    }
    // Above its siblings, so content scrolled under it never covers the header.
    raise();
    ZorvWindowDragArea::showEvent(event);
}

void ZorvUnifiedHeaderBar::paintEvent(QPaintEvent*) {
    if (style_.backgroundColor.alpha() == 0) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), style_.backgroundColor);
}

} // namespace zorv

namespace zorv {

void applySidebarTitlebarClearance(QWidget& sidebar, ZorvTitlebarMetricsStore* store, double extraTop) {
    // Guards the copy of the sidebar pointer held by the lambda. A sidebar without a layout is
    // skipped and gets its margin at the next change after it has one.
    QPointer<QWidget> guarded(&sidebar);
    const auto apply = [guarded, extraTop](const ZorvUnifiedTitlebarMetrics& metrics) {
        if (guarded == nullptr || guarded->layout() == nullptr) {
            return;
        }
        QMargins margins = guarded->layout()->contentsMargins();
        // Only the top margin is replaced. With the default clearance of 37 and an extraTop of 8
        // it becomes 45.
        margins.setTop(static_cast<int>(std::lround(metrics.sidebarTopClearance + extraTop)));
        guarded->layout()->setContentsMargins(margins);
    };
    if (store == nullptr) {
        apply(ZorvUnifiedTitlebarMetrics::defaults());
        return;
    }
    apply(store->metrics());
    // The sidebar is the context object, so the connection ends when either it or the store is
    // destroyed.
    QObject::connect(store, &ZorvTitlebarMetricsStore::metricsChanged, &sidebar, apply);
}

} // namespace zorv
