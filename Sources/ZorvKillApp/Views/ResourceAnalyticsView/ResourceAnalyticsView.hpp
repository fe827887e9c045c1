#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvVirtualMemorySummary.hpp"

#include <optional>
#include <utility>

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace zorv {
class ZorvVirtualMemoryGaugeCard;
}

namespace zorv::app {

class KillStudioViewModel;
class AnalyticsToolbar;
class AnalyticsKPIStrip;
class AnalyticsChartsRow;
class AnalyticsAppBreakdown;

// The usage analytics screen: the toolbar above a scroll area of the KPI strip, the virtual-memory
// gauge card, the hourly and share charts and the per-app breakdown. It reads the view model at every
// change it announces and keeps nothing of its own; the filter text narrows only the breakdown.
// Made anew each time its tab is chosen, it asks for a fresh report once when made.
class ResourceAnalyticsView final : public QWidget {
    Q_OBJECT
public:
    ResourceAnalyticsView(KillStudioViewModel& viewModel, QWidget* parent = nullptr);

    AnalyticsToolbar* toolbar() const { return toolbar_; }
    AnalyticsKPIStrip* kpiStrip() const { return kpiStrip_; }
    AnalyticsChartsRow* chartsRow() const { return chartsRow_; }
    AnalyticsAppBreakdown* breakdown() const { return breakdown_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    void propertyChanged(KillStudioProperty property);
    void refreshSummary();
    void refreshBreakdown();
    void refreshGaugeCard();

    KillStudioViewModel& viewModel_;
    AnalyticsToolbar* toolbar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    AnalyticsKPIStrip* kpiStrip_ = nullptr;
    QWidget* gaugeSlot_ = nullptr;
    QVBoxLayout* gaugeLayout_ = nullptr;
    ZorvVirtualMemoryGaugeCard* gaugeCard_ = nullptr;
    AnalyticsChartsRow* chartsRow_ = nullptr;
    AnalyticsAppBreakdown* breakdown_ = nullptr;
    // What the gauge card shows, so the refresh's unchanged summary leaves the card (and a press on it) alone.
    std::optional<std::pair<ZorvVirtualMemorySummary, ZorvLanguage>> gaugeShows_;
};

} // namespace zorv::app
