#pragma once

#include "ZorvKit/UI/ZorvUnifiedTitlebar.hpp"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace zorv {

class ZorvTitlebarMetricsStore;

// Keeps one window's title bar configured and its metrics reported: on attaching it configures the
// window for its mode, then measures whenever the window is resized or enters or leaves full screen,
// and reports a measurement only when it differs from the last one reported. GUI thread only.
class ZorvTitlebarObserver : public QObject {
    Q_OBJECT
public:
    explicit ZorvTitlebarObserver(QObject* parent = nullptr);
    ~ZorvTitlebarObserver() override;

    ZorvUnifiedTitlebarMode mode = ZorvUnifiedTitlebarMode::unifiedHeader;
    double fullscreenLeading = ZorvUnifiedTitlebarMetrics::fullscreenLeadingMargin;
    double trafficLightGap = ZorvUnifiedTitlebarMetrics::trafficLightGap;
    std::function<void(const ZorvUnifiedTitlebarMetrics&)> onMetricsChange;

    // Follows `window` (none stops following). The same window again only measures; another one
    // is configured once, observed instead of the old one, and measured now and once more on the
    // next turn of the event loop.
    void attach(QMainWindow* window);

    QMainWindow* observedWindow() const { return qobject_cast<QMainWindow*>(observedWindow_.data()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reportCurrentMetrics();
    void clearObservers();

    // Held as a plain object: while the window is being destroyed it is no QMainWindow any more, and a
    // guard of that type would treat it as one.
    QPointer<QObject> observedWindow_;
    std::optional<ZorvUnifiedTitlebarMetrics> lastReported_;
};

// The window side of the unified title bar for a main window: a metrics store on the window (found by
// `ZorvTitlebarMetricsStore::of`) and an observer that keeps it current, writing only changed values.
// Returns the store; applying it twice gives the same store.
ZorvTitlebarMetricsStore*
applyUnifiedTitlebarWindow(QMainWindow& window, ZorvUnifiedTitlebarMode mode,
                           double fullscreenLeading = ZorvUnifiedTitlebarMetrics::fullscreenLeadingMargin,
                           double trafficLightGap = ZorvUnifiedTitlebarMetrics::trafficLightGap);

} // namespace zorv
