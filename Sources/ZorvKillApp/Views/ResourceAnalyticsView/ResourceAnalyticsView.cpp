/*
 * Builds the analytics screen and keeps its parts in step with the view model. The constructor
 * lays out the widgets, subscribes to property changes, fills the parts from what the view model
 * already holds and then asks for a new report. After that each announced property runs only the
 * refreshes whose input it can change. The refreshes read the view model afresh, so they can run
 * in any order.
 */
#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsView.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsAppBreakdown.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsChartsRow.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsKPIStrip.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsToolbar.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/UI/ZorvVirtualMemoryBadgeView.hpp"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zorv::app {

// The subscription comes before `rebuildAnalyticsReport`, so a change announced during that call
// already reaches the screen. The refreshes before it show the current data rather than empty
// sections.
ResourceAnalyticsView::ResourceAnalyticsView(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("resourceAnalytics");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar_ = new AnalyticsToolbar(viewModel_, this);
    layout->addWidget(toolbar_);
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // line would be invisible.
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, toQColor(ZorvGlassTokens::borderSubtle));
    divider->setPalette(palette);
    layout->addWidget(divider);

    scroll_ = new QScrollArea(this);
    // No Tab stop of its own: it scrolls to whatever inside takes the focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // An always-present bar keeps the viewport's width constant, so the content does not reflow
    // when its height crosses the visible height.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(14);
    kpiStrip_ = new AnalyticsKPIStrip(content);
    stack->addWidget(kpiStrip_);
    // Holds the gauge card's place between the KPI strip and the charts, because
    // `refreshGaugeCard` makes the card only after the stack is complete.
    gaugeSlot_ = new QWidget(content);
    gaugeLayout_ = new QVBoxLayout(gaugeSlot_);
    gaugeLayout_->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(gaugeSlot_);
    chartsRow_ = new AnalyticsChartsRow(content);
    stack->addWidget(chartsRow_);
    breakdown_ = new AnalyticsAppBreakdown(viewModel_, content);
    stack->addWidget(breakdown_);
    // Takes the spare height, so short content stays at the top instead of being spread out.
    stack->addStretch(1);
    // The scroll area takes ownership of the parentless `content` here and switches its background
    // filling on, so switching it off has to come after this call.
    scroll_->setWidget(content);
    // The scroll area fills what it is given; the screen's ground shows through instead.
    content->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);

    // With `this` as the context object, the connection ends when the view is destroyed, so the
    // lambda never runs on a dead screen.
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this,
            [this](KillStudioProperty property) { propertyChanged(property); });
    refreshSummary();
    refreshBreakdown();
    refreshGaugeCard();
    viewModel_.rebuildAnalyticsReport();
}

// Language touches every part. A new report leaves the toolbar alone, as it shows nothing from the
// report, and a new search text leaves the KPI cards and charts alone, as they show unfiltered
// figures.
void ResourceAnalyticsView::propertyChanged(KillStudioProperty property) {
    switch (property) {
    case KillStudioProperty::language:
        toolbar_->refresh();
        refreshSummary();
        refreshBreakdown();
        refreshGaugeCard();
        break;
    case KillStudioProperty::analyticsRange:
    case KillStudioProperty::analyticsFocus:
        toolbar_->refresh();
        refreshSummary();
        refreshBreakdown();
        break;
    case KillStudioProperty::analyticsReport:
        refreshSummary();
        refreshBreakdown();
        break;
    case KillStudioProperty::analyticsSearchQuery:
        toolbar_->refresh();
        refreshBreakdown();
        break;
    case KillStudioProperty::virtualMemorySummary:
        refreshGaugeCard();
        break;
    default:
        break;
    }
}

// The cards and charts are filled from the same report in one go, so their figures agree. The
// focus goes to the charts only.
void ResourceAnalyticsView::refreshSummary() {
    const ResourceUsageReport& report = viewModel_.analyticsReport();
    kpiStrip_->setCards(makeAnalyticsKPICards(report, viewModel_.analyticsRange(), viewModel_.language()));
    chartsRow_->setContent(report, viewModel_.analyticsFocus(), viewModel_.analyticsRange(), viewModel_.language());
}

void ResourceAnalyticsView::refreshBreakdown() {
    breakdown_->setApps(viewModel_.filteredAnalyticsApps(), viewModel_.analyticsFocus(), viewModel_.language());
}

// On the first call `gaugeShows_` is empty and equals no pair, so the card always gets made. Later
// calls with the same summary and language return early.
void ResourceAnalyticsView::refreshGaugeCard() {
    auto shows = std::make_pair(viewModel_.virtualMemorySummary(), viewModel_.language());
    if (gaugeShows_ == shows) {
        return;
    }
    gaugeShows_ = std::move(shows);
    // Made once and updated in place: a press on one of its buttons survives a refresh.
    if (gaugeCard_ != nullptr) {
        // Read from the view model again because `shows` has been moved from by now.
        gaugeCard_->setSummary(viewModel_.virtualMemorySummary(), viewModel_.language());
        return;
    }
    // The callback holds a guarded pointer, which turns null when the view model is destroyed, so
    // late feedback is dropped instead of reaching a dead object.
    QPointer<KillStudioViewModel> viewModel(&viewModel_);
    gaugeCard_ = new ZorvVirtualMemoryGaugeCard(
        viewModel_.virtualMemorySummary(), viewModel_.language(), ZorvProductPalette::deepCrimson.accentColor(),
        ZorvSuiteApp::zorvKill,
        [viewModel](const std::string& feedback) {
            if (viewModel) {
                viewModel->showToast(feedback, false);
            }
        },
        gaugeSlot_);
    gaugeLayout_->addWidget(gaugeCard_);
}

} // namespace zorv::app
